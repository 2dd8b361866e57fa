/*
 * Turns day, month and single-employee recaps into Table values of plain text cells, and gathers
 * the data the month's charts draw. Each table starts from base(), which fills the title, branch
 * and period, and then gets its columns, relative widths, summary lines, rows and one marked flag
 * per row, so that marked always stays parallel to rows. Counts of bad TELAT values become a
 * warning line through warningText, which addWarning adds only when the text is not empty. A recap
 * with no data gives a table without rows whose only summary line is the empty-data text.
 */
#include "reports/recaptable.h"

#include <QMap>
#include <algorithm>

namespace Recap {
namespace {

QString dateText(const QDate& d)
{
    return d.toString(QStringLiteral("dd-MM-yyyy"));
}

QString missingText(const QDate& d)
{
    // A day with no attendance row reads as absent on a working day and as a day off otherwise;
    // isWorkingDay makes that choice.
    return isWorkingDay(d) ? QStringLiteral("TIDAK HADIR") : QStringLiteral("LIBUR");
}

Table base(const QString& title, const Period& p, const Branch& b)
{
    Table t;
    t.title = title;
    t.branch = b.text();
    t.period = periodText(p);
    return t;
}

void addWarning(Table& t, int count, const QList<BadTelat>& listed)
{
    const QString w = warningText(count, listed);
    if (!w.isEmpty())
        t.summary << w;
}
} // namespace

QString emptyText(const Period& p)
{
    if (p.isDay())
        return QStringLiteral("Tidak ada data absen untuk tanggal %1.").arg(dateText(p.first));
    return QStringLiteral("Tidak ada data absen untuk bulan %1.").arg(monthText(p.first));
}

QString warningText(int count, const QList<BadTelat>& listed)
{
    // A count of zero or less gives an empty string, which addWarning and the callers take as "no
    // warning".
    if (count <= 0)
        return {};
    QStringList items;
    for (const BadTelat& b : listed) {
        // A null TELAT prints as NULL and any other value prints inside double quotes, so the two
        // cases can be told apart in the line.
        const QString value = b.telat.isNull() ? QStringLiteral("NULL") : u'"' + b.telat.toString() + u'"';
        items << QStringLiteral("%1 %2 %3").arg(b.nip, dateText(b.day), value);
    }
    QString text = QStringLiteral("Peringatan: %1 nilai TELAT bukan \"HH:MM\", dihitung tidak telat: ").arg(count) +
                   items.join(QStringLiteral(", "));
    // Only the listed values are spelled out; the rest are counted. For example, a count of 7 with
    // 5 listed entries ends the line with "dan 2 lainnya".
    if (count > listed.size())
        text += QStringLiteral(" dan %1 lainnya").arg(count - listed.size());
    return text + u'.';
}

Table dayTable(const DayRecap& r)
{
    Table t = base(QStringLiteral("REKAP ABSEN HARIAN"), r.period, r.branch);
    t.columns = {QStringLiteral("NIP"),    QStringLiteral("NAMA"),    QStringLiteral("JAM"),
                 QStringLiteral("JAM_IN"), QStringLiteral("JAM_OUT"), QStringLiteral("KETERANGAN"),
                 QStringLiteral("TELAT"),  QStringLiteral("ABSENDI")};
    t.widths = {11, 30, 9, 9, 9, 13, 7, 8};
    if (r.isEmpty()) {
        t.summary << emptyText(r.period);
        return t;
    }
    t.summary << QStringLiteral("HADIR : %1    TELAT : %2    TIDAK HADIR : %3    TANPA JAM PULANG : %4")
                     .arg(r.totals.present)
                     .arg(r.totals.late)
                     .arg(r.absent())
                     .arg(r.totals.noClockOut);
    // On a day that is not a working day, the absent count does not include employees without a
    // row, and this line says so.
    if (!isWorkingDay(r.period.first))
        t.summary << QStringLiteral("Hari Minggu: karyawan yang tidak absen tidak dihitung tidak hadir.");
    addWarning(t, r.totals.badTelat, r.bad);
    for (const DayRow& d : r.rows) {
        if (d.touched)
            t.rows << QStringList{d.nip, d.nama, d.jam, d.jamIn, d.jamOut, d.keterangan, d.telat, d.absenDi};
        else
            t.rows << QStringList{d.nip, d.nama, {}, {}, {}, missingText(r.period.first), {}, {}};
        // Employees with no row on that day are the marked ones.
        t.marked << !d.touched;
    }
    return t;
}

Table monthTable(const MonthRecap& r)
{
    Table t = base(QStringLiteral("REKAP ABSEN BULANAN"), r.period, r.branch);
    t.columns = {QStringLiteral("NIP"),         QStringLiteral("NAMA"),        QStringLiteral("HADIR"),
                 QStringLiteral("HARI TELAT"),  QStringLiteral("TOTAL TELAT"), QStringLiteral("TANPA JAM PULANG"),
                 QStringLiteral("TIDAK HADIR"), QStringLiteral("KETERANGAN")};
    t.widths = {11, 30, 7, 8, 9, 10, 9, 12};
    if (r.isEmpty()) {
        t.summary << emptyText(r.period);
        return t;
    }
    // The month's total lateness is the sum of every row's minutes, formatted by hoursMinutes like
    // each row's own total.
    int minutes = 0;
    for (const MonthRow& m : r.rows)
        minutes += m.lateMinutes;
    QString days = QStringLiteral("HARI KERJA : %1").arg(r.workingDays);
    // While the month is still running, working days are counted only up to today, and the summary
    // names that date.
    if (r.today < r.period.last)
        days += QStringLiteral(" (s.d. %1)").arg(dateText(r.today));
    t.summary
        << days + QStringLiteral("    KARYAWAN : %1    TOTAL TELAT : %2").arg(r.rows.size()).arg(hoursMinutes(minutes));
    addWarning(t, r.badTelat, r.bad);
    for (const MonthRow& m : r.rows) {
        QString note;
        // An employee not expected this month shows TIDAK AKTIF when they belong to the viewed
        // branch; otherwise the note is CABANG followed by their own branch code.
        if (!m.expected)
            note = m.cabang == r.branch.code ? QStringLiteral("TIDAK AKTIF") : QStringLiteral("CABANG ") + m.cabang;
        t.rows << QStringList{m.nip,
                              m.nama,
                              QString::number(m.present),
                              QString::number(m.lateDays),
                              hoursMinutes(m.lateMinutes),
                              QString::number(m.noClockOut),
                              m.absent < 0 ? QStringLiteral("-") : QString::number(m.absent),
                              note};
        // A negative absent count shows as "-" and is not marked; only a positive count marks the
        // row.
        t.marked << (m.absent > 0);
    }
    return t;
}

Table employeeTable(const QString& nip, const QString& nama, const Period& p, const QDate& today,
                    const QList<DayRow>& days, const QDate& since, const Branch& branch)
{
    Table t = base(QStringLiteral("ABSEN KARYAWAN"), p, branch);
    t.summary << QStringLiteral("%1 - %2").arg(nip, nama);
    t.columns = {QStringLiteral("TANGGAL"), QStringLiteral("HARI"),    QStringLiteral("JAM"),
                 QStringLiteral("JAM_IN"),  QStringLiteral("JAM_OUT"), QStringLiteral("KETERANGAN"),
                 QStringLiteral("TELAT"),   QStringLiteral("ABSENDI")};
    t.widths = {11, 9, 9, 9, 9, 13, 7, 8};
    // Dates map to pointers into days, which stays alive for the whole call. A second row for the
    // same date replaces the first.
    QMap<QDate, const DayRow*> byDay;
    for (const DayRow& r : days)
        byDay.insert(r.day, &r);
    // Days after today are never filled in as missing.
    const QDate last = qMin(p.last, today);
    // A row dated after today (a server clock once wrong) still shows.
    const QDate end = byDay.isEmpty() ? last : qMax(last, byDay.lastKey());
    int bad = 0;
    QList<BadTelat> listed;
    // Each date with a row is always shown. A date without one is shown only up to last, and only
    // when it is not before since.
    for (QDate d = p.first; d <= end; d = d.addDays(1)) {
        if (const DayRow* r = byDay.value(d)) {
            t.rows << QStringList{dateText(d), dayName(d),    r->jam,   r->jamIn,
                                  r->jamOut,   r->keterangan, r->telat, r->absenDi};
            t.marked << false;
            if (r->badTelat) {
                ++bad;
                // Every bad value is counted, but only the first kBadListed of them are named in
                // the warning.
                if (listed.size() < kBadListed)
                    listed.append({r->nip, r->nama, d, r->telat});
            }
        } else if (d <= last && !(since.isValid() && d < since)) {
            t.rows << QStringList{dateText(d), dayName(d), {}, {}, {}, missingText(d), {}, {}};
            // Rows for missing days are marked only on working days; days off stay unmarked.
            t.marked << isWorkingDay(d);
        }
    }
    if (bad > 0)
        t.summary << warningText(bad, listed);
    return t;
}

ChartData chartData(const MonthRecap& r)
{
    ChartData c;
    QMap<QDate, int> lateOn;
    // Several entries for the same date are summed into one count.
    for (const DayLate& d : r.lateByDay)
        lateOn[d.day] += d.late;
    const QDate last = qMin(r.period.last, r.today);
    for (QDate d = r.period.first; d <= r.period.last; d = d.addDays(1)) {
        const int late = lateOn.value(d);
        // Working days are kept only up to today, plus any day that has late arrivals. For
        // example, with a December period and today on the 14th, working days from the 1st to the
        // 14th appear, along with a later day or a Sunday only if someone was late then.
        if ((isWorkingDay(d) && d <= last) || late > 0)
            c.lateByDay.append({d, late});
    }
    QList<const MonthRow*> late;
    for (const MonthRow& m : r.rows)
        if (m.lateMinutes > 0)
            late << &m;
    // This counts every late employee, before the list is cut to kChartEmployees.
    c.employeesLate = int(late.size());
    // Most minutes come first, and ties are broken by name in ascending order; the stable sort
    // keeps the input order when both name and minutes are equal.
    std::stable_sort(late.begin(), late.end(), [](const MonthRow* a, const MonthRow* b) {
        return a->lateMinutes != b->lateMinutes ? a->lateMinutes > b->lateMinutes : a->nama < b->nama;
    });
    for (int k = 0; k < late.size() && k < kChartEmployees; ++k)
        c.minutesByEmployee.append({late.at(k)->nama, late.at(k)->lateMinutes});
    return c;
}

} // namespace Recap
