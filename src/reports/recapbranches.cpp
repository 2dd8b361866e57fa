/*
 * Builds the recap of every branch side by side: one SQL statement counts attendance, expected
 * working days and absences per branch, and each TBLCABANG row comes back as one BranchRow.
 * readBranches joins the statement from common table expressions: HK from workingDayTable, K from
 * expectedEmployees, G0 and G from groupedRows, then T, P, KX and A. It binds the dates in the
 * order their placeholders appear. sortBranches reorders rows in place, while branchTable and
 * lateByBranch keep the order they are given. Sorting first therefore decides the order of the
 * grid, the exports and the chart.
 */
#include "reports/recapbranches.h"

#include "data/dialect.h"
#include "data/sql.h"
#include "shell/globals.h"

#include <QSqlQuery>
#include <algorithm>

namespace Recap {
namespace {

// Dates are bound as "yyyy-MM-dd" text, ten characters, the width HK casts them to.
QString dateParam(const QDate& d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

// The working days of the period up to today, as a derived table of bound
// dates (column D, "yyyy-MM-dd"); at most a month's worth.
QString workingDayTable(const Period& p, const QDate& today, QVariantList& binds)
{
    QStringList days;
    // Stops at the earlier of the period's last day and today: a month read on its 14th, with
    // Sundays on the 6th and 13th, binds the 1st to the 14th except those two, twelve rows. A
    // period that starts after today yields none.
    for (QDate d = p.first; d <= qMin(p.last, today); d = d.addDays(1)) {
        if (!isWorkingDay(d))
            continue;
        days << QStringLiteral("SELECT CAST(? AS varchar(10)) AS D");
        binds << dateParam(d);
    }
    // With no working day the result is still a valid, empty derived table with column D, so
    // counts over HK come out zero and the statement does not fail.
    if (days.isEmpty())
        return QStringLiteral("SELECT CAST(NULL AS varchar(10)) AS D WHERE 1 = 0");
    return days.join(QStringLiteral(" UNION ALL "));
}

// The rows of each branch, grouped by branch and employee: once under the
// employee's list (CABANG), once more under the reader (ABSENDI, as LAIN)
// where that is another branch. The period is read once, grouped by list,
// reader and employee (G0); G lists each group under its one or two
// branches. HADIRSEJAK: the working days present from the day the employee
// is expected at that branch (K). Binds: first day, day after the last.
QString groupedRows(Engine e)
{
    const Derived d = derived(e);
    const QString day = Dialect::dateText(e, QStringLiteral("R.TANGGAL"));
    // LAIN is the reader when the row has no list branch or the reader differs from it; when
    // reader and list agree, or the reader is null, LAIN is null and the row counts under its list
    // only.
    const QString lain =
        QStringLiteral("CASE WHEN R.CABANG IS NULL THEN R.ABSENDI WHEN R.ABSENDI <> R.CABANG THEN R.ABSENDI END");
    // Example: a row with CABANG A and ABSENDI B forms one G0 group; G lists it as CAB A with its
    // present-since count through KC, and again as CAB B through KL. With null CABANG the first
    // arm's CAB is null, which no branch code joins to.
    return QStringLiteral("G0 AS (SELECT R.CABANG AS CABANG, %4 AS LAIN, R.NIP AS NIP, COUNT(*) AS HADIR, "
                          "SUM(CASE WHEN %5 THEN %1 ELSE 0 END) AS HADIRSEJAK, "
                          "SUM(CASE WHEN %6 THEN %1 ELSE 0 END) AS HADIRSEJAKLAIN, "
                          "SUM(CASE WHEN %2 > 0 THEN 1 ELSE 0 END) AS TELAT, SUM(%2) AS MENIT, "
                          "SUM(%3) AS TANPAPULANG FROM ABSENKARYAWAN R "
                          "LEFT JOIN K KC ON KC.CAB = R.CABANG AND KC.NIP = R.NIP "
                          "LEFT JOIN K KL ON KL.CAB = R.ABSENDI AND KL.NIP = R.NIP "
                          "WHERE R.TANGGAL >= ? AND R.TANGGAL < ? GROUP BY R.CABANG, %4, R.NIP), "
                          "G AS (SELECT CABANG AS CAB, NIP, HADIR, HADIRSEJAK, TELAT, MENIT, TANPAPULANG FROM G0 "
                          "UNION ALL SELECT LAIN, NIP, HADIR, HADIRSEJAKLAIN, TELAT, MENIT, TANPAPULANG FROM G0 "
                          "WHERE LAIN IS NOT NULL)")
        .arg(d.working, d.minutes, d.noOut, lain, expectedOn(day, QStringLiteral("KC.MULAI")),
             expectedOn(day, QStringLiteral("KL.MULAI")));
}

int compareRows(const BranchRow& a, const BranchRow& b, int column)
{
    auto cmp = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    switch (column) {
    case bcName:
        return cmp(a.branch.name, b.branch.name);
    case bcActive:
        return cmp(a.active, b.active);
    case bcPresent:
        return cmp(a.present, b.present);
    case bcLate:
        return cmp(a.late, b.late);
    case bcLateMinutes:
        return cmp(a.lateMinutes, b.lateMinutes);
    case bcNoClockOut:
        return cmp(a.noClockOut, b.noClockOut);
    case bcAbsent:
        return cmp(a.absent, b.absent);
    case bcShare:
        return cmp(a.sharePresent(), b.sharePresent());
    default:
        return cmp(a.branch.code, b.branch.code);
    }
}
} // namespace

bool seesAllBranches(int level)
{
    return level == 0 || level == 1;
}

QStringList branchChoices(int level, const Branch& own)
{
    QStringList out{own.text()};
    if (seesAllBranches(level))
        out << kAllBranches;
    return out;
}

double BranchRow::sharePresent() const
{
    // Example: 24 due days with 3 absent give 21/24 = 0.875; with no due days the result is -1
    // instead of a division by zero, and shareText shows it as "-".
    return expectedDays > 0 ? double(expectedDays - absent) / expectedDays : -1.0;
}

BranchRecap readBranches(const QDate& day, bool month, const QDate& today)
{
    const Engine e = cnUSER.engine();
    BranchRecap r;
    r.period = month ? monthPeriod(day) : dayPeriod(day);
    r.today = today;
    r.workingDays = workingDaysUntil(r.period, today);

    QVariantList binds;
    const QString hk = workingDayTable(r.period, today, binds);
    const QString first = dateParam(r.period.first), end = dateParam(r.period.last.addDays(1));
    // Binds follow the placeholders as the text is joined: HK's days, then the period's last day,
    // then groupedRows' first day and day after the last. Reordering the parts of the statement
    // means reordering these.
    binds << dateParam(r.period.last) << first << end;
    // One statement for every branch: the expected employees of each branch
    // as its own recap has them (K), the rows grouped per branch (T), each
    // expected employee's working days from MULAI against the days it has a
    // row then (KX, P), summed per branch (A), and TBLCABANG for the names.
    const QString sql =
        QStringLiteral("WITH HK AS (") + hk + QStringLiteral("), ") + expectedEmployees(e, false) +
        QStringLiteral(", ") + groupedRows(e) + QStringLiteral(", ") +
        QStringLiteral("T AS (SELECT CAB, SUM(HADIR) AS HADIR, SUM(TELAT) AS TELAT, SUM(MENIT) AS MENIT, "
                       "SUM(TANPAPULANG) AS TANPAPULANG FROM G GROUP BY CAB), "
                       "P AS (SELECT CAB, NIP, SUM(HADIRSEJAK) AS HADIRKERJA FROM G GROUP BY CAB, NIP), "
                       "KX AS (SELECT CAB, NIP, (SELECT COUNT(*) FROM HK WHERE ") +
        expectedOn(QStringLiteral("HK.D"), QStringLiteral("K.MULAI")) + QStringLiteral(") AS HARI FROM K)") +
        QStringLiteral(", A AS (SELECT KX.CAB AS CAB, COUNT(*) AS AKTIF, SUM(KX.HARI) AS HARI, "
                       "SUM(CASE WHEN KX.HARI > COALESCE(P.HADIRKERJA, 0) THEN KX.HARI - COALESCE(P.HADIRKERJA, 0) "
                       "ELSE 0 END) AS ABSEN FROM KX LEFT JOIN P ON P.CAB = KX.CAB AND P.NIP = KX.NIP "
                       "GROUP BY KX.CAB) "
                       "SELECT C.kodecab, C.keterangan, COALESCE(A.AKTIF, 0), COALESCE(T.HADIR, 0), "
                       "COALESCE(T.TELAT, 0), COALESCE(T.MENIT, 0), COALESCE(T.TANPAPULANG, 0), "
                       "COALESCE(A.HARI, 0), COALESCE(A.ABSEN, 0) "
                       "FROM TBLCABANG C LEFT JOIN T ON T.CAB = C.kodecab LEFT JOIN A ON A.CAB = C.kodecab "
                       "ORDER BY C.kodecab");
    QSqlQuery q = runQuery(cnUSER, sql, binds);
    // Columns are read by position in the order of the final SELECT. COALESCE makes a branch with
    // no rows or no expected employees read as zeros, and each TBLCABANG row comes back once,
    // ordered by code.
    while (q.next()) {
        BranchRow b;
        b.branch = {q.value(0).toString().trimmed(), q.value(1).toString().trimmed()};
        b.active = q.value(2).toInt();
        b.present = q.value(3).toInt();
        b.late = q.value(4).toInt();
        b.lateMinutes = q.value(5).toInt();
        b.noClockOut = q.value(6).toInt();
        b.expectedDays = q.value(7).toInt();
        b.absent = q.value(8).toInt();
        r.rows.append(b);
    }
    return r;
}

void sortBranches(QList<BranchRow>& rows, int column, Qt::SortOrder order)
{
    // The branch code breaks ties: equal values stay in ascending code order whether the sort is
    // ascending or descending, because only a non-zero comparison is flipped.
    std::stable_sort(rows.begin(), rows.end(), [column, order](const BranchRow& a, const BranchRow& b) {
        int c = compareRows(a, b, column);
        if (c == 0)
            return a.branch.code < b.branch.code;
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    });
}

QString shareText(double share)
{
    if (share < 0)
        return QStringLiteral("-");
    // Example: 0.935 gives "93.5", written with a decimal comma as "93,5%"; a negative share gives
    // "-".
    return QString::number(share * 100.0, 'f', 1).replace(u'.', u',') + u'%';
}

Table branchTable(const BranchRecap& r)
{
    Table t;
    t.title = r.period.isDay() ? QStringLiteral("REKAP ABSEN HARIAN SEMUA CABANG")
                               : QStringLiteral("REKAP ABSEN BULANAN SEMUA CABANG");
    t.branch = kAllBranches;
    t.period = periodText(r.period);
    t.columns = {QStringLiteral("KODE"),
                 QStringLiteral("NAMA CABANG"),
                 QStringLiteral("KARYAWAN"),
                 QStringLiteral("HADIR"),
                 QStringLiteral("TELAT"),
                 QStringLiteral("TOTAL TELAT"),
                 QStringLiteral("TANPA JAM PULANG"),
                 QStringLiteral("TIDAK HADIR"),
                 QStringLiteral("% HADIR")};
    t.widths = {6, 26, 9, 7, 7, 9, 10, 9, 8};
    // Totals add the branch rows as they are, so an attendance row counted under both its list and
    // its reader adds to both.
    int present = 0, late = 0, minutes = 0, absent = 0, expected = 0;
    for (const BranchRow& b : r.rows) {
        present += b.present;
        late += b.late;
        minutes += b.lateMinutes;
        absent += b.absent;
        expected += b.expectedDays;
        t.rows << QStringList{b.branch.code,
                              b.branch.name,
                              QString::number(b.active),
                              QString::number(b.present),
                              QString::number(b.late),
                              hoursMinutes(b.lateMinutes),
                              QString::number(b.noClockOut),
                              QString::number(b.absent),
                              shareText(b.sharePresent())};
        // A branch with staff but not one row: its station may not be sending.
        t.marked << (b.present == 0 && b.active > 0);
    }
    QString days = QStringLiteral("HARI KERJA : %1").arg(r.workingDays);
    // When the period runs past today, the working-day count stops at today and the line says so
    // by adding "(s.d. " and today's date as dd-MM-yyyy.
    if (r.today < r.period.last)
        days += QStringLiteral(" (s.d. %1)").arg(r.today.toString(QStringLiteral("dd-MM-yyyy")));
    t.summary << days + QStringLiteral("    CABANG : %1    HADIR : %2    TELAT : %3    TOTAL TELAT : %4    "
                                       "TIDAK HADIR : %5    % HADIR : %6")
                            .arg(r.rows.size())
                            .arg(present)
                            .arg(late)
                            .arg(hoursMinutes(minutes))
                            .arg(absent)
                            .arg(shareText(expected > 0 ? double(expected - absent) / expected : -1.0));
    if (present == 0)
        t.summary << emptyText(r.period);
    return t;
}

QList<QPair<QString, int>> lateByBranch(const BranchRecap& r)
{
    QList<QPair<QString, int>> out;
    // Bars follow the rows' current order, so after sortBranches the chart matches the table.
    for (const BranchRow& b : r.rows)
        out.append({b.branch.code, b.late});
    return out;
}

} // namespace Recap
