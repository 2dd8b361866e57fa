#pragma once
#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <functional>

class QLabel;
class QMdiArea;

// The main window: the frame the other windows open in, its menu and its
// status bar. Each window kind has one instance, created when first shown.
class mdiUTAMA : public QMainWindow {
    Q_OBJECT
public:
    using WindowFactory = std::function<QWidget*()>;

    explicit mdiUTAMA(QWidget* parent = nullptr);
    ~mdiUTAMA() override;
    static mdiUTAMA* instance();

    // Window kinds the menu can open; a kind with no factory keeps its item disabled.
    static void registerWindow(const QString& kind, WindowFactory factory);
    static bool isRegistered(const QString& kind);
    // The program-wide instance of a kind, created on first use (nullptr when unknown).
    QWidget* window(const QString& kind);
    // Shows the kind's instance inside the frame, or brings it to the front.
    QWidget* showWindow(const QString& kind);

    void setPanelText(int panel, const QString& text);
    QString panelText(int panel) const;
    QMdiArea* area() const { return m_area; }

    void mnuMENU_Click(int index);

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    QMdiArea* m_area;
    QList<QLabel*> m_panels;
    QHash<QString, QPointer<QWidget>> m_instances;
};

// Closes every open window; closing the main window ends the program.
void closeALL();
