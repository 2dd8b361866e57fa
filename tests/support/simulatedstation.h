#pragma once
#include "attendance/formabsen.h"
#include "devices/simulatedreader.h"

#include <QSignalSpy>

// The station window on the simulated reader, shown, its arming watched.
// Needs an installation with its branch open.
class SimulatedStation {
public:
    SimulatedStation();

    // Armed, and its worker has nothing left to send.
    bool ready() const { return !armed.isEmpty() && w.sync() && w.sync()->isIdle(); }

    SimulatedReader* const sim;
    formABSEN w;
    QSignalSpy armed;
};
