#pragma once
#include "devices/camera.h"

#include <QElapsedTimer>

// A camera without hardware: colour bars that move with time, stamped with
// the time and a frame number, so a frozen picture is told from a live one.
class TestPatternCamera : public Camera {
    Q_OBJECT
public:
    explicit TestPatternCamera(const QString& why = {}, QObject* parent = nullptr);

    bool open(const QSize& wanted = QSize(352, 288)) override;
    QImage currentFrame() override;
    void release() override;
    bool isOpen() const override { return m_open; }
    QString description() const override;
    int framesDelivered() const { return m_frames; }

private:
    QString m_why;
    QSize m_size;
    bool m_open = false;
    int m_frames = 0;
    QElapsedTimer m_clock;
};
