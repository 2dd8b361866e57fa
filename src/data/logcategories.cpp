/*
 * Defines the logging categories the header declares, each under its tamvira.* name.
 */
#include "data/logcategories.h"

Q_LOGGING_CATEGORY(lcStartup, "tamvira.startup")
Q_LOGGING_CATEGORY(lcData, "tamvira.data")
Q_LOGGING_CATEGORY(lcStation, "tamvira.station")
Q_LOGGING_CATEGORY(lcDevices, "tamvira.devices")
Q_LOGGING_CATEGORY(lcLogin, "tamvira.login")
Q_LOGGING_CATEGORY(lcExport, "tamvira.export")
Q_LOGGING_CATEGORY(lcDemo, "tamvira.demo")
