#pragma once
#include <QLoggingCategory>

// One category per layer or feature, so that a support call can turn one on
// (QT_LOGGING_RULES="tamvira.station.debug=true") and the log says where a
// line comes from. Lines never carry a password, a key or a template.
Q_DECLARE_LOGGING_CATEGORY(lcStartup) // tamvira.startup: command line, installation, start-up steps
Q_DECLARE_LOGGING_CATEGORY(lcData)    // tamvira.data: connections and database failures
Q_DECLARE_LOGGING_CATEGORY(lcStation) // tamvira.station: the attendance station and its journal
Q_DECLARE_LOGGING_CATEGORY(lcDevices) // tamvira.devices: readers and cameras
Q_DECLARE_LOGGING_CATEGORY(lcLogin)   // tamvira.login: logins admitted and refused
Q_DECLARE_LOGGING_CATEGORY(lcExport)  // tamvira.export: files written for the user
Q_DECLARE_LOGGING_CATEGORY(lcDemo)    // tamvira.demo: the demo folder's preparation
