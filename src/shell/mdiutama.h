#pragma once
#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <concepts>
#include <functional>

class FingerReader;
class QLabel;
class QMdiArea;

// What a window hands to the one it opens through the catalogue.
struct WindowContext {
    FingerReader* reader = nullptr; // the opener's reader, lent while the window is open
    // The user admitted to the window (by the login, or at the station); a
    // window that records its user keeps this one, whatever later logins do.
    QString userId;
};

// The property through which a window that records its user is told who was admitted to it.
inline constexpr char kAdmittedUser[] = "admittedUser";

// The main window: the frame the other windows open in, its menu and its
// status bar. Each window kind has one instance, created when first shown.
class mdiUTAMA : public QMainWindow {
    Q_OBJECT
public:
    using WindowFactory = std::function<QWidget*(const WindowContext&)>;

    explicit mdiUTAMA(QWidget* parent = nullptr);
    ~mdiUTAMA() override;
    static mdiUTAMA* instance();

    // Window kinds the menu can open; a kind with no factory keeps its item disabled.
    static void registerWindow(const QString& kind, WindowFactory factory);
    template <typename F>
    requires std::invocable<F>
    static void registerWindow(const QString& kind, F factory)
    {
        registerWindow(kind, WindowFactory([f = std::move(factory)](const WindowContext&) { return f(); }));
    }
    static bool isRegistered(const QString& kind);
    // The program-wide instance of a kind, created on first use with the
    // opener's context (nullptr when unknown). A context naming a user admits
    // that user to the window, a new one or the one already open.
    QWidget* window(const QString& kind, const WindowContext& context = {});
    // Shows the kind's instance inside the frame, or brings it to the front.
    QWidget* showWindow(const QString& kind, const WindowContext& context = {});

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
