#pragma once
#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
class SimulatedReader;
struct Gallery;

// Demo panel that plays the finger on a simulated reader: an enrolled
// identity, an unknown finger, a poor scan, plugging and unplugging.
class ReaderPanel : public QWidget {
    Q_OBJECT
public:
    explicit ReaderPanel(SimulatedReader* reader, QWidget* parent = nullptr);

    // Enrolled fingers offered in the combo: identity (as in the template) and what the user reads.
    void setIdentities(const QList<QPair<QString, QString>>& identitiesAndLabels);
    void addIdentity(const QString& identity, const QString& label);
    // Offers the simulated fingers among the station's enrolled templates.
    void showGallery(const Gallery& gallery);
    // Offers the two fingers of one employee (to enroll or picture them).
    void showFingersOf(const QString& nip, const QString& name);

private:
    void refresh();

    SimulatedReader* m_reader;
    QComboBox* m_cboIdentity;
    QPushButton* m_cmdTouch;
    QPushButton* m_cmdUnknown;
    QPushButton* m_cmdPoor;
    QPushButton* m_cmdPlug;
    QPushButton* m_cmdUnplug;
    QLabel* m_lblState;
};
