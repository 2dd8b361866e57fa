/*
 * Tests the recap that puts every branch side by side, on the December month the fixture fills.
 * readBranches reads a BranchRecap in one statement. branchTable turns it into the shown Table,
 * and sortBranches reorders its rows in place. Each result is checked against fixed rows and
 * against readMonth and readDay run per branch. Every read passes dec(8) as its last day: the
 * summary shows it as "s.d. 08-12-2026" whenever the period runs past it. init refills the fixture
 * before every test function and data row, and all tests share one TestEnv.
 */
#include "app/program.h"
#include "data/sql.h"
#include "recapfixture.h"
#include "reports/recapbranches.h"
#include "reports/recapqueries.h"
#include "shell/globals.h"
#include "support/testdb.h"

#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace Recap;

// Every branch side by side on the small month of the fixture: what the one
// grouped statement counts per branch, and that it agrees with each branch's
// own recap.
class tst_recapbranches : public QObject {
    Q_OBJECT

private:
    // Created once in initTestCase and dropped in cleanupTestCase; demoHasSeveralBranches points
    // it at another folder and back.
    std::unique_ptr<TestEnv> env;
    // All the fixture's dates fall in December 2026: the 3rd is a Thursday, the 6th a Sunday, the
    // 7th a Monday.
    static QDate dec(int day) { return QDate(2026, 12, day); }
    // Keeps only the codes, in row order, so the sort checks compare order alone.
    static QStringList codes(const QList<BranchRow>& rows)
    {
        QStringList out;
        for (const BranchRow& r : rows)
            out << r.branch.code;
        return out;
    }

private slots:
    void initTestCase()
    {
        env = std::make_unique<TestEnv>(TestEnv::Demo, RecapFixture::kClock);
        env->openBranch();
    }
    // Runs before every data row too, so each row starts from the rows RecapFixture::fill writes.
    void init() { RecapFixture::fill(); }
    void cleanupTestCase() { env.reset(); }

    // Levels 0 and 1 get the workstation's branch followed by "SEMUA CABANG". Every other level
    // gets the workstation's branch alone, including the unknown 9 and the negative -1.
    void choices_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QStringList>("choices");
        const QString own = QStringLiteral("101 - CABANG JAKARTA TIMUR");
        QTest::newRow("0 admin") << 0 << QStringList{own, "SEMUA CABANG"};
        QTest::newRow("1 regional") << 1 << QStringList{own, "SEMUA CABANG"};
        QTest::newRow("2 manager") << 2 << QStringList{own};
        QTest::newRow("3") << 3 << QStringList{own};
        QTest::newRow("unknown (9)") << 9 << QStringList{own};
        QTest::newRow("negative") << -1 << QStringList{own};
    }
    void choices()
    {
        QFETCH(int, level);
        QFETCH(QStringList, choices);
        // The whole list is compared, so the workstation's branch must come first.
        QCOMPARE(branchChoices(level, workstationBranch()), choices);
    }

    void month()
    {
        // Counting statements around the read shows the grouped query needs one statement,
        // whatever the number of branches.
        const qint64 before = statementCount();
        const BranchRecap r = readBranches(dec(20), true, dec(8));
        // Grouped on the server: one statement for every branch.
        QCOMPARE(statementCount() - before, 1);
        // The 1st to the 8th, less Sunday the 6th, give 7 working days; Saturday counts.
        QCOMPARE(r.workingDays, 7);
        const Table t = branchTable(r);
        QCOMPARE(t.title, QStringLiteral("REKAP ABSEN BULANAN SEMUA CABANG"));
        QCOMPARE(t.branch, QStringLiteral("SEMUA CABANG"));
        QCOMPARE(t.period, QStringLiteral("Desember 2026"));
        QCOMPARE(t.columns, (QStringList{"KODE", "NAMA CABANG", "KARYAWAN", "HADIR", "TELAT", "TOTAL TELAT",
                                         "TANPA JAM PULANG", "TIDAK HADIR", "% HADIR"}));
        // 101: ANI, BUDI, DODI (not active, still counted present), EKO, FIFI (of 201, read here);
        // 102: HADI, and EKO read there; 201: FIFI wherever read, GITA.
        const QList<QStringList> expected = {
            {"101", "CABANG JAKARTA TIMUR", "4", "17", "6", "10:50", "2", "15", "46,4%"},
            {"102", "CABANG BEKASI", "1", "2", "2", "0:50", "0", "6", "14,3%"},
            {"201", "CABANG MAKASSAR", "2", "3", "2", "0:40", "0", "11", "21,4%"},
        };
        // The share divides the days due that were not missed by the days due. For 101 that is 4
        // staff × 7 days = 28 due, less 15 absent, so 13/28 = 46,4%. For 102 it is (7 − 6)/7 =
        // 14,3%.
        QCOMPARE(t.rows, expected);
        // None is marked: every branch here had someone present.
        QCOMPARE(t.marked, (QList<bool>{false, false, false}));
        // The totals add the rows up, with minutes carried: 10:50 + 0:50 + 0:40 = 12:20. The share
        // is (49 − 32)/49 = 34,7%, over 7 staff × 7 days.
        QCOMPARE(t.summary, (QStringList{"HARI KERJA : 7 (s.d. 08-12-2026)    CABANG : 3    HADIR : 22    TELAT : 10"
                                         "    TOTAL TELAT : 12:20    TIDAK HADIR : 32    % HADIR : 34,7%"}));
    }

    void day_data()
    {
        QTest::addColumn<int>("day");
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::addColumn<QList<bool>>("marked");
        QTest::addColumn<QStringList>("summary");
        // On one day each active person is due once: 101 has 4 due and 2 absent, so 50,0%. The
        // summary has 7 due and 2 absent, so 71,4%. No "s.d." suffix appears, since the 3rd is not
        // after the 8th.
        QTest::newRow("thursday")
            << 3
            << QList<QStringList>{{"101", "CABANG JAKARTA TIMUR", "4", "3", "2", "1:40", "1", "2", "50,0%"},
                                  {"102", "CABANG BEKASI", "1", "1", "1", "0:45", "0", "0", "100,0%"},
                                  {"201", "CABANG MAKASSAR", "2", "2", "2", "0:40", "0", "0", "100,0%"}}
            << QList<bool>{false, false, false}
            << QStringList{"HARI KERJA : 1    CABANG : 3    HADIR : 6    TELAT : 5    TOTAL TELAT "
                           ": 3:05    TIDAK HADIR : 2    % HADIR : 71,4%"};
        // Sunday: nobody is due, the one who came still counts.
        QTest::newRow("sunday") << 6
                                << QList<QStringList>{{"101", "CABANG JAKARTA TIMUR", "4", "1", "1", "0:20", "0", "0",
                                                       "-"},
                                                      {"102", "CABANG BEKASI", "1", "0", "0", "0:00", "0", "0", "-"},
                                                      {"201", "CABANG MAKASSAR", "2", "0", "0", "0:00", "0", "0", "-"}}
                                << QList<bool>{false, true, true}
                                << QStringList{"HARI KERJA : 0    CABANG : 3    HADIR : 1    TELAT : 1    TOTAL TELAT "
                                               ": 0:20    TIDAK HADIR : 0    % HADIR : -"};
        // Monday 7th at 101: BUDI's clock-out-only row is late 08:30; nobody came at 102 and 201.
        QTest::newRow("monday, two branches silent")
            << 7
            << QList<QStringList>{{"101", "CABANG JAKARTA TIMUR", "4", "2", "1", "8:30", "0", "2", "50,0%"},
                                  {"102", "CABANG BEKASI", "1", "0", "0", "0:00", "0", "1", "0,0%"},
                                  {"201", "CABANG MAKASSAR", "2", "0", "0", "0:00", "0", "2", "0,0%"}}
            << QList<bool>{false, true, true}
            << QStringList{"HARI KERJA : 1    CABANG : 3    HADIR : 2    TELAT : 1    TOTAL TELAT : 8:30    "
                           "TIDAK HADIR : 5    % HADIR : 28,6%"};
        // After today: nothing is due yet.
        QTest::newRow("future")
            << 14
            << QList<QStringList>{{"101", "CABANG JAKARTA TIMUR", "4", "0", "0", "0:00", "0", "0", "-"},
                                  {"102", "CABANG BEKASI", "1", "0", "0", "0:00", "0", "0", "-"},
                                  {"201", "CABANG MAKASSAR", "2", "0", "0", "0:00", "0", "0", "-"}}
            << QList<bool>{true, true, true}
            << QStringList{"HARI KERJA : 0 (s.d. 08-12-2026)    CABANG : 3    HADIR : 0    TELAT : 0"
                           "    TOTAL TELAT : 0:00    TIDAK HADIR : 0    % HADIR : -",
                           "Tidak ada data absen untuk tanggal 14-12-2026."};
    }
    void day()
    {
        QFETCH(int, day);
        QFETCH(QList<QStringList>, rows);
        QFETCH(QList<bool>, marked);
        QFETCH(QStringList, summary);
        const qint64 before = statementCount();
        // The second argument false asks for the single day rather than its month.
        const Table t = branchTable(readBranches(dec(day), false, dec(8)));
        QCOMPARE(statementCount() - before, 1);
        QCOMPARE(t.title, QStringLiteral("REKAP ABSEN HARIAN SEMUA CABANG"));
        QCOMPARE(t.rows, rows);
        QCOMPARE(t.marked, marked);
        QCOMPARE(t.summary, summary);
    }

    void agreesWithEachBranch_data()
    {
        // The flag picks readMonth or readDay as the per-branch source to compare with.
        QTest::addColumn<bool>("month");
        QTest::addColumn<int>("day");
        QTest::addColumn<QString>("nip");
        QTest::addColumn<QVariant>("made"); // the day nip's row was made
        QTest::newRow("month") << true << 20 << "1010001" << QVariant();
        QTest::newRow("day 1") << false << 1 << "1010001" << QVariant();
        QTest::newRow("day 3") << false << 3 << "1010001" << QVariant();
        // BUDI came on the 1st to 3rd, before his row was made: those days do
        // not make up for the 5th and 8th, when he was due and did not come.
        QTest::newRow("month, made on the 4th") << true << 20 << "1010002" << QVariant("2026-12-04 10:00:00");
        QTest::newRow("day 3, made on the 4th") << false << 3 << "1010002" << QVariant("2026-12-04 10:00:00");
        // Made after the month: not one of the branch's employees in it.
        QTest::newRow("month, made after it") << true << 20 << "1010001" << QVariant("2027-01-04 08:00:00");
    }
    void agreesWithEachBranch()
    {
        // A branch's row sums what opening that branch's own recap shows.
        QFETCH(bool, month);
        QFETCH(int, day);
        QFETCH(QString, nip);
        QFETCH(QVariant, made);
        // An empty QVariant binds NULL to tanggal.
        TestEnv::exec(cnUSER, "UPDATE DATAKARYAWAN SET tanggal = ? WHERE nip = ?", {made, nip});
        const BranchRecap all = readBranches(dec(day), month, dec(8));
        // Three branches exist in the fixture's TBLCABANG, so a dropped or extra group shows up
        // here.
        QCOMPARE(all.rows.size(), 3);
        for (const BranchRow& b : all.rows) {
            if (month) {
                const MonthRecap m = readMonth(dec(day), dec(8), b.branch);
                int present = 0, late = 0, minutes = 0, noOut = 0, absent = 0, active = 0;
                for (const MonthRow& r : m.rows) {
                    present += r.present;
                    late += r.lateDays;
                    minutes += r.lateMinutes;
                    noOut += r.noClockOut;
                    // Each employee's absence is clamped at zero before it is summed. One person
                    // with more presence than days due cannot then offset another's absence in the
                    // branch total.
                    absent += qMax(0, r.absent);
                    // Counts only the employees due at all in the month.
                    active += r.expected ? 1 : 0;
                }
                QCOMPARE(b.present, present);
                QCOMPARE(b.late, late);
                QCOMPARE(b.lateMinutes, minutes);
                QCOMPARE(b.noClockOut, noOut);
                QCOMPARE(b.absent, absent);
                QCOMPARE(b.active, active);
            } else {
                // The day branch does not compare lateness minutes; only the counts are checked.
                const DayRecap d = readDay(dec(day), dec(8), b.branch);
                QCOMPARE(b.present, d.totals.present);
                QCOMPARE(b.late, d.totals.late);
                QCOMPARE(b.noClockOut, d.totals.noClockOut);
                QCOMPARE(b.absent, d.absent());
            }
        }
    }

    void dueFromTheDayTheRowWasMade_data()
    {
        QTest::addColumn<QVariant>("made");
        QTest::addColumn<QStringList>("row101");
        // A NULL or earlier tanggal leaves CICI due all 7 days: 28 due, 15 absent, so 46,4%.
        QTest::newRow("NULL: from the first day") << QVariant() << QStringList{"4", "15", "46,4%"};
        QTest::newRow("before the month") << QVariant("2026-11-20 09:00:00") << QStringList{"4", "15", "46,4%"};
        // Monday 7th and Tuesday 8th are due: 2 instead of 7 for CICI.
        QTest::newRow("Monday 7th, afternoon") << QVariant("2026-12-07 15:00:00") << QStringList{"4", "10", "56,5%"};
        QTest::newRow("after today") << QVariant("2026-12-09 08:00:00") << QStringList{"4", "8", "61,9%"};
    }
    void dueFromTheDayTheRowWasMade()
    {
        QFETCH(QVariant, made);
        QFETCH(QStringList, row101);
        TestEnv::exec(cnUSER, "UPDATE DATAKARYAWAN SET tanggal = ? WHERE nip = '1010003'", {made});
        const Table t = branchTable(readBranches(dec(20), true, dec(8)));
        // The first row is 101 in the default order by code.
        QCOMPARE((QStringList{t.rows.first().at(bcActive), t.rows.first().at(bcAbsent), t.rows.first().at(bcShare)}),
                 row101);
    }

    void sort_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("descending");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("code") << int(bcCode) << false << QStringList{"101", "102", "201"};
        QTest::newRow("code, descending") << int(bcCode) << true << QStringList{"201", "102", "101"};
        // By name the order is BEKASI, JAKARTA TIMUR, MAKASSAR.
        QTest::newRow("name") << int(bcName) << false << QStringList{"102", "101", "201"};
        QTest::newRow("active") << int(bcActive) << false << QStringList{"102", "201", "101"};
        QTest::newRow("present, descending") << int(bcPresent) << true << QStringList{"101", "201", "102"};
        // 102 and 201 both have two late arrivals: the code decides, either way.
        QTest::newRow("late") << int(bcLate) << false << QStringList{"102", "201", "101"};
        // Descending puts 101's six late days first, and the tie between 102 and 201 still goes by
        // ascending code.
        QTest::newRow("late, descending") << int(bcLate) << true << QStringList{"101", "102", "201"};
        // By minutes, not by the text "0:40" / "10:50".
        QTest::newRow("total lateness") << int(bcLateMinutes) << false << QStringList{"201", "102", "101"};
        // 102 and 201 both have 0, so the code orders them.
        QTest::newRow("no clock-out, descending") << int(bcNoClockOut) << true << QStringList{"101", "102", "201"};
        QTest::newRow("absent") << int(bcAbsent) << false << QStringList{"102", "201", "101"};
        // The order is 46,4%, then 21,4%, then 14,3%.
        QTest::newRow("share, descending") << int(bcShare) << true << QStringList{"101", "201", "102"};
    }
    void sort()
    {
        QFETCH(int, column);
        QFETCH(bool, descending);
        QFETCH(QStringList, order);
        // 102 then has 2:50 against 101's 10:50: as texts they would sort the other way.
        TestEnv::exec(cnUSER, "UPDATE ABSENKARYAWAN SET TELAT = '02:45' WHERE NIP = '1020001'");
        BranchRecap r = readBranches(dec(20), true, dec(8));
        sortBranches(r.rows, column, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
        QCOMPARE(codes(r.rows), order);
        // branchTable keeps the order sortBranches left in the rows.
        QCOMPARE(branchTable(r).rows.first().first(), order.first());
    }

    void branchWithoutRowsInTblcabang()
    {
        // Attendance of a branch TBLCABANG does not know is not listed; a branch without any is, with zeros.
        TestEnv::exec(cnUSER, "INSERT INTO TBLCABANG (kodecab, keterangan, interval) VALUES ('301', 'CABANG BARU', 0)");
        // ZAKI's attendance belongs to no branch in TBLCABANG, so it forms no row of its own.
        RecapFixture::row("3010001", "ZAKI", 3, "07:50:00", "17:00:00", "IN/OUT", "", "999", "999");
        const Table t = branchTable(readBranches(dec(20), true, dec(8)));
        // The branch is deleted before any check, because a failed QCOMPARE leaves the function
        // and would skip the cleanup.
        TestEnv::exec(cnUSER, "DELETE FROM TBLCABANG WHERE kodecab = '301'");
        QCOMPARE(t.rows.size(), 4);
        // With no staff nothing is due, so the share shows "-". The row is not marked, unlike a
        // branch whose staff all stayed away.
        QCOMPARE(t.rows.last(), (QStringList{"301", "CABANG BARU", "0", "0", "0", "0:00", "0", "0", "-"}));
        QCOMPARE(t.marked.last(), false);
    }

    void demoHasSeveralBranches()
    {
        // A fresh demo folder: three branches with attendance of their own last month.
        QTemporaryDir dir;
        prepareDemoFolder(dir.filePath("demo"));
        env->openBranch();
        // November 2026 is read from the demo folder while it is open.
        const BranchRecap r = readBranches(QDate(2026, 11, 1), true, dec(8));
        // The installation is restored before any check, so a failed check cannot leave the shared
        // env on the temporary folder.
        applyInstallation(env->installFile());
        env->openBranch();
        QCOMPARE(codes(r.rows), (QStringList{"101", "102", "201"}));
        for (const BranchRow& b : r.rows) {
            // The pointer difference gives b's index, which picks the matching table row; value()
            // yields an empty list out of range. The row is used only for the failure message.
            const QString shown = branchTable(r).rows.value(int(&b - r.rows.data())).join(u' ');
            QVERIFY2(b.active >= 3 && b.present > 0 && b.late > 0 && b.noClockOut > 0, qPrintable(shown));
            // Every branch's staff were entered a year back: all were due last month.
            QVERIFY2(b.absent > 0 && b.sharePresent() > 0.5, qPrintable(shown));
        }
    }
};

QTEST_MAIN(tst_recapbranches)
#include "tst_recapbranches.moc"
