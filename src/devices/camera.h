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

// Whether the machine offers a video input at all.
bool hasCameraDevice();

// "qt": the first real camera; "testpattern": a generated picture;
// "auto" (or empty): the real camera when there is one, else the test pattern.
// The caller owns the result.
Camera* createCamera(const QString& kind, QObject* parent = nullptr);

// Makes a fresh camera for each capture; tests substitute their own.
using CameraFactory = std::function<Camera*(QObject* parent)>;
