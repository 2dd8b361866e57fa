/*
 * Checks the rules insDATA applies to a touch by running it against a demo branch's databases and
 * reading back what it left: the day's ABSENKARYAWAN row, GENERATE day keys and DAFTARAO collector
 * codes. Each test opens its own TestEnv and branch, fixes the server moment with ServerClock::pin
 * or passes the touch's own moment, then calls insDATA one or more times. The global connections
 * cnUSER and cnAR, and gINTERVAL, are shared state, so a test sets them before touching.
 * setBeforeInsert lets a test slip another station's insert in just before this one's, and the
 * tests clear it again.
 */
#include "attendance/attendancerules.h"
#include "data/apperror.h"
#include "data/serverclock.h"
#include "data/sql.h"
#include "data/utility.h"
#include "shell/globals.h"
#include "support/testdb.h"

#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QtTest>
#include <algorithm>

namespace {
// A moment on a December 2026 day; the time text must carry seconds, because the format is
// HH:mm:ss. For example, at(14, "07:50:00") is Monday 2026-12-14 07:50:00.
QDateTime at(int day, const QString& time)
{
    return QDateTime(QDate(2026, 12, day), QTime::fromString(time, QStringLiteral("HH:mm:ss")));
}

// A plain branch employee with no user id, so the tests that use it expect no GENERATE key, only
// the attendance row and any collector codes set on it.
EmployeeRow staff(const QString& nip = QStringLiteral("1010003"), const QString& name = QStringLiteral("AGUS PRATAMA"))
{
    EmployeeRow e;
    e.nip = nip;
    e.nama = name;
    e.dept = QStringLiteral("MKT");
    e.cabang = QStringLiteral("101");
    return e;
}

// A finance employee with two user ids. The financeKeysHereAndInSecondBranch test expects the key
// for userid in this branch and the key for userid2 in branch 102's database, the branch named by
// aotagih3.
EmployeeRow budi()
{
    EmployeeRow e;
    e.nip = QStringLiteral("1010001");
    e.nama = QStringLiteral("BUDI SANTOSO");
    e.userid = QStringLiteral("BUDI");
    e.userid2 = QStringLiteral("BUDI102");
    e.dept = QStringLiteral("FIN");
    e.aotagih3 = QStringLiteral("102");
    e.cabang = QStringLiteral("101");
    return e;
}

// The day's row of one employee: JAM, JAM_IN, JAM_OUT, KETERANGAN, TELAT, CABANG, ABSENDI.
QStringList dayRow(const QString& nip, const QString& day)
{
    // Reads through cnUSER, so TestEnv and openBranch must already have run.
    QSqlQuery q(cnUSER.db());
    q.prepare(QStringLiteral("SELECT JAM, JAM_IN, JAM_OUT, KETERANGAN, TELAT, CABANG, ABSENDI FROM ABSENKARYAWAN "
                             "WHERE NIP = ? AND TANGGAL = ?"));
    q.addBindValue(nip);
    q.addBindValue(day);
    // No row gives an empty list, so the mid() and value() calls that follow yield empty results
    // and the comparison fails instead of crashing.
    if (!q.exec() || !q.next())
        return {};
    QStringList out;
    for (int i = 0; i < 7; ++i)
        out << q.value(i).toString();
    return out;
}

// A date-time column as its text form, whether the engine hands back text or a date-time.
QString stamp(const QVariant& v)
{
    // One text form for every engine lets the expected stamps be compared as plain strings.
    return toDateTimeValue(v).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// A NULL count reads as 0 through QVariant::toInt.
int rows(const Connection& cn, const QString& sql, const QVariantList& values = {})
{
    return TestEnv::scalar(cn, sql, values).toInt();
}
} // namespace

// QtTest runs the private slots in the order they are declared, and feeds each xxx_data table to
// its slot row by row.
class tst_attendancerules : public QObject {
    Q_OBJECT
private slots:
    void firstTouch_data();
    void firstTouch();
    void sequences_data();
    void sequences();
    void crossBranchRow();
    void nameWithApostrophe();
    void keyShape();
    void financeKeysHereAndInSecondBranch();
    void financeKeyAtAnotherBranch();
    void secondTouchRenewsKeyOnly();
    void noKeyWithoutUserOrUnknownUser();
    void collectorCodesRegisteredOnce();
    void failingStatementKeepsEarlierOnes();
    void otherStationInsertsFirst_data();
    void otherStationInsertsFirst();
    void arrivalOutOfTimeOrder_data();
    void arrivalOutOfTimeOrder();
    void everyArrivalOrderLeavesOneDay();
};

// The expected cells show the rules. Before the weekday boundary of 16:00, or the weekend boundary
// of 14:00, the first touch is an IN with JAM set. From the boundary on, it is an OUT with JAM
// 00:00:00 and the time in JAM_OUT. TELAT counts from 08:00: 15:59:59 gives 07:59, and 16:00:00
// gives 08:00.
void tst_attendancerules::firstTouch_data()
{
    QTest::addColumn<QDateTime>("server");
    QTest::addColumn<int>("interval");
    QTest::addColumn<QString>("day");
    QTest::addColumn<QStringList>("expected"); // JAM, JAM_IN, JAM_OUT, KETERANGAN, TELAT

    // 14 Dec 2026 is a Monday, 19 a Saturday, 20 a Sunday.
    QTest::newRow("weekday 15:59:59 in") << at(14, "15:59:59") << 0 << "2026-12-14"
                                         << QStringList{"15:59:59", "", "", "IN", "07:59"};
    QTest::newRow("weekday 16:00:00 out")
        << at(14, "16:00:00") << 0 << "2026-12-14" << QStringList{"00:00:00", "", "16:00:00", "OUT", "08:00"};
    QTest::newRow("saturday 13:59:59 in")
        << at(19, "13:59:59") << 0 << "2026-12-19" << QStringList{"13:59:59", "", "", "IN", "05:59"};
    QTest::newRow("saturday 14:00:00 out")
        << at(19, "14:00:00") << 0 << "2026-12-19" << QStringList{"00:00:00", "", "14:00:00", "OUT", "06:00"};
    QTest::newRow("sunday 13:59:59 in") << at(20, "13:59:59") << 0 << "2026-12-20"
                                        << QStringList{"13:59:59", "", "", "IN", "05:59"};
    QTest::newRow("sunday 14:00:00 out") << at(20, "14:00:00") << 0 << "2026-12-20"
                                         << QStringList{"00:00:00", "", "14:00:00", "OUT", "06:00"};
    // Local Monday 00:30 is server Sunday 23:30: Sunday's date.
    QTest::newRow("interval 1 across midnight")
        << at(20, "23:30:00") << 1 << "2026-12-20" << QStringList{"00:30:00", "", "", "IN", ""};
    // Server Saturday 13:30 is local 14:30: the weekend boundary is local.
    QTest::newRow("interval 1 weekend out")
        << at(19, "13:30:00") << 1 << "2026-12-19" << QStringList{"00:00:00", "", "14:30:00", "OUT", "06:30"};
    // The on-time window closes at 08:01:59. At 08:02:00 TELAT becomes 00:02, two minutes after
    // 08:00.
    QTest::newRow("08:01 on time") << at(14, "08:01:59") << 0 << "2026-12-14"
                                   << QStringList{"08:01:59", "", "", "IN", ""};
    QTest::newRow("08:02 late") << at(14, "08:02:00") << 0 << "2026-12-14"
                                << QStringList{"08:02:00", "", "", "IN", "00:02"};
    QTest::newRow("16:30 first touch") << at(14, "16:30:00") << 0 << "2026-12-14"
                                       << QStringList{"00:00:00", "", "16:30:00", "OUT", "08:30"};
}

// gINTERVAL is a global that outlives each row, so every row sets it again, including rows where
// it is 0.
void tst_attendancerules::firstTouch()
{
    QFETCH(QDateTime, server);
    QFETCH(int, interval);
    QFETCH(QString, day);
    QFETCH(QStringList, expected);
    TestEnv env(TestEnv::Demo, server);
    env.openBranch();
    gINTERVAL = qint16(interval);
    insDATA(staff());
    // mid(0, 5) keeps JAM to TELAT and drops CABANG and ABSENDI.
    QCOMPARE(dayRow(QStringLiteral("1010003"), day).mid(0, 5), expected);
    // On time is the empty text, as the table keeps it, never NULL.
    QCOMPARE(rows(cnUSER, QStringLiteral("SELECT COUNT(*) FROM ABSENKARYAWAN WHERE TELAT IS NULL")), 0);
}

// Each row lists one day's touches in time order, with the row they leave. For "out, out", TELAT
// stays 09:00, the lateness of the first out at 17:00, while JAM_OUT moves to 18:00. For "in, out,
// in", the 16:20 touch replaces JAM_OUT, and JAM_IN stays empty. For "in, in", the repeat goes to
// JAM_IN.
void tst_attendancerules::sequences_data()
{
    QTest::addColumn<QStringList>("touches");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("in, in, out") << QStringList{"07:50:00", "12:00:00", "17:00:00"}
                                 << QStringList{"07:50:00", "12:00:00", "17:00:00", "IN/OUT", ""};
    QTest::newRow("out, out") << QStringList{"17:00:00", "18:00:00"}
                              << QStringList{"00:00:00", "", "18:00:00", "OUT", "09:00"};
    QTest::newRow("in, out, in") << QStringList{"08:30:00", "16:10:00", "16:20:00"}
                                 << QStringList{"08:30:00", "", "16:20:00", "IN/OUT", "00:30"};
    QTest::newRow("in, in") << QStringList{"07:00:00", "09:00:00"} << QStringList{"07:00:00", "09:00:00", "", "IN", ""};
}

void tst_attendancerules::sequences()
{
    QFETCH(QStringList, touches);
    QFETCH(QStringList, expected);
    TestEnv env;
    env.openBranch();
    for (const QString& t : touches) {
        // The clock is pinned before each touch, because insDATA without a moment takes the server
        // time for that touch.
        ServerClock::pin(at(14, t));
        insDATA(staff());
    }
    QCOMPARE(dayRow(QStringLiteral("1010003"), QStringLiteral("2026-12-14")).mid(0, 5), expected);
    // However many touches there are, the day holds one row.
    QCOMPARE(rows(cnUSER, QStringLiteral("SELECT COUNT(*) FROM ABSENKARYAWAN")), 1);
}

void tst_attendancerules::crossBranchRow()
{
    TestEnv env;
    env.openBranch();
    // A cross-branch employee, with karyawan2 set and home branch 201, recorded at branch 101's
    // station.
    EmployeeRow e = staff(QStringLiteral("9000002"), QStringLiteral("LINA AGUSTINA"));
    e.cabang = QStringLiteral("201");
    e.karyawan2 = true;
    insDATA(e);
    EmployeeRow own = staff();
    own.cabang = QStringLiteral("999"); // a branch-list row always records this branch
    insDATA(own);
    // mid(5) is CABANG then ABSENDI. The cross-branch row keeps the employee's branch in CABANG,
    // and both rows record this branch in ABSENDI.
    QCOMPARE(dayRow(QStringLiteral("9000002"), QStringLiteral("2026-12-14")).mid(5), (QStringList{"201", "101"}));
    QCOMPARE(dayRow(QStringLiteral("1010003"), QStringLiteral("2026-12-14")).mid(5), (QStringList{"101", "101"}));
}

void tst_attendancerules::nameWithApostrophe()
{
    TestEnv env;
    env.openBranch();
    // Apostrophes in both the name and the collector code must reach both databases unchanged.
    EmployeeRow e = staff(QStringLiteral("1010099"), QStringLiteral("JO'KO O'NEIL"));
    e.aotagih1 = QStringLiteral("K'01");
    insDATA(e);
    QCOMPARE(TestEnv::scalar(cnUSER, QStringLiteral("SELECT NAMAKARYAWAN FROM ABSENKARYAWAN WHERE NIP = ?"), {e.nip})
                 .toString(),
             e.nama);
    QCOMPARE(TestEnv::scalar(cnAR, QStringLiteral("SELECT keterangan FROM DAFTARAO WHERE kodeao = ?"), {e.aotagih1})
                 .toString(),
             e.nama);
}

void tst_attendancerules::keyShape()
{
    const QRegularExpression shape(QStringLiteral("^[a-z]{2}[0-9]{3}[A-Z]{5}$"));
    QSet<QString> seen;
    QSet<QChar> lower;
    // 500 keys drawn in a tight loop: each must match the pattern of two lowercase letters, three
    // digits and five uppercase letters.
    for (int i = 0; i < 500; ++i) {
        const QString k = generateKEY();
        QVERIFY2(shape.match(k).hasMatch(), qPrintable(k));
        seen.insert(k);
        lower.insert(k[0]);
    }
    // Keys drawn in the same instant differ and cover the alphabet.
    QCOMPARE(seen.size(), 500);
    QCOMPARE(lower.size(), 26);
}

void tst_attendancerules::financeKeysHereAndInSecondBranch()
{
    TestEnv env(TestEnv::Demo, at(14, "07:58:31"));
    env.openBranch();
    insDATA(budi());
    QSqlQuery q = QSqlQuery(cnAR.db());
    // The equality column checks that the key row took the user's password from TBLUSER without
    // exposing the value.
    QVERIFY(q.exec(QStringLiteral("SELECT g.userid, g.password = u.password, g.mykey, g.nmkomputer, g.status, g.tgl_in "
                                  "FROM GENERATE g JOIN TBLUSER u ON u.namauser = g.userid")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("BUDI"));
    QVERIFY(q.value(1).toBool());
    QVERIFY(QRegularExpression(QStringLiteral("^[a-z]{2}[0-9]{3}[A-Z]{5}$")).match(q.value(2).toString()).hasMatch());
    // nmkomputer holds the touch moment as dd-MM-yyyy HH:mm:ss text, while tgl_in holds it as a
    // date-time.
    QCOMPARE(q.value(3).toString(), QStringLiteral("14-12-2026 07:58:31"));
    QCOMPARE(q.value(4).toString(), QStringLiteral("IN"));
    QCOMPARE(stamp(q.value(5)), QStringLiteral("2026-12-14 07:58:31"));
    QVERIFY(!q.next());
    // finish() releases the result set before other connections are opened.
    q.finish();
    // The second user id's key lands in branch 102's database, which is closed again.
    QVERIFY(!cnOTHER.isOpen());
    // A separate connection opens 102_AR, because cnOTHER is expected to be closed by now.
    Connection other(QStringLiteral("check-102"));
    TestEnv::openDatabase(other, QStringLiteral("102_AR"));
    QCOMPARE(rows(other, QStringLiteral("SELECT COUNT(*) FROM GENERATE")), 1);
    QCOMPARE(TestEnv::scalar(other, QStringLiteral("SELECT userid FROM GENERATE")).toString(),
             QStringLiteral("BUDI102"));
    other.close();
}

void tst_attendancerules::financeKeyAtAnotherBranch()
{
    TestEnv env;
    env.openBranch();
    EmployeeRow e = budi();
    // The employee belongs to branch 102 but touches here. The expected rows put one key in this
    // branch's GENERATE, under userid2, and none in 102_AR.
    e.cabang = QStringLiteral("102");
    e.karyawan2 = true;
    insDATA(e);
    QCOMPARE(rows(cnAR, QStringLiteral("SELECT COUNT(*) FROM GENERATE")), 1);
    QCOMPARE(TestEnv::scalar(cnAR, QStringLiteral("SELECT userid FROM GENERATE")).toString(),
             QStringLiteral("BUDI102"));
    Connection other(QStringLiteral("check-102"));
    TestEnv::openDatabase(other, QStringLiteral("102_AR"));
    QCOMPARE(rows(other, QStringLiteral("SELECT COUNT(*) FROM GENERATE")), 0);
    other.close();
}

void tst_attendancerules::secondTouchRenewsKeyOnly()
{
    TestEnv env(TestEnv::Demo, at(14, "07:50:00"));
    env.openBranch();
    EmployeeRow e = budi();
    e.userid2.clear();
    insDATA(e);
    // Marks the first key as stale so the second touch shows which columns it rewrites.
    TestEnv::exec(cnAR, QStringLiteral("UPDATE GENERATE SET status = 'OUT', password = 'old'"));
    const QString firstKey = TestEnv::scalar(cnAR, QStringLiteral("SELECT mykey FROM GENERATE")).toString();
    ServerClock::pin(at(14, "17:05:00"));
    insDATA(e);
    QSqlQuery q(cnAR.db());
    QVERIFY(q.exec(QStringLiteral("SELECT g.mykey, g.nmkomputer, g.status, g.tgl_in, g.password = u.password "
                                  "FROM GENERATE g JOIN TBLUSER u ON u.namauser = g.userid")));
    QVERIFY(q.next());
    // The second touch draws a new mykey, sets nmkomputer to 17:05 and restores the TBLUSER
    // password. It leaves the status written by the test ('OUT') and the first tgl_in (07:50) as
    // they were.
    QVERIFY(q.value(0).toString() != firstKey);
    QCOMPARE(q.value(1).toString(), QStringLiteral("14-12-2026 17:05:00"));
    QCOMPARE(q.value(2).toString(), QStringLiteral("OUT"));
    QCOMPARE(stamp(q.value(3)), QStringLiteral("2026-12-14 07:50:00"));
    QVERIFY(q.value(4).toBool());
    QVERIFY(!q.next());
}

void tst_attendancerules::noKeyWithoutUserOrUnknownUser()
{
    TestEnv env;
    env.openBranch();
    EmployeeRow noUser = budi();
    // A user id of blanks counts as none, so no key is written for it.
    noUser.userid = QStringLiteral("   ");
    insDATA(noUser);
    EmployeeRow unknown = budi();
    unknown.nip = QStringLiteral("1010098");
    // A user id missing from TBLUSER gets no key either, yet both attendance rows are still
    // written, giving the count of 2 below.
    unknown.userid = QStringLiteral("NOBODY");
    unknown.userid2.clear();
    unknown.aotagih1 = QStringLiteral("K0009"); // finance staff register no collector codes
    insDATA(unknown);
    QCOMPARE(rows(cnAR, QStringLiteral("SELECT COUNT(*) FROM GENERATE")), 0);
    QCOMPARE(rows(cnAR, QStringLiteral("SELECT COUNT(*) FROM DAFTARAO")), 0);
    QCOMPARE(rows(cnUSER, QStringLiteral("SELECT COUNT(*) FROM ABSENKARYAWAN")), 2);
}

void tst_attendancerules::collectorCodesRegisteredOnce()
{
    TestEnv env;
    env.openBranch();
    // A code already registered, with its own name and date, so the test can check it is left
    // alone.
    TestEnv::exec(cnAR, QStringLiteral("INSERT INTO DAFTARAO (kodeao, keterangan, tgl_in) VALUES ('K0002', 'LAMA', "
                                       "'2020-01-01 00:00:00')"));
    EmployeeRow e = staff();
    e.aotagih1 = QStringLiteral("K0001");
    e.aotagih2 = QStringLiteral("K0002");
    insDATA(e);
    ServerClock::pin(at(14, "17:00:00"));
    insDATA(e);
    QSqlQuery q(cnAR.db());
    QVERIFY(q.exec(QStringLiteral("SELECT kodeao, keterangan, tgl_in FROM DAFTARAO ORDER BY kodeao")));
    QStringList got;
    while (q.next())
        got << q.value(0).toString() + u'|' + q.value(1).toString() + u'|' + stamp(q.value(2));
    // K0001 takes the employee's name and the first touch's time, 08:00 on the default clock. The
    // 17:00 touch changes neither code.
    QCOMPARE(got, (QStringList{"K0001|AGUS PRATAMA|2026-12-14 08:00:00", "K0002|LAMA|2020-01-01 00:00:00"}));
}

void tst_attendancerules::failingStatementKeepsEarlierOnes()
{
    TestEnv env;
    env.openBranch();
    // With GENERATE gone, the key statement fails.
    TestEnv::exec(cnAR, QStringLiteral("DROP TABLE GENERATE"));
    QVERIFY_THROWS_EXCEPTION(AppError, insDATA(budi()));
    // The attendance row written before the failure stays, so the two writes are not undone
    // together.
    QCOMPARE(dayRow(QStringLiteral("1010001"), QStringLiteral("2026-12-14")).value(3), QStringLiteral("IN"));
}

void tst_attendancerules::otherStationInsertsFirst_data()
{
    QTest::addColumn<QString>("table");
    QTest::newRow("attendance row") << "ABSENKARYAWAN";
    QTest::newRow("day key") << "GENERATE";
    QTest::newRow("collector code") << "DAFTARAO";
}

// A second station records the same employee at the same moment: its insert
// lands between this station's check and its insert. This touch becomes the
// update, and both touches are kept.
void tst_attendancerules::otherStationInsertsFirst()
{
    QFETCH(QString, table);
    TestEnv env(TestEnv::Demo, at(14, "07:50:30"));
    env.openBranch();
    Connection userTwo(QStringLiteral("station2-user"));
    Connection arTwo(QStringLiteral("station2-ar"));
    TestEnv::openDatabase(userTwo, cnUSER.database());
    TestEnv::openDatabase(arTwo, cnAR.database());

    EmployeeRow e = budi();
    e.userid2.clear();
    // A finance employee registers no collector codes, so the DAFTARAO case uses a plain employee
    // with K0001.
    if (table == "DAFTARAO") {
        e = staff();
        e.aotagih1 = QStringLiteral("K0001");
    }
    int hits = 0;
    // The hook is called with each table name just before insDATA inserts into it. It fires only
    // for the table under test and inserts the same key from the second station's connections.
    setBeforeInsert([&](const QString& t) {
        if (t != table)
            return;
        ++hits;
        if (t == "ABSENKARYAWAN")
            execSQL(userTwo,
                    QStringLiteral("INSERT INTO ABSENKARYAWAN (CABANG, NIP, NAMAKARYAWAN, TANGGAL, JAM, "
                                   "KETERANGAN, TELAT, ABSENDI) VALUES ('101', ?, ?, '2026-12-14', "
                                   "'07:50:29', 'IN', '', '101')"),
                    {e.nip, e.nama});
        else if (t == "GENERATE")
            execSQL(arTwo,
                    QStringLiteral("INSERT INTO GENERATE (userid, password, mykey, nmkomputer, status, tgl_in) "
                                   "VALUES (?, 'x', 'aa000AAAAA', '14-12-2026 07:50:29', 'IN', "
                                   "'2026-12-14 07:50:29')"),
                    {e.userid});
        else
            execSQL(arTwo, QStringLiteral("INSERT INTO DAFTARAO (kodeao, keterangan, tgl_in) "
                                          "VALUES ('K0001', 'STASIUN 2', '2026-12-14 07:50:29')"));
    });
    // QFAIL returns from the test, so the hook is cleared first. Otherwise it would stay installed
    // for the tests that follow.
    try {
        insDATA(e);
    } catch (const AppError& err) {
        setBeforeInsert({});
        QFAIL(qPrintable(QStringLiteral("the touch was lost: ") + err.description()));
    }
    setBeforeInsert({});
    // One call means the touch that found its row taken went on as an update and did not insert
    // again.
    QCOMPARE(hits, 1);
    QCOMPARE(rows(cnUSER, QStringLiteral("SELECT COUNT(*) FROM ABSENKARYAWAN WHERE NIP = ?"), {e.nip}), 1);
    const QStringList day = dayRow(e.nip, QStringLiteral("2026-12-14"));
    if (table == "ABSENKARYAWAN") {
        // The other station's clock-in stays the first; this one is the repeat.
        QCOMPARE(day.mid(0, 4), (QStringList{"07:50:29", "07:50:30", "", "IN"}));
    } else if (table == "GENERATE") {
        // For GENERATE, this touch renews mykey, nmkomputer and the password over the other
        // station's row, while that row's tgl_in of 07:50:29 stays.
        QCOMPARE(day.mid(0, 4), (QStringList{"07:50:30", "", "", "IN"}));
        QSqlQuery q(cnAR.db());
        QVERIFY(q.exec(QStringLiteral("SELECT g.mykey, g.nmkomputer, g.password = u.password, g.tgl_in "
                                      "FROM GENERATE g JOIN TBLUSER u ON u.namauser = g.userid")));
        QVERIFY(q.next());
        QVERIFY(q.value(0).toString() != QStringLiteral("aa000AAAAA"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("14-12-2026 07:50:30"));
        QVERIFY(q.value(2).toBool());
        QCOMPARE(stamp(q.value(3)), QStringLiteral("2026-12-14 07:50:29"));
        QVERIFY(!q.next());
    } else {
        // For DAFTARAO, the other station's name is kept, and there is still one row.
        QCOMPARE(day.mid(0, 4), (QStringList{"07:50:30", "", "", "IN"}));
        QCOMPARE(rows(cnAR, QStringLiteral("SELECT COUNT(*) FROM DAFTARAO WHERE kodeao = ?"), {e.aotagih1}), 1);
        QCOMPARE(TestEnv::scalar(cnAR, QStringLiteral("SELECT keterangan FROM DAFTARAO WHERE kodeao = ?"), {e.aotagih1})
                     .toString(),
                 QStringLiteral("STASIUN 2"));
    }
    userTwo.close();
    arTwo.close();
}

void tst_attendancerules::arrivalOutOfTimeOrder_data()
{
    // Arrival order is how insDATA is called. Each touch carries its own moment, and the moment,
    // not the call order, decides the row.
    QTest::addColumn<QStringList>("arrivals"); // the touches' own moments, in the order they reach the server
    QTest::addColumn<QStringList>("expected"); // JAM, JAM_IN, JAM_OUT, KETERANGAN, TELAT
    QTest::addColumn<QString>("key");          // GENERATE.nmkomputer
    QTest::newRow("in time order") << QStringList{"07:50:00", "12:00:00", "17:00:00"}
                                   << QStringList{"07:50:00", "12:00:00", "17:00:00", "IN/OUT", ""}
                                   << "14-12-2026 17:00:00";
    // 12:00 arrives first, then 07:50. The day still reads JAM 07:50 and JAM_IN 12:00. nmkomputer
    // keeps the latest moment, 12:00, not the last arrival.
    QTest::newRow("kept clock-in after a later one")
        << QStringList{"12:00:00", "07:50:00"} << QStringList{"07:50:00", "12:00:00", "", "IN", ""}
        << "14-12-2026 12:00:00";
    QTest::newRow("clock-ins in reverse") << QStringList{"12:00:00", "09:00:00", "07:50:00"}
                                          << QStringList{"07:50:00", "12:00:00", "", "IN", ""} << "14-12-2026 12:00:00";
    QTest::newRow("kept first clock-in after a repeat and the clock-out")
        << QStringList{"09:00:00", "17:00:00", "07:50:00"}
        << QStringList{"07:50:00", "09:00:00", "17:00:00", "IN/OUT", ""} << "14-12-2026 17:00:00";
    QTest::newRow("kept clock-out after a later one")
        << QStringList{"07:50:00", "17:30:00", "17:00:00"} << QStringList{"07:50:00", "", "17:30:00", "IN/OUT", ""}
        << "14-12-2026 17:30:00";
    QTest::newRow("kept clock-in after the clock-out")
        << QStringList{"17:00:00", "07:50:00"} << QStringList{"07:50:00", "", "17:00:00", "IN/OUT", ""}
        << "14-12-2026 17:00:00";
    // A late clock-in arriving after the clock-out sets TELAT from itself: 08:30 gives 00:30.
    QTest::newRow("kept late clock-in after the clock-out")
        << QStringList{"16:30:00", "08:30:00"} << QStringList{"08:30:00", "", "16:30:00", "IN/OUT", "00:30"}
        << "14-12-2026 16:30:00";
    // Both touches are outs. JAM_OUT keeps the later 17:00, and TELAT comes from the earlier
    // 16:30, 08:30 after 08:00, as it would if they had arrived in order.
    QTest::newRow("kept earlier clock-out, no clock-in")
        << QStringList{"17:00:00", "16:30:00"} << QStringList{"00:00:00", "", "17:00:00", "OUT", "08:30"}
        << "14-12-2026 17:00:00";
    QTest::newRow("two touches in one second")
        << QStringList{"07:50:00", "07:50:00"} << QStringList{"07:50:00", "07:50:00", "", "IN", ""}
        << "14-12-2026 07:50:00";
}

// Touches kept offline on one station reach the server after later ones
// from another: the day comes out as if they had arrived in time order.
void tst_attendancerules::arrivalOutOfTimeOrder()
{
    QFETCH(QStringList, arrivals);
    QFETCH(QStringList, expected);
    QFETCH(QString, key);
    TestEnv env;
    env.openBranch();
    EmployeeRow e = budi();
    e.userid2.clear();
    for (const QString& t : arrivals)
        insDATA(e, at(14, t));
    QCOMPARE(dayRow(e.nip, QStringLiteral("2026-12-14")).mid(0, 5), expected);
    QCOMPARE(rows(cnUSER, QStringLiteral("SELECT COUNT(*) FROM ABSENKARYAWAN")), 1);
    QCOMPARE(TestEnv::scalar(cnAR, QStringLiteral("SELECT nmkomputer FROM GENERATE WHERE userid = 'BUDI'")).toString(),
             key);
    QCOMPARE(rows(cnAR, QStringLiteral("SELECT COUNT(*) FROM GENERATE")), 1);
}

// Every order in which one day's five touches can arrive, a day each: one
// and the same row.
void tst_attendancerules::everyArrivalOrderLeavesOneDay()
{
    TestEnv env;
    env.openBranch();
    const QStringList touches{"07:55:10", "08:20:00", "12:00:00", "16:30:00", "17:45:00"};
    // next_permutation visits every order only when it starts from the sorted one. It returns
    // false after the last, which ends the loop after 5! = 120 days.
    QList<int> order{0, 1, 2, 3, 4};
    // 5 January 2026 is a Monday, so the 120 days include weekends. The 14:00 weekend boundary
    // still leaves 12:00 an in and 16:30 an out, so every day gives the same row.
    const QDate first(2026, 1, 5);
    int day = 0;
    do {
        const QDate d = first.addDays(day++);
        for (int i : order)
            insDATA(staff(), QDateTime(d, QTime::fromString(touches.at(i), QStringLiteral("HH:mm:ss"))));
    } while (std::next_permutation(order.begin(), order.end()));
    QCOMPARE(day, 120);
    QSqlQuery q = runQuery(cnUSER, QStringLiteral("SELECT TANGGAL, JAM, JAM_IN, JAM_OUT, KETERANGAN, TELAT "
                                                  "FROM ABSENKARYAWAN ORDER BY TANGGAL"));
    int seen = 0;
    while (q.next()) {
        ++seen;
        QStringList got;
        // Columns 1 to 5 skip TANGGAL. The expected row has the earliest in as JAM, the latest in
        // as JAM_IN and the latest out as JAM_OUT. TELAT is empty because 07:55:10 is on time.
        for (int i = 1; i < 6; ++i)
            got << q.value(i).toString();
        QCOMPARE(got, (QStringList{"07:55:10", "12:00:00", "17:45:00", "IN/OUT", ""}));
    }
    // 120 rows means each day holds exactly one row, whatever the order.
    QCOMPARE(seen, 120);
}

// Builds the test program's main, which runs the class's slots.
QTEST_MAIN(tst_attendancerules)
#include "tst_attendancerules.moc"
