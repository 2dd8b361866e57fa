#pragma once
#include <QString>

namespace DemoDb {
// Fills ABSENKARYAWAN of the demo's user database with generated attendance
// of the branch's employees, from the first day of last month up to
// yesterday: mostly on time, some late, some absent, some without a
// clock-out, and visits of employees of other branches. Today is left to
// the station.
void fillDemoAttendance(const QString& dir);
} // namespace DemoDb
