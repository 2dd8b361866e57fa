#include "app/program.h"

#include "app/readerpanel.h"
#include "attendance/formabsen.h"
#include "devices/backends.h"
#include "devices/simulatedreader.h"
#include "login/formlogin.h"
#include "shell/installation.h"
#include "shell/mdiutama.h"

namespace {
// The demo's reader gets a panel that plays the finger, offering the
// fingers the station has just loaded.
void attachReaderPanel(formABSEN* station)
{
    auto* sim = qobject_cast<SimulatedReader*>(station->reader());
    if (!sim) return;
    // A finger stays on the glass a moment, so the station's lines are seen.
    sim->setTouchTiming(300, 1200);
    auto* panel = new ReaderPanel(sim);
    station->addDevicePanel(panel);
    QObject::connect(station, &formABSEN::armed, panel,
                     [station, panel] { panel->showGallery(station->gallery()); });
    panel->showGallery(station->gallery());
}
} // namespace

void wireDevices()
{
    setDefaultCameraFactory([](QObject* parent) { return createCamera(Installation::current().camera, parent); });
}

void registerWindows()
{
    // The windows the main menu opens, each with the devices it needs.
    mdiUTAMA::registerWindow(QStringLiteral("formABSEN"), [] {
        auto* station = new formABSEN(nullptr, createFingerReader(Installation::current().reader));
        attachReaderPanel(station);
        return station;
    });
    mdiUTAMA::registerWindow(QStringLiteral("formLOGIN"), [] { return new formLOGIN; });
}
