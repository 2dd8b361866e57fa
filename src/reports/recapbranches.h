#pragma once
#include "reports/recapqueries.h"
#include "reports/recaptable.h"

#include <QList>
#include <QPair>
#include <QStringList>

// The recap of every branch side by side, for admin and regional users: one
// row per branch of TBLCABANG (user database), counted by the database in
// one grouped statement. A branch's row counts what that branch's own recap
// counts: the rows whose employee list (CABANG) or reader (ABSENDI) is the
// branch, and its active employees of both lists.
namespace Recap {

// What a user of `level` may choose in the recap: the workstation's branch,
// and for levels 0 (admin) and 1 (regional) every branch side by side.
inline const QString kAllBranches = QStringLiteral("SEMUA CABANG");
bool seesAllBranches(int level);
QStringList branchChoices(int level, const Branch& own);

struct BranchRow {
    Branch branch;
    int active = 0;       // active employees of its lists
    int present = 0;      // attendance rows (employee-days)
    int late = 0;         // of them late
    int lateMinutes = 0;  // total lateness
    int noClockOut = 0;   // of them without a clock-out
    int expectedDays = 0; // working days its active employees were due, up to today
    int absent = 0;       // of them without a row
    // Share of the due working days with a row; negative when none were due.
    double sharePresent() const;
};

struct BranchRecap {
    Period period;
    QDate today;
    int workingDays = 0; // of the period, up to today
    QList<BranchRow> rows;
    bool isEmpty() const { return rows.isEmpty(); }
};

// Every branch for a day, or for the month holding `day`.
BranchRecap readBranches(const QDate& day, bool month, const QDate& today);

// The columns of the view, in the order shown; sorting is by one of them.
enum BranchColumn {
    bcCode,
    bcName,
    bcActive,
    bcPresent,
    bcLate,
    bcLateMinutes,
    bcNoClockOut,
    bcAbsent,
    bcShare,
    bcColumns
};
// Sorts the rows by a column; ties keep the order of the branch codes.
void sortBranches(QList<BranchRow>& rows, int column, Qt::SortOrder order);

// "REKAP ABSEN SEMUA CABANG" as a table for the grid, CSV and PDF; the rows in the order given.
Table branchTable(const BranchRecap& r);
// "93,5%" for a share, "-" when there is none.
QString shareText(double share);
// The chart's bars: branch code and late arrivals, in the table's order.
QList<QPair<QString, int>> lateByBranch(const BranchRecap& r);

} // namespace Recap
