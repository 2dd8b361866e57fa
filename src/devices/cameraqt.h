#pragma once
#include "devices/camera.h"

#include <QCameraDevice>
#include <QVideoFrame>

class QCamera;
class QMediaCaptureSession;
class QVideoSink;

// A real camera through Qt Multimedia. Frames arrive on their own; the
// newest one is kept and turned into a picture only when asked for.
class QtCamera : public Camera {
    Q_OBJECT
public:
    explicit QtCamera(QObject* parent = nullptr);
    ~QtCamera() override;

    bool open(const QSize& wanted = QSize(352, 288)) override;
    QImage currentFrame() override;
    void release() override;
    bool isOpen() const override { return m_camera != nullptr; }
    QString description() const override;

    // The offered format nearest the wanted size (exact first, then the least area difference).
    static QCameraFormat nearestFormat(const QList<QCameraFormat>& formats, const QSize& wanted);

private:
    QCameraDevice m_device;
    QCamera* m_camera = nullptr;
    QMediaCaptureSession* m_session = nullptr;
    QVideoSink* m_sink = nullptr;
    QVideoFrame m_frame;
};
