#pragma once
#include "devices/camera.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>

class QAbstractButton;
class QLabel;
class QWidget;

// The webcam capture of a photo window (mdlCAM): START shows a live picture
// in the slots whose SAVE PICT is enabled, SAVE PICT freezes the picture on
// screen and writes it to sFOLDER + sPICTNAME + ".jpg", STOP ends the capture
// and empties the slot. Capture failures are silent: without a camera the
// capture still runs, shows nothing, and SAVE PICT / STOP work as usual.
// A frame on screen that cannot be written is told, and stays frozen with
// SAVE PICT and STOP on, so the user can save it again.
class CaptureSession : public QObject {
    Q_OBJECT
public:
    static constexpr int kFrameInterval = 100;
    static constexpr int kFrameWidth = 352;
    static constexpr int kFrameHeight = 288;

    explicit CaptureSession(QObject* parent = nullptr, CameraFactory factory = {});

    // A slot: its picture control and its three buttons. Slots of one group
    // share their START state (one capture at a time among them). pictName
    // gives sPICTNAME when START is clicked; an empty name ignores the click.
    // The clicks are wired here; windows add their own buttons through the signals.
    int addSlot(QLabel* picture, QAbstractButton* start, QAbstractButton* save, QAbstractButton* stop,
                std::function<QString()> pictName, int group = 0);

    QString sFOLDER;
    QString sPICTNAME;
    bool bSTOPPED = true;

    void START();
    void stopWORK();
    // Button state after STOP: SAVE PICT and STOP of the group off, its STARTs on.
    void onBUTTON(int group = 0);
    // The file SAVE PICT writes for the running capture.
    QString pictureFile() const { return sFOLDER + sPICTNAME + QStringLiteral(".jpg"); }

    bool isCapturing() const { return m_hCAP != nullptr; }
    // The slot shows a frame whose file could not be written (until a
    // later SAVE PICT writes it, or START / STOP / clearUnsaved).
    bool isUnsaved(int slot) const { return m_unsaved.contains(slot); }
    void clearUnsaved() { m_unsaved.clear(); }
    Camera* camera() const { return m_hCAP; }
    QTimer* frameTimer() { return &m_timer; }

    // The click actions, also callable by a window that checks more first.
    void clickSTART(int slot);
    void clickSAVE(int slot);
    void clickSTOP(int slot);

signals:
    void started(int slot);
    // After SAVE PICT: whether a picture file was written.
    void saved(int slot, bool written);
    void stopped(int slot);

private:
    struct Slot {
        QPointer<QLabel> picture;
        QPointer<QAbstractButton> start, save, stop;
        std::function<QString()> pictName;
        int group = 0;
    };
    void tick();

    CameraFactory m_factory;
    QList<Slot> m_slots;
    Camera* m_hCAP = nullptr;
    QTimer m_timer;
    QSet<int> m_unsaved;
};
