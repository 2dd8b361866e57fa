#pragma once
#include <QDate>
#include <QString>

// The calendar of the attendance recap: periods, working days and the texts
// the recap shows for dates and durations. Nothing here reads the database.
namespace Recap {

// A span of days, both ends included.
struct Period {
    QDate first;
    QDate last;
    bool isDay() const { return first == last; }
    bool contains(const QDate& d) const { return d >= first && d <= last; }
};

// The one day d.
Period dayPeriod(const QDate& d);
// The calendar month that holds d.
Period monthPeriod(const QDate& d);

// Monday to Saturday are working days; Sunday, the weekday of TANGGAL (the
// server date, as the station records it), is not.
bool isWorkingDay(const QDate& d);
// Working days of the period up to and including `today` (the server date);
// days still to come are not counted.
int workingDaysUntil(const Period& p, const QDate& today);

// "H:MM" for a number of minutes; hours run past 24.
QString hoursMinutes(int minutes);
// Indonesian day name: "Senin" … "Minggu".
QString dayName(const QDate& d);
// Indonesian month name and year: "Desember 2026".
QString monthText(const QDate& d);
// The period as the recap's header shows it: "Senin, 14-12-2026" or "Desember 2026".
QString periodText(const Period& p);

} // namespace Recap
