/*
 * Runs one webcam capture shared by several picture slots. addSlot wires each slot's buttons, by
 * the slot's index, to clickSTART, clickSAVE and clickSTOP. START makes a camera through the
 * factory and arms a single-shot timer. Each tick copies the newest frame into every slot whose
 * SAVE PICT is enabled. clickSAVE takes the picture on screen, stops the capture with stopWORK and
 * writes the file; clickSTOP stops and clears. bSTOPPED, the timer and m_hCAP are shared state,
 * and a queued tick checks bSTOPPED before doing anything.
 */
#include "devices/capturesession.h"

#include "data/apperror.h"
#include "devices/imagefiles.h"
#include "shell/msgbox.h"

#include <QAbstractButton>
#include <QLabel>

CaptureSession::CaptureSession(QObject* parent, CameraFactory factory) : QObject(parent), m_factory(std::move(factory))
{
    // An empty factory is replaced by the default one.
    if (!m_factory)
        m_factory = defaultCameraFactory();
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &CaptureSession::tick);
}

int CaptureSession::addSlot(QLabel* picture, QAbstractButton* start, QAbstractButton* save, QAbstractButton* stop,
                            std::function<QString()> pictName, int group)
{
    // The index is the slot's position before the append. Slots are only ever appended, so the
    // index each lambda captures stays valid.
    const int n = int(m_slots.size());
    m_slots.append(Slot{picture, start, save, stop, std::move(pictName), group});
    if (start)
        connect(start, &QAbstractButton::clicked, this, [this, n] { clickSTART(n); });
    if (save)
        connect(save, &QAbstractButton::clicked, this, [this, n] { clickSAVE(n); });
    if (stop)
        connect(stop, &QAbstractButton::clicked, this, [this, n] { clickSTOP(n); });
    return n;
}

void CaptureSession::START()
{
    if (m_hCAP)
        return; // a capture runs already
    m_timer.setInterval(kFrameInterval);
    m_timer.stop();
    // A null camera still starts the timer; ticks then find no frame and paint nothing, and the
    // loop keeps running.
    m_hCAP = m_factory ? m_factory(this) : nullptr;
    if (m_hCAP)
        m_hCAP->open(QSize(kFrameWidth, kFrameHeight)); // a refusal is silent: the slot just stays empty
    bSTOPPED = false;
    m_timer.start();
}

// Single-shot and re-armed only at its end, so a tick never overlaps the next.
void CaptureSession::tick()
{
    m_timer.stop();
    // A stopped capture returns without re-arming the timer, which ends the tick loop.
    if (bSTOPPED)
        return;
    const QImage frame = m_hCAP ? m_hCAP->currentFrame() : QImage();
    if (!frame.isNull()) {
        // The frame is converted once and shared by all receiving slots. A slot whose SAVE PICT is
        // off keeps the last picture it was given.
        const QPixmap pix = QPixmap::fromImage(frame);
        for (const Slot& s : std::as_const(m_slots))
            if (s.save && s.save->isEnabled() && s.picture)
                s.picture->setPixmap(pix);
    }
    if (!bSTOPPED)
        m_timer.start();
}

void CaptureSession::stopWORK()
{
    bSTOPPED = true;
    m_timer.stop();
    if (m_hCAP) {
        m_hCAP->release();
        delete m_hCAP;
        m_hCAP = nullptr;
    }
}

void CaptureSession::onBUTTON(int group)
{
    for (const Slot& s : std::as_const(m_slots)) {
        if (s.group != group)
            continue;
        if (s.save)
            s.save->setEnabled(false);
        if (s.stop)
            s.stop->setEnabled(false);
        if (s.start)
            s.start->setEnabled(true);
    }
}

void CaptureSession::clickSTART(int slot)
{
    const Slot& me = m_slots.at(slot);
    const QString name = me.pictName ? me.pictName() : QString();
    // An empty name changes nothing: no button changes, no capture and no signal.
    if (name.isEmpty())
        return;
    for (const Slot& s : std::as_const(m_slots))
        if (s.group == me.group && s.start)
            s.start->setEnabled(false);
    if (me.save)
        me.save->setEnabled(true);
    if (me.stop)
        me.stop->setEnabled(true);
    sPICTNAME = name;
    m_unsaved.remove(slot);
    START();
    emit started(slot);
}

void CaptureSession::clickSAVE(int slot)
{
    const Slot& me = m_slots.at(slot);
    // The picture on screen at the click, before any further frame.
    const QImage shown = me.picture ? pictureOf(me.picture) : QImage();
    stopWORK();
    bool written = false;
    // With nothing on screen, no file is attempted. The buttons reset as on success, and saved
    // reports false.
    if (!shown.isNull()) {
        QString failure;
        QString file;
        try {
            // The name itself must stay one file in the folder.
            file = pictureFilePath(sFOLDER, sPICTNAME + QStringLiteral(".jpg"));
            const SafeFile::Result r = savePictureFile(shown, file);
            written = r.ok;
            // Failure text comes either from a false result with its reason or from an AppError
            // thrown anywhere inside the try.
            if (!r)
                failure = notWrittenText(file, r.reason);
        } catch (const AppError& e) {
            failure = e.description();
        }
        if (!written) {
            // The frozen frame stays, with SAVE PICT and STOP, so the user
            // can clear the way and save it again.
            MsgBox::show(me.picture ? me.picture->window() : nullptr, failure, {}, MsgBox::Critical, MsgBox::OkOnly);
            m_unsaved.insert(slot);
            emit saved(slot, false);
            return;
        }
    }
    m_unsaved.remove(slot);
    if (me.save)
        me.save->setEnabled(false);
    if (me.stop)
        me.stop->setEnabled(false);
    for (const Slot& s : std::as_const(m_slots))
        if (s.group == me.group && s.start)
            s.start->setEnabled(true);
    emit saved(slot, written);
}

void CaptureSession::clickSTOP(int slot)
{
    const Slot& me = m_slots.at(slot);
    // This stops the one shared capture, whichever slot or group started it.
    stopWORK();
    m_unsaved.remove(slot);
    if (me.picture)
        clearPicture(me.picture);
    onBUTTON(me.group);
    emit stopped(slot);
}
