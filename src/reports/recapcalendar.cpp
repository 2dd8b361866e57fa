/*
 * Date helpers for the recap, with no database access: periods, counting working days with Sunday
 * as the only day off, and Indonesian texts for dates and durations.
 */
#include "reports/recapcalendar.h"

namespace Recap {

Period dayPeriod(const QDate& d)
{
    return {d, d};
}

Period monthPeriod(const QDate& d)
{
    const QDate first(d.year(), d.month(), 1);
    // The day before the next month's 1st, so a leap-year February ends on the 29th.
    return {first, first.addMonths(1).addDays(-1)};
}

bool isWorkingDay(const QDate& d)
{
    return d.isValid() && d.dayOfWeek() != Qt::Sunday;
}

int workingDaysUntil(const Period& p, const QDate& today)
{
    const QDate last = qMin(p.last, today);
    int n = 0;
    // If today falls before the first day, the loop never runs and the count is 0.
    for (QDate d = p.first; d <= last; d = d.addDays(1))
        if (isWorkingDay(d))
            ++n;
    return n;
}

QString hoursMinutes(int minutes)
{
    const int m = qMax(0, minutes);
    // Example: 125 minutes give "2:05"; negative totals show as "0:00".
    return QStringLiteral("%1:%2").arg(m / 60).arg(m % 60, 2, 10, QChar(u'0'));
}

QString dayName(const QDate& d)
{
    static const char* const names[] = {"Senin", "Selasa", "Rabu", "Kamis", "Jumat", "Sabtu", "Minggu"};
    // dayOfWeek runs from 1 for Monday to 7 for Sunday.
    return d.isValid() ? QString::fromLatin1(names[d.dayOfWeek() - 1]) : QString();
}

QString monthText(const QDate& d)
{
    static const char* const names[] = {"Januari", "Februari", "Maret",     "April",   "Mei",      "Juni",
                                        "Juli",    "Agustus",  "September", "Oktober", "November", "Desember"};
    return d.isValid() ? QStringLiteral("%1 %2").arg(QString::fromLatin1(names[d.month() - 1])).arg(d.year())
                       : QString();
}

QString periodText(const Period& p)
{
    if (p.isDay())
        return dayName(p.first) + QStringLiteral(", ") + p.first.toString(QStringLiteral("dd-MM-yyyy"));
    return monthText(p.first);
}

} // namespace Recap
