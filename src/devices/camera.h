#pragma once
#include <QImage>
#include <QObject>
#include <QSize>
#include <functional>

// The one way the program reaches a webcam: open the first camera near the
// wanted size, hand over the current frame on request, release it.
class Camera : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~Camera() override = default;

    // Opens the first camera at the wanted size or the nearest it offers.
    virtual bool open(const QSize& wanted = QSize(352, 288)) = 0;
    // The newest frame; null until the camera has delivered one.
    virtual QImage currentFrame() = 0;
    virtual void release() = 0;
    virtual bool isOpen() const = 0;
    // What the user is looking at ("test pattern (no camera found)", the camera's name).
    virtual QString description() const = 0;
};

// Makes a fresh camera for each capture; tests substitute their own.
using CameraFactory = std::function<Camera*(QObject* parent)>;

// The camera every capture uses unless it is given one; the program sets it
// from the installation at start. Unset, a capture has no camera.
void setDefaultCameraFactory(CameraFactory factory);
CameraFactory defaultCameraFactory();
