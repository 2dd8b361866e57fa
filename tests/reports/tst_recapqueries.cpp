/*
 * Tests the month, day and per-employee attendance recaps against a small December 2026 month,
 * with the clock pinned to RecapFixture::kClock. Each case reads the data with readMonth, readDay
 * or readEmployeeDays, which take a date in the period and "today". It then turns the result into
 * a Table (columns, rows, marked flags and summary lines) or into ChartData, and checks the cells.
 * The fixture is refilled before every case, so cases that delete, insert or update rows do not
 * reach later ones. demoHasAFullRecap builds a fresh demo folder and reapplies the environment's
 * installation file at its end.
 */
#include "app/program.h"
#include "attendance/attendancerules.h"
#include "data/serverclock.h"
#include "data/sql.h"
#include "recapfixture.h"
#include "reports/recapqueries.h"
#include "reports/recaptable.h"
#include "shell/globals.h"
#include "support/testdb.h"

#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace Recap;

// The recap's counting on a small month at a pinned clock: what the database
// sums and what the views show of it.
class tst_recapqueries : public QObject {
    Q_OBJECT

private:
    // Owns the test environment for the whole run; it is created once in initTestCase and released
    // in cleanupTestCase.
    std::unique_ptr<TestEnv> env;
    // A day of December 2026, the fixture's month; dec(8) is passed as "today" to almost every
    // read.
    static QDate dec(int day) { return QDate(2026, 12, day); }

private slots:
    void initTestCase()
    {
        env = std::make_unique<TestEnv>(TestEnv::Demo, RecapFixture::kClock);
        env->openBranch();
    }
    // Qt runs this before every test function and every data row, so each case starts from the
    // same rows.
    void init() { RecapFixture::fill(); }
    void cleanupTestCase() { env.reset(); }

    void month()
    {
        // Counting statements around readMonth shows that the query count does not grow with the
        // number of employees.
        const qint64 before = statementCount();
        // Any date in December selects the month; with today the 8th, working days run 1 to 8
        // without Sunday the 6th, giving 7.
        const MonthRecap r = readMonth(dec(20), dec(8));
        // Grouped on the server: the rows, the days, the bad TELAT listing; not a statement per employee.
        QCOMPARE(statementCount() - before, 3);
        QCOMPARE(r.workingDays, 7);
        const Table t = monthTable(r);
        QCOMPARE(t.period, QStringLiteral("Desember 2026"));
        QCOMPARE(t.columns, (QStringList{"NIP", "NAMA", "HADIR", "HARI TELAT", "TOTAL TELAT", "TANPA JAM PULANG",
                                         "TIDAK HADIR", "KETERANGAN"}));
        // DODI and FIFI are not expected here, so their TIDAK HADIR is "-" and KETERANGAN says
        // why. TOTAL TELAT is H:MM, and 2:05 + 8:30 + 0:05 + 0:10 = 10:50 in the summary.
        const QList<QStringList> expected = {
            {"1010001", "ANI", "7", "3", "2:05", "1", "1", ""},
            {"1010002", "BUDI", "5", "1", "8:30", "1", "2", ""},
            {"1010003", "CICI", "0", "0", "0:00", "0", "7", ""},
            {"1010004", "DODI", "1", "0", "0:00", "0", "-", "TIDAK AKTIF"},
            {"9000001", "EKO", "2", "1", "0:05", "0", "5", ""},
            {"9000002", "FIFI", "2", "1", "0:10", "0", "-", "CABANG 201"},
        };
        QCOMPARE(t.rows, expected);
        // In this data the marked rows are exactly those with a positive TIDAK HADIR count.
        QCOMPARE(t.marked, (QList<bool>{true, true, true, false, true, false}));
        // The second line lists each bad TELAT value with NIP and date; a NULL is written as NULL
        // and any other value is quoted.
        QCOMPARE(t.summary, (QStringList{"HARI KERJA : 7 (s.d. 08-12-2026)    KARYAWAN : 6    TOTAL TELAT : 10:50",
                                         "Peringatan: 2 nilai TELAT bukan \"HH:MM\", dihitung tidak telat: "
                                         "1010002 01-12-2026 NULL, 1010002 02-12-2026 \"8:5\"."}));
    }

    void pastMonthCountsEveryWorkingDay()
    {
        // A month wholly before today counts every working day: 30 days minus five Sundays is 25.
        const Table t = monthTable(readMonth(QDate(2026, 11, 3), dec(8)));
        // November 2026: 30 days, five Sundays.
        QCOMPARE(t.summary.first(), QStringLiteral("HARI KERJA : 25    KARYAWAN : 4    TOTAL TELAT : 0:00"));
        // ANI touched once, so 1 present and 24 absent make up the 25 working days.
        QCOMPARE(t.rows.first(), (QStringList{"1010001", "ANI", "1", "0", "0:00", "0", "24", ""}));
        QCOMPARE(t.rows.at(2), (QStringList{"1010003", "CICI", "0", "0", "0:00", "0", "25", ""}));
    }

    void day_data()
    {
        QTest::addColumn<int>("day");
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::addColumn<QList<bool>>("marked");
        QTest::addColumn<QStringList>("summary");
        // Thursday the 3rd lists the touched rows first and then the absentees, who are the only
        // marked rows. ANI has IN only, so TANPA JAM PULANG is 1; ANI's 01:30 and FIFI's 00:10
        // make TELAT 2.
        QTest::newRow("thursday")
            << 3
            << QList<QStringList>{{"1010001", "ANI", "09:30:00", "", "", "IN", "01:30", "101"},
                                  {"1010002", "BUDI", "07:59:00", "", "17:00:00", "IN/OUT", "", "101"},
                                  {"9000002", "FIFI", "08:10:00", "", "17:00:00", "IN/OUT", "00:10", "101"},
                                  {"1010003", "CICI", "", "", "", "TIDAK HADIR", "", ""},
                                  {"9000001", "EKO", "", "", "", "TIDAK HADIR", "", ""}}
            << QList<bool>{false, false, false, true, true}
            << QStringList{"HADIR : 3    TELAT : 2    TIDAK HADIR : 2    TANPA JAM PULANG : 1"};
        // On Sunday the employees without a touch show LIBUR and are marked. They are not counted
        // as TIDAK HADIR, and an extra summary line says so.
        QTest::newRow("sunday") << 6
                                << QList<QStringList>{{"1010001", "ANI", "08:20:00", "", "14:30:00", "IN/OUT", "00:20",
                                                       "101"},
                                                      {"1010002", "BUDI", "", "", "", "LIBUR", "", ""},
                                                      {"1010003", "CICI", "", "", "", "LIBUR", "", ""},
                                                      {"9000001", "EKO", "", "", "", "LIBUR", "", ""}}
                                << QList<bool>{false, true, true, true}
                                << QStringList{"HADIR : 1    TELAT : 1    TIDAK HADIR : 0    TANPA JAM PULANG : 0",
                                               "Hari Minggu: karyawan yang tidak absen tidak dihitung tidak hadir."};
        // BUDI came at 08:40 but his TELAT is NULL, so the cell is empty, he is not counted late,
        // and the warning names the value. EKO's touch comes from branch 102.
        QTest::newRow("NULL TELAT, touched at another branch")
            << 1
            << QList<QStringList>{{"1010001", "ANI", "07:50:00", "", "17:00:00", "IN/OUT", "", "101"},
                                  {"1010002", "BUDI", "08:40:00", "", "17:00:00", "IN/OUT", "", "101"},
                                  {"9000001", "EKO", "08:05:00", "", "17:00:00", "IN/OUT", "00:05", "102"},
                                  {"1010003", "CICI", "", "", "", "TIDAK HADIR", "", ""}}
            << QList<bool>{false, false, false, true}
            << QStringList{"HADIR : 3    TELAT : 1    TIDAK HADIR : 1    TANPA JAM PULANG : 0",
                           "Peringatan: 1 nilai TELAT bukan \"HH:MM\", dihitung tidak telat: 1010002 01-12-2026 NULL."};
        // BUDI has a clock-out only: JAM is 00:00:00, the status is OUT, and his 08:30 TELAT still
        // counts as one late day.
        QTest::newRow("clock-out only")
            << 7
            << QList<QStringList>{{"1010001", "ANI", "07:58:00", "", "17:00:00", "IN/OUT", "", "101"},
                                  {"1010002", "BUDI", "00:00:00", "", "16:30:00", "OUT", "08:30", "101"},
                                  {"1010003", "CICI", "", "", "", "TIDAK HADIR", "", ""},
                                  {"9000001", "EKO", "", "", "", "TIDAK HADIR", "", ""}}
            << QList<bool>{false, false, true, true}
            << QStringList{"HADIR : 2    TELAT : 1    TIDAK HADIR : 2    TANPA JAM PULANG : 0"};
        // A day with no touches at all gives no rows and a single summary line naming the date.
        QTest::newRow("no rows") << 13 << QList<QStringList>{} << QList<bool>{}
                                 << QStringList{"Tidak ada data absen untuk tanggal 13-12-2026."};
    }
    void day()
    {
        QFETCH(int, day);
        QFETCH(QList<QStringList>, rows);
        QFETCH(QList<bool>, marked);
        QFETCH(QStringList, summary);
        // Every data row reads the given day with the 8th as today and checks the same eight
        // columns.
        const Table t = dayTable(readDay(dec(day), dec(8)));
        QCOMPARE(t.columns, (QStringList{"NIP", "NAMA", "JAM", "JAM_IN", "JAM_OUT", "KETERANGAN", "TELAT", "ABSENDI"}));
        QCOMPARE(t.rows, rows);
        QCOMPARE(t.marked, marked);
        QCOMPARE(t.summary, summary);
    }

    void emptyMonth()
    {
        // October has no rows, so the recap is empty, the table gives one summary line and the
        // chart has no employees.
        const MonthRecap r = readMonth(QDate(2026, 10, 1), dec(8));
        QVERIFY(r.isEmpty());
        const Table t = monthTable(r);
        QVERIFY(t.rows.isEmpty());
        QCOMPARE(t.summary, QStringList{"Tidak ada data absen untuk bulan Oktober 2026."});
        QVERIFY(chartData(r).minutesByEmployee.isEmpty());
    }

    // The valid form is exactly HH:MM with minutes below 60, for example "13:15" = 13 × 60 + 15 =
    // 795. An empty or blank value means on time and is not bad; any other form counts 0 minutes
    // and is reported as bad.
    void telatForms_data()
    {
        QTest::addColumn<QVariant>("telat");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<bool>("bad");
        QTest::newRow("two minutes") << QVariant("00:02") << 2 << false;
        QTest::newRow("afternoon") << QVariant("13:15") << 795 << false;
        QTest::newRow("on time") << QVariant("") << 0 << false;
        QTest::newRow("zero") << QVariant("00:00") << 0 << false;
        QTest::newRow("NULL") << QVariant() << 0 << true;
        QTest::newRow("short") << QVariant("8:5") << 0 << true;
        QTest::newRow("leading space") << QVariant(" 0:05") << 0 << true;
        QTest::newRow("minutes 60") << QVariant("00:60") << 0 << true;
        QTest::newRow("letters") << QVariant("ab:cd") << 0 << true;
        QTest::newRow("with seconds") << QVariant("01:30:00") << 0 << true;
        QTest::newRow("spaces only") << QVariant("  ") << 0 << false;
    }
    void telatForms()
    {
        QFETCH(QVariant, telat);
        QFETCH(int, minutes);
        QFETCH(bool, bad);
        // Values longer than five characters can only be stored on SQLite, because the server
        // column holds five.
        if (telat.toString().size() > 5 && cnUSER.engine() != Engine::Sqlite)
            QSKIP("the server's TELAT column holds five characters");
        // With the table emptied, CICI's row is the only touch on the 8th, so it is the first day
        // row.
        TestEnv::exec(cnUSER, "DELETE FROM ABSENKARYAWAN");
        RecapFixture::row("1010003", "CICI", 8, "08:00:00", "17:00:00", "IN/OUT", telat);
        const DayRecap day = readDay(dec(8), dec(8));
        QCOMPARE(day.rows.first().nip, QStringLiteral("1010003"));
        QCOMPARE(day.rows.first().lateMinutes, minutes);
        QCOMPARE(day.rows.first().badTelat, bad);
        QCOMPARE(day.totals.late, minutes > 0 ? 1 : 0);
        QCOMPARE(day.totals.badTelat, bad ? 1 : 0);
        const MonthRecap month = readMonth(dec(8), dec(8));
        // Month rows come in NIP order, so index 2 is 1010003 after 1010001 and 1010002.
        QCOMPARE(month.rows.at(2).nip, QStringLiteral("1010003"));
        QCOMPARE(month.rows.at(2).lateMinutes, minutes);
        QCOMPARE(month.badTelat, bad ? 1 : 0);
    }

    void stationTouchesAreRead_data()
    {
        QTest::addColumn<QTime>("at");
        QTest::addColumn<QString>("telat");
        QTest::addColumn<int>("minutes");
        QTest::newRow("on time") << QTime(7, 50) << "" << 0;
        QTest::newRow("late") << QTime(8, 20, 30) << "00:20" << 20;
    }
    // The row is written by insDATA itself, so the TELAT text is the station's own; 08:20:30
    // becomes "00:20", and seconds are not counted.
    void stationTouchesAreRead()
    {
        // What the station itself writes: an on-time touch is not an old row.
        QFETCH(QTime, at);
        QFETCH(QString, telat);
        QFETCH(int, minutes);
        EmployeeRow e;
        e.nip = QStringLiteral("1010003");
        e.nama = QStringLiteral("CICI");
        e.dept = QStringLiteral("MKT");
        e.cabang = QStringLiteral("101");
        // insDATA takes the touch time from the server clock, so the clock is pinned to the wanted
        // time first.
        ServerClock::pin(QDateTime(dec(8), at));
        insDATA(e);
        // The fixture clock is restored before reading, so readDay sees the same today as every
        // other case.
        ServerClock::pin(RecapFixture::kClock);
        const DayRecap r = readDay(dec(8), dec(8));
        const auto cici =
            std::find_if(r.rows.begin(), r.rows.end(), [](const DayRow& d) { return d.nip == "1010003"; });
        QVERIFY(cici != r.rows.end() && cici->touched);
        QCOMPARE(cici->telat, telat);
        QCOMPARE(cici->lateMinutes, minutes);
        QVERIFY(!cici->badTelat);
        QCOMPARE(r.totals.badTelat, 0);
        // A single insDATA touch has no clock-out, so the day row reports it as missing one.
        QVERIFY(cici->noClockOut);
    }

    // Eight days for two employees give 16 bad values. Only kBadListed are named, ordered by date
    // and then NIP, and the rest are counted in the closing " dan N lainnya."
    void manyBadValuesAreCut()
    {
        TestEnv::exec(cnUSER, "DELETE FROM ABSENKARYAWAN");
        for (int d = 1; d <= 8; ++d) {
            RecapFixture::row("1010001", "ANI", d, "08:00:00", "17:00:00", "IN/OUT", QVariant());
            RecapFixture::row("1010002", "BUDI", d, "08:00:00", "17:00:00", "IN/OUT", "x");
        }
        const MonthRecap r = readMonth(dec(1), dec(8));
        QCOMPARE(r.badTelat, 16);
        QCOMPARE(r.bad.size(), kBadListed);
        const QString w = monthTable(r).summary.at(1);
        QVERIFY2(w.startsWith("Peringatan: 16 nilai TELAT bukan \"HH:MM\", dihitung tidak telat: "
                              "1010001 01-12-2026 NULL, 1010002 01-12-2026 \"x\", 1010001 02-12-2026 NULL"),
                 qPrintable(w));
        QVERIFY2(w.endsWith(" dan 6 lainnya."), qPrintable(w));
    }

    void employeeDays_data()
    {
        QTest::addColumn<QString>("nip");
        // KETERANGAN is column 5 of the employee table.
        QTest::addColumn<QStringList>("keterangan"); // one per day, 1 to 8 December
        QTest::addColumn<QList<bool>>("marked");
        // CICI never touched: every working day is TIDAK HADIR and marked, and Sunday the 6th is
        // LIBUR and unmarked.
        QTest::newRow("never came") << "1010003"
                                    << QStringList{"TIDAK HADIR", "TIDAK HADIR", "TIDAK HADIR", "TIDAK HADIR",
                                                   "TIDAK HADIR", "LIBUR",       "TIDAK HADIR", "TIDAK HADIR"}
                                    << QList<bool>{true, true, true, true, true, false, true, true};
        // ANI touched on Sunday, so the 6th shows IN/OUT rather than LIBUR; her only absence is
        // the 4th.
        QTest::newRow("came on a Sunday")
            << "1010001" << QStringList{"IN/OUT", "IN/OUT", "IN", "TIDAK HADIR", "IN/OUT", "IN/OUT", "IN/OUT", "IN/OUT"}
            << QList<bool>{false, false, false, true, false, false, false, false};
    }
    void employeeDays()
    {
        QFETCH(QString, nip);
        QFETCH(QStringList, keterangan);
        QFETCH(QList<bool>, marked);
        // The detail covers December, but rows stop at today, hence eight rows.
        const Period p = monthPeriod(dec(1));
        const Table t = employeeTable(nip, "X", p, dec(8), readEmployeeDays(nip, p));
        QCOMPARE(t.rows.size(), 8);
        QStringList got;
        for (const QStringList& r : t.rows)
            got << r.at(5);
        QCOMPARE(got, keterangan);
        QCOMPARE(t.marked, marked);
        // Each row starts with the date and the day name; the 6th is a Minggu.
        QCOMPARE(t.rows.at(5).mid(0, 2), (QStringList{"06-12-2026", "Minggu"}));
    }

    // An employee is expected from the day the branch list's row was made
    // (DATAKARYAWAN.tanggal) on; before it, no absence is counted or shown.
    void expectedFromTheDayTheRowWasMade_data()
    {
        QTest::addColumn<QString>("nip");
        QTest::addColumn<QVariant>("created");
        QTest::addColumn<QString>("absent"); // the month's TIDAK HADIR; "" when not listed
        QTest::addColumn<bool>("listedOn7");
        QTest::addColumn<QStringList>("days"); // the employee's days the detail shows
        const QStringList all = {"01", "02", "03", "04", "05", "06", "07", "08"};
        // A row made on the 8th at 09:15 still expects that day: 1 absence. CICI is not yet listed
        // on the 7th, and the detail shows only the 8th.
        QTest::newRow("added today") << "1010003" << QVariant("2026-12-08 09:15:00") << "1" << false
                                     << QStringList{"08"};
        // Made on the 5th: the working days 5, 7 and 8 give 3 absences, and the detail shows the
        // 5th through the 8th, Sunday included.
        QTest::newRow("added on a Saturday")
            << "1010003" << QVariant("2026-12-05 10:00:00") << "3" << true << QStringList{"05", "06", "07", "08"};
        // BUDI touched before his row was made on the 7th. Those earlier touched days stay in the
        // detail, the untouched 5th is left out, and 1 absence is counted.
        QTest::newRow("touched before the row was made") << "1010002" << QVariant("2026-12-07 07:00:00") << "1" << true
                                                         << QStringList{"01", "02", "03", "04", "07", "08"};
        // A row made after the month removes the employee from December's recap and from the
        // detail.
        QTest::newRow("added next month")
            << "1010003" << QVariant("2027-01-04 08:00:00") << "" << false << QStringList{};
        // Without a creation date the employee is expected all month: 7 absences over all eight
        // days.
        QTest::newRow("no date") << "1010003" << QVariant() << "7" << true << all;
    }
    void expectedFromTheDayTheRowWasMade()
    {
        QFETCH(QString, nip);
        QFETCH(QVariant, created);
        QFETCH(QString, absent);
        QFETCH(bool, listedOn7);
        QFETCH(QStringList, days);
        // Only this employee's creation date changes; init restores the fixture for the next row.
        TestEnv::exec(cnUSER, "UPDATE DATAKARYAWAN SET tanggal = ? WHERE nip = ?", {created, nip});

        const MonthRecap m = readMonth(dec(1), dec(8));
        const auto row = std::find_if(m.rows.begin(), m.rows.end(), [&](const MonthRow& r) { return r.nip == nip; });
        QCOMPARE(row == m.rows.end() ? QString() : QString::number(row->absent), absent);
        // The others keep their counts.
        const QStringList others = {"1010001|1", "1010002|2", "1010003|7", "9000001|5"};
        for (const MonthRow& r : m.rows)
            if (r.nip != nip && r.expected)
                QVERIFY2(others.contains(r.nip + u'|' + QString::number(r.absent)), qPrintable(r.nip));

        const DayRecap d = readDay(dec(7), dec(8));
        const bool listed = std::any_of(d.rows.begin(), d.rows.end(), [&](const DayRow& r) { return r.nip == nip; });
        QCOMPARE(listed, listedOn7);
        // On the 7th BUDI touched; CICI and EKO are missing unless CICI was not there yet.
        QCOMPARE(d.totals.missing, nip == QStringLiteral("1010003") && !listedOn7 ? 1 : 2);

        if (row != m.rows.end()) {
            // Passing row->since makes the detail start at the creation date, except for days with
            // a touch before it.
            const Table t = employeeTable(nip, "X", m.period, dec(8), readEmployeeDays(nip, m.period), row->since);
            QStringList shown;
            for (const QStringList& r : t.rows)
                shown << r.at(0).left(2);
            QCOMPARE(shown, days);
        }
    }

    void chartFollowsTheTable()
    {
        // Today is the 8th, so the chart covers the 1st to the 8th.
        const MonthRecap r = readMonth(dec(1), dec(8));
        const ChartData c = chartData(r);
        // Working days so far, and the Sunday because someone was late on it.
        const QList<QPair<QDate, int>> days = {{dec(1), 1}, {dec(2), 1}, {dec(3), 2}, {dec(4), 0},
                                               {dec(5), 0}, {dec(6), 1}, {dec(7), 1}, {dec(8), 0}};
        QCOMPARE(c.lateByDay, days);
        // Sorted by minutes, highest first, with on-time employees left out: BUDI 8:30 = 510 and
        // ANI 2:05 = 125.
        const QList<QPair<QString, int>> minutes = {{"BUDI", 510}, {"ANI", 125}, {"FIFI", 10}, {"EKO", 5}};
        QCOMPARE(c.minutesByEmployee, minutes);
        QCOMPARE(c.employeesLate, 4);
    }

    void chartShowsTheMostLate()
    {
        MonthRecap r;
        r.period = monthPeriod(dec(1));
        r.today = dec(8);
        // The rows are K01..K25 with 3 to 75 late minutes, all above zero, so all 25 count as
        // late.
        for (int i = 1; i <= 25; ++i) {
            MonthRow m;
            m.nama = QStringLiteral("K%1").arg(i, 2, 10, QChar(u'0'));
            m.lateMinutes = i * 3;
            r.rows << m;
        }
        const ChartData c = chartData(r);
        QCOMPARE(c.employeesLate, 25);
        // Only the kChartEmployees most late are kept; from K25 at 75 down to K06 at 18, that is
        // twenty names.
        QCOMPARE(c.minutesByEmployee.size(), kChartEmployees);
        QCOMPARE(c.minutesByEmployee.first(), (QPair<QString, int>{"K25", 75}));
        QCOMPARE(c.minutesByEmployee.last(), (QPair<QString, int>{"K06", 18}));
    }

    void demoHasAFullRecap()
    {
        // A fresh demo folder: last month in full and this month up to yesterday.
        QTemporaryDir dir;
        // The branch is reopened on the fresh demo folder, so the reads below see demo data rather
        // than the fixture.
        prepareDemoFolder(dir.filePath("demo"));
        env->openBranch();
        const MonthRecap last = readMonth(QDate(2026, 11, 1), dec(8));
        const MonthRecap now = readMonth(dec(1), dec(8));
        QCOMPARE(last.badTelat, 0);
        int late = 0, absent = 0, noOut = 0, visitors = 0, alwaysAway = 0;
        for (const MonthRow& m : last.rows) {
            late += m.lateDays;
            // Absences are clamped at zero before summing.
            absent += qMax(0, m.absent);
            noOut += m.noClockOut;
            // Rows not expected at this branch are counted as visitors.
            visitors += m.expected ? 0 : 1;
            alwaysAway += m.expected && m.present == 0 ? 1 : 0;
        }
        QVERIFY2(late > 0 && absent > 0 && noOut > 0,
                 qPrintable(QStringLiteral("%1 %2 %3").arg(late).arg(absent).arg(noOut)));
        QVERIFY(visitors > 0); // employees of other branches who touched here
        // Never there last month: the employee without fingers. The one whose
        // temporary number was issued only this month was not expected yet.
        QCOMPARE(alwaysAway, 1);
        // The employee with the temporary number is not in last month's recap at all.
        QVERIFY(
            std::none_of(last.rows.begin(), last.rows.end(), [](const MonthRow& m) { return m.nip == "101000001"; }));
        const auto andi =
            std::find_if(now.rows.begin(), now.rows.end(), [](const MonthRow& m) { return m.nip == "101000001"; });
        QVERIFY(andi != now.rows.end());
        // Here since is the 3rd of this month, the day the number was issued.
        QCOMPARE(andi->since, dec(3));
        QVERIFY(!now.isEmpty());
        QVERIFY(!readDay(dec(7), dec(8)).isEmpty());
        // The demo leaves the 8th empty for the station to fill.
        QVERIFY(readDay(dec(8), dec(8)).isEmpty()); // today is left to the station
        // Reapplying the environment's installation and reopening returns the connections from the
        // demo folder to the test's own database.
        applyInstallation(env->installFile());
        env->openBranch();
    }
};

QTEST_MAIN(tst_recapqueries)
#include "tst_recapqueries.moc"
