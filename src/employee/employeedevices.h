#pragma once
#include "devices/camera.h"
#include "devices/fingerreader.h"

#include <QPointer>
#include <functional>

class QWidget;

// The devices the employee windows use, handed down by whoever opens them:
// the windows never choose a backend and never own the reader.
struct EmployeeDevices {
    // The station's reader; without one, enrollment and picture say so.
    QPointer<FingerReader> reader;
    // The webcam of the photo; empty: the program's default camera.
    CameraFactory camera;
    // A panel of the program's that plays an employee's fingers on the
    // reader (the demo's simulated one); empty, or nullptr back: none.
    std::function<QWidget*(FingerReader* reader, const QString& nip, const QString& name)> fingerPanel;
};
