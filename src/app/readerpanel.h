#pragma once
#include <QWidget>

class DemoFingers;
class FingerReader;
class QComboBox;
class QLabel;
class QPushButton;
struct Gallery;

// Demo panel that plays the finger on the demo's reader (the simulated one,
// or libfprint's virtual image reader): an enrolled finger, an unknown
// finger, a poor scan, plugging and unplugging.
class ReaderPanel : public QWidget {
    Q_OBJECT
public:
    // A panel for this reader; nullptr when the demo cannot play on it.
    static ReaderPanel* forReader(FingerReader* reader, QWidget* parent = nullptr);
    // A panel offering one employee's two fingers (the enrollment windows'); nullptr as above.
    static ReaderPanel* forEmployee(FingerReader* reader, const QString& nip, const QString& name);

    // Enrolled fingers offered in the combo: identity ("nip:finger") and what the user reads.
    void setIdentities(const QList<QPair<QString, QString>>& identitiesAndLabels);
    void addIdentity(const QString& identity, const QString& label);
    // Offers the fingers among the station's enrolled templates that this reader can play.
    void showGallery(const Gallery& gallery);
    // Offers the two fingers of one employee (to enroll or picture them).
    void showFingersOf(const QString& nip, const QString& name);

private:
    ReaderPanel(DemoFingers* fingers, QWidget* parent);
    void refresh();

    DemoFingers* m_fingers;
    QComboBox* m_cboIdentity;
    QPushButton* m_cmdTouch;
    QPushButton* m_cmdUnknown;
    QPushButton* m_cmdPoor;
    QPushButton* m_cmdPlug;
    QPushButton* m_cmdUnplug;
    QLabel* m_lblState;
    bool m_hot = false;
};
