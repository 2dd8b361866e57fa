#include "app/program.h"

#include "app/readerpanel.h"
#include "attendance/formabsen.h"
#include "attendance/stationjournal.h"
#include "data/sql.h"
#include "devices/backends.h"
#include "devices/simulatedreader.h"
#include "documents/formbpkb.h"
#include "documents/formcs.h"
#include "employee/formkaryawan.h"
#include "login/formlogin.h"
#include "reports/formrekapabsen.h"
#include "shell/installation.h"
#include "shell/mdiutama.h"

#include <QCheckBox>

namespace {
// The demo's reader gets a panel that plays the finger, offering the
// fingers the station has just loaded.
void attachReaderPanel(formABSEN* station)
{
    // A finger stays on the glass a moment, so the station's lines are seen.
    if (auto* sim = qobject_cast<SimulatedReader*>(station->reader()))
        sim->setTouchTiming(300, 1200);
    auto* panel = ReaderPanel::forReader(station->reader());
    if (!panel)
        return;
    station->addDevicePanel(panel);
    QObject::connect(station, &formABSEN::armed, panel, [station, panel] { panel->showGallery(station->gallery()); });
    panel->showGallery(station->gallery());
}
} // namespace

void wireDevices()
{
    setDefaultCameraFactory([](QObject* parent) { return createCamera(Installation::current().camera, parent); });
}

QWidget* makeStationWindow()
{
    auto* station = new formABSEN(nullptr, createFingerReader(Installation::current().reader));
    attachReaderPanel(station);
    return station;
}

void addServerSwitch(QWidget* stationWindow)
{
    auto* station = qobject_cast<formABSEN*>(stationWindow);
    if (!station)
        return;
    auto* pull = new QCheckBox(QStringLiteral("Server diputus (demo)"));
    pull->setObjectName(QStringLiteral("chkSERVER"));
    station->addDevicePanel(pull);
    QObject::connect(pull, &QCheckBox::toggled, station, [station](bool away) {
        // Every statement to the databases fails as a dropped connection
        // does; the station's own file stays.
        if (away)
            setStatementFault([](const Connection& cn) { return cn.database() != StationJournal::kDatabaseName; });
        else
            setStatementFault({});
        if (!away && station->sync())
            station->sync()->retryNow();
    });
}

void registerWindows()
{
    // The windows the main menu opens, each with the devices it needs.
    mdiUTAMA::registerWindow(QStringLiteral("formABSEN"), [] { return makeStationWindow(); });
    mdiUTAMA::registerWindow(QStringLiteral("formLOGIN"), [] { return new formLOGIN; });
    mdiUTAMA::registerWindow(QStringLiteral("formREKAPABSEN"), [] { return new formREKAPABSEN; });
    mdiUTAMA::registerWindow(QStringLiteral("formCS"), [] { return new formCS; });
    mdiUTAMA::registerWindow(QStringLiteral("formBPKB"), [] { return new formBPKB; });
    // Opened by the station, whose reader it borrows.
    mdiUTAMA::registerWindow(QStringLiteral("formKARYAWAN"), [](const WindowContext& opener) {
        EmployeeDevices devices;
        devices.reader = opener.reader;
        // The demo's reader gets a panel in the enrollment windows too,
        // offering the employee's own two fingers.
        devices.fingerPanel = [](FingerReader* reader, const QString& nip, const QString& name) -> QWidget* {
            return ReaderPanel::forEmployee(reader, nip, name);
        };
        return new formKARYAWAN(nullptr, devices);
    });
}
