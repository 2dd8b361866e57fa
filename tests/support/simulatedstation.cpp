#include "support/simulatedstation.h"

SimulatedStation::SimulatedStation() : sim(new SimulatedReader), w(nullptr, sim), armed(&w, &formABSEN::armed)
{
    // The window owns the reader, as the program's station does.
    sim->setParent(&w);
    w.show();
}
