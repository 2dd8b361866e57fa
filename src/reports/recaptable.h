#pragma once
#include "reports/recapqueries.h"

#include <QList>
#include <QPair>
#include <QStringList>

// What a recap view shows, as text: the window's grid, the CSV file and the
// PDF are all filled from one of these, so they cannot disagree.
namespace Recap {

struct Table {
    QString title;       // "REKAP ABSEN HARIAN", …
    QString branch;      // "101 - CABANG JAKARTA TIMUR"
    QString period;      // "Senin, 14-12-2026" or "Desember 2026"
    QStringList summary; // lines under the header: counts, notes, warnings
    QStringList columns;
    QList<int> widths; // relative widths of the columns on paper
    QList<QStringList> rows;
    QList<bool> marked; // rows set apart (absent), one per row
    bool isEmpty() const { return rows.isEmpty(); }
};

// Column of the month table that holds the NIP (for opening an employee's days).
inline constexpr int kMonthNipColumn = 0;

// The day view; an empty day gives a table without rows that says so.
Table dayTable(const DayRecap& r);
// The month view, one row per employee.
Table monthTable(const MonthRecap& r);
// One employee's days of a period up to today: rows, days off and absences;
// before `since` (the day the employee's row was created, when known) only
// the rows there are.
Table employeeTable(const QString& nip, const QString& nama, const Period& p, const QDate& today,
                    const QList<DayRow>& days, const QDate& since = {}, const Branch& branch = workstationBranch());

// "Tidak ada data absen …" for a period without rows.
QString emptyText(const Period& p);
// The warning line for bad TELAT values; empty when there are none.
QString warningText(int count, const QList<BadTelat>& listed);

// What the month's charts draw.
struct ChartData {
    QList<QPair<QDate, int>> lateByDay;           // each working day so far, and any other day with late arrivals
    QList<QPair<QString, int>> minutesByEmployee; // name and minutes, most late first
    int employeesLate = 0;                        // employees with any lateness (the chart may show fewer)
};
// How many employees the lateness chart shows.
inline constexpr int kChartEmployees = 20;
ChartData chartData(const MonthRecap& r);

} // namespace Recap
