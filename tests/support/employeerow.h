#pragma once
#include "attendance/attendancerules.h"

#include <optional>

// The employee with this nip as DATAKARYAWAN holds him, for driving an
// attendance write directly; nothing when there is no such row.
std::optional<EmployeeRow> readEmployeeRow(const Connection& cn, const QString& nip);
