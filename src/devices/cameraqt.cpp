/*
 * Supplies a Camera: createCamera gives the test pattern when asked for it by name (in any case)
 * or when no video input exists, and a QtCamera otherwise. QtCamera::open wires together a device,
 * a capture session and a video sink. Each new frame overwrites one stored frame, which
 * currentFrame converts only on demand. release tears everything down; open and the destructor
 * also run it.
 */
#include "devices/cameraqt.h"

#include "data/logcategories.h"
#include "devices/backends.h"
#include "devices/cameratestpattern.h"

#include <QCamera>
#include <QDebug>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoSink>

bool hasCameraDevice()
{
    return !QMediaDevices::videoInputs().isEmpty();
}

Camera* createCamera(const QString& kind, QObject* parent)
{
    const QString k = kind.toLower();
    if (k == QLatin1String("testpattern"))
        return new TestPatternCamera({}, parent);
    if (hasCameraDevice())
        return new QtCamera(parent);
    qCInfo(lcDevices) << "camera: no camera found, using the test pattern";
    return new TestPatternCamera(QObject::tr("no camera found"), parent);
}

QtCamera::QtCamera(QObject* parent) : Camera(parent) {}

QtCamera::~QtCamera()
{
    release();
}

QCameraFormat QtCamera::nearestFormat(const QList<QCameraFormat>& formats, const QSize& wanted)
{
    QCameraFormat best;
    qint64 bestScore = -1;
    for (const QCameraFormat& f : formats) {
        const QSize s = f.resolution();
        // The score is the area difference plus the two side differences, so an exact size scores
        // 0 and a tie keeps the earlier format. For a wanted 352x288, 320x240 scores 24576 + 32 +
        // 48 = 24656 and 640x480 scores 206304, so 320x240 wins.
        const qint64 score = qAbs(qint64(s.width()) * s.height() - qint64(wanted.width()) * wanted.height()) +
                             qAbs(s.width() - wanted.width()) + qAbs(s.height() - wanted.height());
        if (bestScore < 0 || score < bestScore) {
            best = f;
            bestScore = score;
        }
    }
    return best;
}

bool QtCamera::open(const QSize& wanted)
{
    release();
    // With no default device the first input is used; with no input at all, open fails and isOpen
    // stays false.
    m_device = QMediaDevices::defaultVideoInput();
    if (m_device.isNull()) {
        const auto all = QMediaDevices::videoInputs();
        if (all.isEmpty())
            return false;
        m_device = all.first();
    }
    m_camera = new QCamera(m_device, this);
    const QCameraFormat fmt = nearestFormat(m_device.videoFormats(), wanted);
    // An empty format list leaves the null format, and the camera keeps its own choice.
    if (!fmt.isNull())
        m_camera->setCameraFormat(fmt);
    m_session = new QMediaCaptureSession(this);
    m_sink = new QVideoSink(this);
    m_session->setCamera(m_camera);
    m_session->setVideoSink(m_sink);
    connect(m_sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& f) { m_frame = f; });
    connect(m_camera, &QCamera::errorOccurred, this,
            [](QCamera::Error, const QString& text) { qCWarning(lcDevices) << "camera:" << text; });
    m_camera->start();
    // Only an error raised by start itself fails open; later errors are only logged by the handler
    // above.
    return m_camera->error() == QCamera::NoError;
}

QImage QtCamera::currentFrame()
{
    return m_frame.isValid() ? m_frame.toImage() : QImage();
}

void QtCamera::release()
{
    if (m_camera)
        m_camera->stop();
    m_frame = QVideoFrame();
    delete m_session;
    m_session = nullptr;
    delete m_sink;
    m_sink = nullptr;
    delete m_camera;
    m_camera = nullptr;
}

QString QtCamera::description() const
{
    return m_device.isNull() ? tr("Camera") : m_device.description();
}
