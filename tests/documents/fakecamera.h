/*
 * Stands in for a camera in the form tests, counting every open, frame and release in a CameraLog
 * that the test owns and can still read after the camera is gone. A frame is a solid fill whose
 * hue comes from the running frame count, so successive frames differ. fakeCameras wraps the log
 * in a factory that the form calls with a parent.
 */
#pragma once
#include "devices/camera.h"

#include <QColor>
#include <QImage>

// A camera whose frames are plain colours, one new colour a frame, and which
// counts how often it was opened and released.
struct CameraLog {
    int opened = 0;
    int released = 0;
    int frames = 0;
    bool works = true;
};

class FakeCamera : public Camera {
public:
    FakeCamera(CameraLog* log, QObject* parent) : Camera(parent), m_log(log) {}
    bool open(const QSize& s) override
    {
        ++m_log->opened;
        m_size = s;
        // Opening only succeeds while the log's works flag is set, and the attempt is counted
        // either way.
        m_open = m_log->works;
        return m_open;
    }
    QImage currentFrame() override
    {
        if (!m_open)
            return {};
        QImage img(m_size, QImage::Format_RGB32);
        img.fill(colourOf(++m_log->frames));
        return img;
    }
    void release() override
    {
        if (m_open)
            ++m_log->released;
        m_open = false;
    }
    bool isOpen() const override { return m_open; }
    QString description() const override { return QStringLiteral("fake"); }
    // Each frame number moves the hue by 53 degrees, wrapping at 360: frame 1 gives 53, frame 7
    // gives 371 % 360 = 11.
    static QColor colourOf(int frame) { return QColor::fromHsv((frame * 53) % 360, 220, 200); }

private:
    CameraLog* m_log;
    bool m_open = false;
    QSize m_size;
};

inline CameraFactory fakeCameras(CameraLog* log)
{
    return [log](QObject* parent) { return new FakeCamera(log, parent); };
}
