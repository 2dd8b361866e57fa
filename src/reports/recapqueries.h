#pragma once
#include "data/connection.h"
#include "reports/recapcalendar.h"

#include <QList>
#include <QString>
#include <QVariant>

// Reads the attendance recap of this branch (gKODECAB) from ABSENKARYAWAN
// through cnUSER. A row belongs to the branch when the employee's list is
// this branch's (CABANG) or the finger was read here (ABSENDI). Expected
// are the active employees of both lists whose branch this is, from the day
// their row was created (DATAKARYAWAN.tanggal; the cross-branch list keeps
// no date, and its employees are expected on every day); an employee of
// another branch who touched here is listed but never counted absent.
// Counting is done by the database, in grouped statements.
namespace Recap {

// The branch a view is read for: the workstation's, or one chosen from the
// view of all branches.
struct Branch {
    QString code;
    QString name;
    // "101 - CABANG JAKARTA TIMUR", or the code alone without a name.
    QString text() const;
};
// gKODECAB and gNAMACABANG.
Branch workstationBranch();

// A TELAT that is neither "HH:MM" nor empty (old rows, NULL): not late, and named in a warning.
struct BadTelat {
    QString nip;
    QString nama;
    QDate day;
    QVariant telat; // as stored; Null for NULL
};

// One employee in the day view, or one day of an employee in the detail.
struct DayRow {
    QString nip;
    QString nama;
    QDate day;             // the row's date (detail); the chosen day otherwise
    bool expected = false; // an active employee of this branch
    bool touched = false;  // has a row that day
    QString jam, jamIn, jamOut, keterangan, telat, absenDi, cabang;
    int lateMinutes = 0; // 0 when on time or TELAT is bad
    bool badTelat = false;
    bool noClockOut = false;
};

struct DayTotals {
    int present = 0;    // rows of the day
    int late = 0;       // of them with a lateness above 00:00
    int noClockOut = 0; // of them without JAM_OUT
    int missing = 0;    // expected employees without a row
    int badTelat = 0;
};

struct DayRecap {
    Branch branch;
    Period period;
    QDate today;
    QList<DayRow> rows; // who touched first, then the expected without a row
    DayTotals totals;
    QList<BadTelat> bad; // the first few of totals.badTelat
    bool isEmpty() const { return totals.present == 0; }
    // Missing employees count as absent on a working day only.
    int absent() const { return isWorkingDay(period.first) ? totals.missing : 0; }
};

struct MonthRow {
    QString nip;
    QString nama;
    QString cabang; // the list's branch of an employee who is not expected here
    bool expected = false;
    int present = 0;        // days with a row
    int presentWorking = 0; // of them working days
    int lateDays = 0;
    int lateMinutes = 0;
    int noClockOut = 0;
    int badTelat = 0;
    int absent = -1; // working days so far without a row; -1 when not expected
    QDate since;     // the day the employee's row was created; invalid when not known
};

// Late arrivals of one day of the month.
struct DayLate {
    QDate day;
    int late = 0;
};

struct MonthRecap {
    Branch branch;
    Period period;
    QDate today;
    int workingDays = 0; // of the period, up to today
    QList<MonthRow> rows;
    QList<DayLate> lateByDay; // days that have rows, in order
    int badTelat = 0;
    QList<BadTelat> bad;
    int touchedDays = 0; // rows in the period
    bool isEmpty() const { return touchedDays == 0; }
};

// How many bad TELAT values a warning names.
inline constexpr int kBadListed = 10;

// The day view of `day`; today is the server date.
DayRecap readDay(const QDate& day, const QDate& today, const Branch& branch = workstationBranch());
// The month view of the month holding `day`.
MonthRecap readMonth(const QDate& day, const QDate& today, const Branch& branch = workstationBranch());
// The rows of one employee in the period, by date.
QList<DayRow> readEmployeeDays(const QString& nip, const Period& p, const Branch& branch = workstationBranch());

// What every view derives from an ABSENKARYAWAN row, as expressions on its
// columns, so that the views count lateness, bad TELAT and missing
// clock-outs alike.
struct Derived {
    QString minutes; // lateness in minutes; 0 when on time or TELAT is bad
    QString bad;     // 1 when TELAT is neither "HH:MM" nor empty
    QString noOut;   // 1 without JAM_OUT
    QString working; // 1 on a working day
};
Derived derived(Engine e);

// The employees expected in a period, as the common table K (CAB, NIP, NAMA,
// MULAI): the active ones of both lists, each from MULAI ("yyyy-MM-dd"), the
// day its DATAKARYAWAN row was created; NULL, every day, where a list row
// holds no date. One who is expected only after the period is left out.
// oneBranch: a row per NIP of one branch, binds: branch, branch, the period's
// last day; otherwise a row per branch and NIP, binds: the period's last day.
QString expectedEmployees(Engine e, bool oneBranch);
// The condition that an employee is expected on a day (both as "yyyy-MM-dd").
QString expectedOn(const QString& day, const QString& mulai);

} // namespace Recap
