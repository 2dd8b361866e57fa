/*
 * Builds and runs the SQL for the day, month and employee-detail recaps on cnUSER, and fills the
 * structs declared in recapqueries.h. The statements share pieces. rowsOfPeriod defines common
 * table A from the branch's rows with per-row derived columns, expectedEmployees defines K, and
 * derived supplies the lateness, bad-TELAT, missing-clock-out and working-day expressions, with
 * engine-specific parts taken from Dialect. Binds are positional, so each bind list must follow
 * the order in which the ? markers appear in the finished text. Dates go in and come back as
 * "yyyy-MM-dd" text.
 */
#include "reports/recapqueries.h"

#include "data/dialect.h"
#include "data/sql.h"
#include "shell/globals.h"

#include <QSqlQuery>

namespace Recap {
namespace {

QString dateParam(const QDate& d)
{
    // The same text form that dateOf parses back, and that expectedOn compares as strings.
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

QDate dateOf(const QVariant& v)
{
    // Only the first ten characters are parsed, so a value whose text has a time after the date
    // still gives that date. Anything else gives an invalid QDate.
    return QDate::fromString(v.toString().left(10), QStringLiteral("yyyy-MM-dd"));
}

// The branch's rows of the period. Binds: first day, day after the last, branch, branch.
const QString kBranchRows =
    QStringLiteral("FROM ABSENKARYAWAN WHERE TANGGAL >= ? AND TANGGAL < ? AND (CABANG = ? OR ABSENDI = ?)");

// The branch's rows with what is derived from each, for the views that list rows.
QString rowsOfPeriod(Engine e)
{
    // The closing parenthesis ends the common table, so callers append more tables or the final
    // SELECT after it. Its four binds (periodBinds) must come first whenever A opens the WITH
    // clause.
    const Derived d = derived(e);
    return QStringLiteral("A AS (SELECT NIP, NAMAKARYAWAN, TANGGAL, JAM, JAM_IN, JAM_OUT, KETERANGAN, TELAT, ABSENDI, "
                          "CABANG, %1 AS MENIT, %2 AS RUSAK, %3 AS TANPAPULANG, %4 AS HARIKERJA ")
               .arg(d.minutes, d.bad, d.noOut, d.working) +
           kBranchRows + u')';
}

QVariantList periodBinds(const Period& p, const QString& branch)
{
    // The end bound is the day after the last, paired with TANGGAL < ?, so rows of the last day
    // that carry a time still fall inside. The branch is bound twice, once for CABANG and once for
    // ABSENDI.
    return {dateParam(p.first), dateParam(p.last.addDays(1)), branch, branch};
}

// Binds of expectedEmployees for one branch.
QVariantList expectedBinds(const Period& p, const QString& branch)
{
    // This order matches expectedEmployees with oneBranch: the branch for each of the two lists,
    // then the last day that MULAI may not exceed.
    return {branch, branch, dateParam(p.last)};
}

QString text(const QSqlQuery& q, int i)
{
    return q.value(i).toString();
}

QList<BadTelat> readBad(const Period& p, const QString& branch)
{
    const Engine e = cnUSER.engine();
    // At most kBadListed rows with RUSAK = 1, ordered by date then NIP.
    const QString sql =
        QStringLiteral("WITH ") + rowsOfPeriod(e) + u' ' +
        Dialect::selectTop(
            e, kBadListed,
            QStringLiteral("NIP, NAMAKARYAWAN, %1 AS TGL, TELAT").arg(Dialect::dateText(e, QStringLiteral("TANGGAL"))),
            QStringLiteral("A"), QStringLiteral("RUSAK = 1"), QStringLiteral("TGL, NIP"));
    QSqlQuery q = runQuery(cnUSER, sql, periodBinds(p, branch));
    QList<BadTelat> out;
    while (q.next())
        out.append({text(q, 0), text(q, 1), dateOf(q.value(2)), q.value(3)});
    return out;
}

// Columns 0.. of a day row as the day view and the detail select them.
enum DayCol {
    // This order must match the SELECT lists of readDay and readEmployeeDays: NIP, name, date, the
    // two flags, then kRowColumns in its own order.
    cNip,
    cNama,
    cTgl,
    cTerdaftar,
    cHadir,
    cJam,
    cJamIn,
    cJamOut,
    cKet,
    cTelat,
    cAbsenDi,
    cCabang,
    cMenit,
    cRusak,
    cTanpaPulang
};

DayRow dayRowOf(const QSqlQuery& q)
{
    DayRow r;
    r.nip = text(q, cNip);
    r.nama = text(q, cNama);
    r.day = dateOf(q.value(cTgl));
    // The flags arrive as 0 or 1 from SQL literals and CASE expressions.
    r.expected = q.value(cTerdaftar).toInt() == 1;
    r.touched = q.value(cHadir).toInt() == 1;
    r.jam = text(q, cJam);
    r.jamIn = text(q, cJamIn);
    r.jamOut = text(q, cJamOut);
    r.keterangan = text(q, cKet);
    r.telat = text(q, cTelat);
    r.absenDi = text(q, cAbsenDi);
    r.cabang = text(q, cCabang);
    r.lateMinutes = q.value(cMenit).toInt();
    r.badTelat = q.value(cRusak).toInt() == 1;
    r.noClockOut = q.value(cTanpaPulang).toInt() == 1;
    return r;
}

// The shared tail of the day and detail SELECTs. Reordering it would shift every index from cJam
// on.
const QString kRowColumns = QStringLiteral("JAM, JAM_IN, JAM_OUT, KETERANGAN, TELAT, ABSENDI, CABANG, MENIT, RUSAK, "
                                           "TANPAPULANG");
} // namespace

QString Branch::text() const
{
    return name.isEmpty() ? code : code + QStringLiteral(" - ") + name;
}

Branch workstationBranch()
{
    return {gKODECAB, gNAMACABANG};
}

Derived derived(Engine e)
{
    const QString telat = QStringLiteral("TELAT");
    const QString hm = Dialect::isHourMinute(e, telat);
    // In the bad expression, NULL is tested first because a trimmed NULL compared with '' is not
    // true. A blank TELAT then gives 0, a value matching the hour-minute test gives 0, and
    // anything else gives 1. Minutes are computed only for values that pass the same test, so a
    // bad TELAT counts 0 minutes. A NULL or blank JAM_OUT counts as no clock-out, and only Sundays
    // are non-working.
    return {QStringLiteral("CASE WHEN %1 THEN %2 ELSE 0 END").arg(hm, Dialect::hourMinuteMinutes(e, telat)),
            QStringLiteral("CASE WHEN TELAT IS NULL THEN 1 WHEN %1 = '' THEN 0 WHEN %2 THEN 0 ELSE 1 END")
                .arg(Dialect::trimmed(e, telat), hm),
            QStringLiteral("CASE WHEN JAM_OUT IS NULL THEN 1 WHEN %1 = '' THEN 1 ELSE 0 END")
                .arg(Dialect::trimmed(e, QStringLiteral("JAM_OUT"))),
            QStringLiteral("CASE WHEN %1 THEN 0 ELSE 1 END").arg(Dialect::isSunday(e, QStringLiteral("TANGGAL")))};
}

QString expectedEmployees(Engine e, bool oneBranch)
{
    // %2 appears in both SELECTs of K0, which is why one branch is bound twice.
    const QString branch = oneBranch ? QStringLiteral(" AND cabang = ?") : QString();
    const QString key = oneBranch ? QStringLiteral("NIP") : QStringLiteral("CAB, NIP");
    // DATAKARYAWAN2 rows carry a NULL MULAI. In K, COUNT(*) > COUNT(MULAI) means some row of the
    // key has no date, so MULAI becomes NULL (expected every day). Otherwise the earliest date is
    // kept. Example: a NIP with one dated row after the period's last day has COUNT(*) =
    // COUNT(MULAI) = 1 and fails the HAVING, so it is dropped. The same NIP also in DATAKARYAWAN2
    // has 2 > 1 and is kept with NULL. MIN(CAB) picks one branch when the lists disagree.
    return QStringLiteral(
               "K0 AS (SELECT cabang AS CAB, nip AS NIP, namakaryawan AS NAMA, %1 AS MULAI FROM DATAKARYAWAN "
               "WHERE aktif = '0'%2 "
               "UNION ALL SELECT CABANG, NIP, NAMAKARYAWAN, NULL FROM DATAKARYAWAN2 WHERE aktif = '0'%2), "
               "K AS (SELECT MIN(CAB) AS CAB, NIP, MIN(NAMA) AS NAMA, "
               "CASE WHEN COUNT(*) > COUNT(MULAI) THEN NULL ELSE MIN(MULAI) END AS MULAI FROM K0 "
               "GROUP BY %3 HAVING COUNT(*) > COUNT(MULAI) OR MIN(MULAI) <= ?)")
        .arg(Dialect::dateText(e, QStringLiteral("tanggal")), branch, key);
}

QString expectedOn(const QString& day, const QString& mulai)
{
    // String comparison orders correctly because both sides are zero-padded "yyyy-MM-dd" text.
    return QStringLiteral("(%2 IS NULL OR %1 >= %2)").arg(day, mulai);
}

DayRecap readDay(const QDate& day, const QDate& today, const Branch& branch)
{
    const Engine e = cnUSER.engine();
    DayRecap r;
    r.branch = branch;
    r.period = dayPeriod(day);
    r.today = today;
    // A comes before K in the WITH clause, so its binds come first. Both statements below reuse
    // the same WITH and therefore the same list.
    const QVariantList binds = periodBinds(r.period, branch.code) + expectedBinds(r.period, branch.code);
    const QString with =
        QStringLiteral("WITH ") + rowsOfPeriod(e) + QStringLiteral(", ") + expectedEmployees(e, true) + u' ';

    // Expected employees are left-joined to their row, with HADIR 0 when none exists. The second
    // SELECT adds rows of employees outside K with TERDAFTAR 0. It pads to the same 15 columns,
    // and HADIR DESC lists those with a row first.
    QSqlQuery rows = runQuery(
        cnUSER,
        with + QStringLiteral("SELECT K.NIP AS NIP, K.NAMA AS NAMA, '' AS TGL, 1 AS TERDAFTAR, "
                              "CASE WHEN A.NIP IS NULL THEN 0 ELSE 1 END AS HADIR, "
                              "A.JAM, A.JAM_IN, A.JAM_OUT, A.KETERANGAN, A.TELAT, A.ABSENDI, A.CABANG, A.MENIT, "
                              "A.RUSAK, A.TANPAPULANG FROM K LEFT JOIN A ON A.NIP = K.NIP "
                              "UNION ALL SELECT NIP, NAMAKARYAWAN, '', 0, 1, %1 FROM A "
                              "WHERE NIP NOT IN (SELECT NIP FROM K) "
                              "ORDER BY HADIR DESC, NAMA, NIP")
                   .arg(kRowColumns),
        binds);
    while (rows.next()) {
        r.rows.append(dayRowOf(rows));
        // TGL is selected as an empty string, so each row gets the chosen day here.
        r.rows.last().day = day;
    }

    // COUNT(*) counts A's rows. COALESCE turns the SUMs over an empty A into 0 instead of NULL.
    // TIDAKADA counts K members without a row.
    QSqlQuery totals = runQuery(
        cnUSER,
        with + QStringLiteral(
                   "SELECT T.HADIR, T.TELAT, T.TANPAPULANG, T.RUSAK, M.TIDAKADA FROM "
                   "(SELECT COUNT(*) AS HADIR, COALESCE(SUM(CASE WHEN MENIT > 0 THEN 1 ELSE 0 END), 0) AS TELAT, "
                   "COALESCE(SUM(TANPAPULANG), 0) AS TANPAPULANG, COALESCE(SUM(RUSAK), 0) AS RUSAK FROM A) T "
                   "CROSS JOIN (SELECT COUNT(*) AS TIDAKADA FROM K WHERE NIP NOT IN (SELECT NIP FROM A)) M"),
        binds);
    if (totals.next()) {
        r.totals.present = totals.value(0).toInt();
        r.totals.late = totals.value(1).toInt();
        r.totals.noClockOut = totals.value(2).toInt();
        r.totals.badTelat = totals.value(3).toInt();
        r.totals.missing = totals.value(4).toInt();
    }
    // The bad-value list is only queried when the totals report some.
    if (r.totals.badTelat > 0)
        r.bad = readBad(r.period, branch.code);
    return r;
}

MonthRecap readMonth(const QDate& day, const QDate& today, const Branch& branch)
{
    const Engine e = cnUSER.engine();
    MonthRecap r;
    r.branch = branch;
    r.period = monthPeriod(day);
    r.today = today;
    r.workingDays = workingDaysUntil(r.period, today);

    // Grouped straight from the table: a derived table of every row first
    // would be written out whole on the embedded engine. An employee is
    // absent only on working days from MULAI on, so the days present are
    // counted from then too.
    const Derived d = derived(e);
    // Here K opens the WITH clause and G follows, so the binds are expectedBinds then periodBinds,
    // the reverse of readDay. For an R row outside K, K.MULAI is NULL, so expectedOn holds and
    // HADIRSEJAK counts all of its working days present.
    QSqlQuery rows = runQuery(
        cnUSER,
        QStringLiteral("WITH ") + expectedEmployees(e, true) +
            QStringLiteral(", G AS (SELECT R.NIP AS NIP, MAX(R.NAMAKARYAWAN) AS NAMA, MIN(R.CABANG) AS CABANG, "
                           "COUNT(*) AS HADIR, SUM(%1) AS HADIRKERJA, "
                           "SUM(CASE WHEN %5 THEN %1 ELSE 0 END) AS HADIRSEJAK, "
                           "SUM(CASE WHEN %2 > 0 THEN 1 ELSE 0 END) AS HARITELAT, "
                           "SUM(%2) AS MENITTELAT, SUM(%3) AS TANPAPULANG, SUM(%4) AS RUSAK "
                           "FROM ABSENKARYAWAN R LEFT JOIN K ON K.NIP = R.NIP "
                           "WHERE R.TANGGAL >= ? AND R.TANGGAL < ? AND (R.CABANG = ? OR R.ABSENDI = ?) "
                           "GROUP BY R.NIP) ")
                .arg(d.working, d.minutes, d.noOut, d.bad,
                     expectedOn(Dialect::dateText(e, QStringLiteral("R.TANGGAL")), QStringLiteral("K.MULAI"))) +
            QStringLiteral("SELECT K.NIP AS NIP, K.NAMA AS NAMA, '' AS CABANG, 1 AS TERDAFTAR, "
                           "COALESCE(G.HADIR, 0) AS HADIR, COALESCE(G.HADIRKERJA, 0) AS HADIRKERJA, "
                           "COALESCE(G.HARITELAT, 0) AS HARITELAT, COALESCE(G.MENITTELAT, 0) AS MENITTELAT, "
                           "COALESCE(G.TANPAPULANG, 0) AS TANPAPULANG, COALESCE(G.RUSAK, 0) AS RUSAK, "
                           "COALESCE(G.HADIRSEJAK, 0) AS HADIRSEJAK, K.MULAI AS MULAI "
                           "FROM K LEFT JOIN G ON G.NIP = K.NIP "
                           "UNION ALL SELECT NIP, NAMA, CABANG, 0, HADIR, HADIRKERJA, HARITELAT, MENITTELAT, "
                           "TANPAPULANG, RUSAK, HADIRSEJAK, NULL FROM G WHERE NIP NOT IN (SELECT NIP FROM K) "
                           "ORDER BY NAMA, NIP"),
        expectedBinds(r.period, branch.code) + periodBinds(r.period, branch.code));
    while (rows.next()) {
        MonthRow m;
        m.nip = text(rows, 0);
        m.nama = text(rows, 1);
        m.cabang = text(rows, 2);
        m.expected = rows.value(3).toInt() == 1;
        m.present = rows.value(4).toInt();
        m.presentWorking = rows.value(5).toInt();
        m.lateDays = rows.value(6).toInt();
        m.lateMinutes = rows.value(7).toInt();
        m.noClockOut = rows.value(8).toInt();
        m.badTelat = rows.value(9).toInt();
        // Column 10 (HADIRSEJAK) is read below, only for expected rows.
        m.since = dateOf(rows.value(11));
        if (m.expected) {
            const Period expected{qMax(r.period.first, m.since), r.period.last};
            // A start after the last day gives 0 working days instead of calling workingDaysUntil
            // with a reversed period.
            const int working = expected.first > expected.last ? 0 : workingDaysUntil(expected, today);
            // Example: 12 working days from the start up to today with HADIRSEJAK 9 gives absent
            // 3. qMax keeps the result from going below 0. Rows not expected keep absent at -1.
            m.absent = qMax(0, working - rows.value(10).toInt());
        }
        r.rows.append(m);
    }

    const QString date = Dialect::dateText(e, QStringLiteral("TANGGAL"));
    // Grouped by the date text, so rows that differ only in time fall into one day. Days without
    // rows never appear.
    QSqlQuery days = runQuery(cnUSER,
                              QStringLiteral("SELECT %1 AS TGL, COUNT(*) AS HADIR, "
                                             "SUM(CASE WHEN %2 > 0 THEN 1 ELSE 0 END) AS TELAT, SUM(%3) AS RUSAK ")
                                      .arg(date, d.minutes, d.bad) +
                                  kBranchRows + QStringLiteral(" GROUP BY %1 ORDER BY TGL").arg(date),
                              periodBinds(r.period, branch.code));
    while (days.next()) {
        r.lateByDay.append({dateOf(days.value(0)), days.value(2).toInt()});
        // This adds up rows, not days, so isEmpty is true only when the period has no rows at all.
        r.touchedDays += days.value(1).toInt();
        r.badTelat += days.value(3).toInt();
    }
    if (r.badTelat > 0)
        r.bad = readBad(r.period, branch.code);
    return r;
}

QList<DayRow> readEmployeeDays(const QString& nip, const Period& p, const Branch& branch)
{
    const Engine e = cnUSER.engine();
    // The appended NIP follows A's four binds, matching the order of the markers. The literals 0
    // and 1 fill TERDAFTAR and HADIR, so every detail row reads as touched but not expected.
    QSqlQuery q = runQuery(cnUSER,
                           QStringLiteral("WITH ") + rowsOfPeriod(e) +
                               QStringLiteral(" SELECT NIP, NAMAKARYAWAN, %1 AS TGL, 0, 1, %2 FROM A WHERE NIP = ? "
                                              "ORDER BY TGL")
                                   .arg(Dialect::dateText(e, QStringLiteral("TANGGAL")), kRowColumns),
                           periodBinds(p, branch.code) << nip);
    QList<DayRow> out;
    while (q.next())
        out.append(dayRowOf(q));
    return out;
}

} // namespace Recap
