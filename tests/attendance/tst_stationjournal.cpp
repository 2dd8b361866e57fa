#include "attendance/formabsen.h"
#include "attendance/galleryrefresh.h"
#include "attendance/stationjournal.h"
#include "attendance/stationsync.h"
#include "data/apperror.h"
#include "data/sql.h"
#include "devices/simulatedreader.h"
#include "shell/globals.h"
#include "support/simulatedstation.h"
#include "support/testdb.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

// The station journal and its replay, without a window: touches recorded
// first on the station, applied to the server oldest first, exactly once.
namespace {
const QDateTime kStart(QDate(2026, 12, 14), QTime(6, 0));

// Every row a touch can leave, as text; the day key is drawn anew at each
// issue and left out.
QStringList dump(const Connection& cn, const QString& sql)
{
    QSqlQuery q = runQuery(cn, sql);
    QStringList out;
    while (q.next()) {
        QStringList row;
        for (int i = 0; i < q.record().count(); ++i)
            row << q.value(i).toString();
        out << row.join(u'|');
    }
    return out;
}

QStringList serverRows()
{
    QStringList rows =
        dump(cnUSER, QStringLiteral("SELECT CABANG, NIP, NAMAKARYAWAN, TANGGAL, JAM, JAM_IN, JAM_OUT, KETERANGAN, "
                                    "TELAT, ABSENDI FROM ABSENKARYAWAN ORDER BY NIP, TANGGAL"));
    rows << dump(cnAR, QStringLiteral("SELECT userid, password, nmkomputer, status, tgl_in FROM GENERATE "
                                      "ORDER BY userid"));
    rows << dump(cnAR, QStringLiteral("SELECT kodeao, keterangan, tgl_in FROM DAFTARAO ORDER BY kodeao"));
    Connection other(QStringLiteral("rows-102"));
    TestEnv::openDatabase(other, QStringLiteral("102_AR"));
    rows << dump(other, QStringLiteral("SELECT userid, password, nmkomputer, status, tgl_in FROM GENERATE "
                                       "ORDER BY userid"));
    other.close();
    return rows;
}

// The employees the station's gallery holds.
QList<EmployeeRow> employees()
{
    QList<EmployeeRow> out;
    const GalleryPtr g = refreshGallery(cnUSER, gKODECAB, nullptr);
    for (const GalleryRow& r : g->rows)
        out << r.employee;
    return out;
}

EmployeeRow employee(const QString& nip)
{
    for (const EmployeeRow& e : employees())
        if (e.nip == nip)
            return e;
    return {};
}

// One station's journal and the program's connections to replay into.
struct Journal {
    Connection other{QStringLiteral("replay-other")};
    std::unique_ptr<StationJournal> j;
    explicit Journal(const QString& file) { reopen(file); }
    ~Journal() { other.close(); }
    void reopen(const QString& file)
    {
        j.reset(); // closes its connection before the next one opens under the same name
        j = std::make_unique<StationJournal>(file, QStringLiteral("test-journal"));
    }
    AttendanceTarget target()
    {
        AttendanceTarget t = AttendanceTarget::program();
        t.other = &other;
        return t;
    }
    ReplayOutcome replay() { return replayJournal(*j, target()); }
};

// Statements to the server fail while armed: every one, or the n-th from now.
struct Outage {
    std::atomic<int> failAll{0};
    std::atomic<int> nth{0};
    std::atomic<int> injected{0};
    Outage()
    {
        setStatementFault([this](const Connection& cn) {
            if (cn.name().startsWith(QStringLiteral("test-journal")))
                return false;
            if (failAll.load() || (nth.load() > 0 && nth.fetch_sub(1) == 1)) {
                ++injected;
                return true;
            }
            return false;
        });
    }
    ~Outage() { setStatementFault({}); }
};

// Seeded touches: random employees, moments hours apart over some weeks.
struct Touch {
    EmployeeRow e;
    QDateTime moment;
};
QList<Touch> seededTouches(int n, quint32 seed)
{
    const QList<EmployeeRow> staff = employees();
    QRandomGenerator rng(seed);
    QList<Touch> out;
    QDateTime at = kStart;
    for (int i = 0; i < n; ++i) {
        at = at.addSecs(60 * rng.bounded(20, 240) + rng.bounded(60));
        out << Touch{staff.at(rng.bounded(int(staff.size()))), at};
    }
    return out;
}

// A finance employee's day: the first clock-in, a second press in the same
// second (a repeated clock-in) unless left out, a clock-out.
QList<Touch> daySameSecond(bool repeat = true)
{
    const EmployeeRow budi = employee(QStringLiteral("1010001"));
    QList<Touch> day{{budi, QDateTime(QDate(2026, 12, 14), QTime(7, 50, 0, 200))},
                     {budi, QDateTime(QDate(2026, 12, 14), QTime(7, 50, 0, 700))},
                     {budi, QDateTime(QDate(2026, 12, 14), QTime(17, 5, 0))}};
    if (!repeat)
        day.removeAt(1);
    return day;
}

// Counts the statements sent to the server; armed, fails the n-th from
// then, or (onJournalAfter) the journal's first statement once that many
// have gone to the server: its mark after the writes.
struct Cut {
    std::atomic<int> serverSeen{0};
    std::atomic<int> failServerAt{0};
    std::atomic<int> failJournalAfter{0};
    std::atomic<int> injected{0};
    Cut()
    {
        setStatementFault([this](const Connection& cn) {
            if (cn.name().startsWith(QStringLiteral("test-journal"))) {
                const int after = failJournalAfter.load();
                if (after > 0 && serverSeen.load() >= after) {
                    failJournalAfter = 0;
                    ++injected;
                    return true;
                }
                return false;
            }
            const int n = ++serverSeen;
            if (failServerAt.load() > 0 && n == failServerAt.load()) {
                failServerAt = 0;
                ++injected;
                return true;
            }
            return false;
        });
    }
    ~Cut() { setStatementFault({}); }
    void arm(int serverAt, int journalAfter)
    {
        serverSeen = 0;
        failServerAt = serverAt;
        failJournalAfter = journalAfter;
    }
};
} // namespace

class tst_stationjournal : public QObject {
    Q_OBJECT
private slots:
    void recordsWhatReplayNeeds();
    void outagesLeaveTheSameRows();
    void killedBetweenApplyAndMark();
    void refusedTouchDoesNotBlock();
    void damagedJournalMovedAside();
    void unwritableJournalRefusesTheTouch();
    void cutAtAnyPoint_data();
    void cutAtAnyPoint();
    void touchWhileOfflineTriesAtOnce();
    void windowGoesOnWhileTheJournalWrites();
    void prunedToTheKeptDays();
    void refusedClearedByTheAdministrator();
};

void tst_stationjournal::recordsWhatReplayNeeds()
{
    TestEnv env;
    env.openBranch();
    const QString file = StationJournal::defaultFile();
    QCOMPARE(QFileInfo(file).absolutePath(), QFileInfo(env.dataDir()).absoluteFilePath());
    StationJournal j(file, QStringLiteral("test-journal"));
    QCOMPARE(QFileInfo(file).permissions() &
                 (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
             QFile::Permissions());
    const EmployeeRow budi = employee(QStringLiteral("1010001"));
    const QDateTime at(QDate(2026, 12, 14), QTime(7, 50, 12, 345));
    const qint64 id = j.append(budi, at, 1, QStringLiteral("101"));
    QVERIFY(id > 0);
    const StationJournal::Entry e = j.entry(id);
    QCOMPARE(e.employee.nip, budi.nip);
    QCOMPARE(e.employee.userid2, budi.userid2);
    QCOMPARE(e.employee.karyawan2, budi.karyawan2);
    QCOMPARE(e.moment, at);
    QCOMPARE(e.interval, 1);
    QCOMPARE(e.branch, QStringLiteral("101"));
    QCOMPARE(e.state, StationJournal::Pending);
    j.markStarted(id);
    j.markFailed(id, QStringLiteral("gone"), false);
    QCOMPARE(j.entry(id).attempts, 1);
    QCOMPARE(j.entry(id).lastError, QStringLiteral("gone"));
    QCOMPARE(j.count(StationJournal::Pending), 1);
    QCOMPARE(TestEnv::scalar(j.connection(), QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
    QCOMPARE(TestEnv::scalar(j.connection(), QStringLiteral("PRAGMA synchronous")).toInt(), 2); // FULL
}

void tst_stationjournal::outagesLeaveTheSameRows()
{
    constexpr int kTouches = 1000;
    constexpr quint32 kSeed = 20261214;
    QStringList expected;
    {
        TestEnv env;
        env.openBranch();
        Journal j(StationJournal::defaultFile());
        for (const Touch& t : seededTouches(kTouches, kSeed)) {
            j.j->append(t.e, t.moment, gINTERVAL, gKODECAB);
            QCOMPARE(j.replay().applied, 1);
        }
        expected = serverRows();
    }
    TestEnv env;
    env.openBranch();
    Journal j(StationJournal::defaultFile());
    Outage outage;
    QRandomGenerator rng(kSeed + 1);
    int downFor = 0, interrupted = 0, n = 0;
    for (const Touch& t : seededTouches(kTouches, kSeed)) {
        if (downFor > 0 && --downFor == 0)
            outage.failAll = 0;
        const int roll = rng.bounded(100);
        if (roll < 3) { // the server away for a few touches
            outage.failAll = 1;
            downFor = rng.bounded(1, 30);
        } else if (roll < 15) { // lost in the middle of a touch or of a replay
            outage.nth = rng.bounded(1, 12);
        }
        if (++n > kTouches - 20) { // the last ones wait for the server's return
            outage.failAll = 1;
            downFor = kTouches;
        }
        j.j->append(t.e, t.moment, gINTERVAL, gKODECAB);
        if (j.replay().interrupted)
            ++interrupted;
    }
    outage.failAll = 0;
    outage.nth = 0;
    QVERIFY(interrupted > 50);
    QVERIFY(outage.injected > 50);
    QVERIFY(j.j->count(StationJournal::Pending) > 0);
    const ReplayOutcome last = j.replay();
    QVERIFY(!last.interrupted);
    QCOMPARE(j.j->count(StationJournal::Pending), 0);
    QCOMPARE(j.j->count(StationJournal::Refused), 0);
    QCOMPARE(j.j->count(StationJournal::Applied), kTouches);
    const QStringList rows = serverRows();
    QCOMPARE(rows.size(), expected.size());
    for (int i = 0; i < rows.size(); ++i)
        QCOMPARE(rows.at(i), expected.at(i));
}

void tst_stationjournal::killedBetweenApplyAndMark()
{
    // A finance employee with keys in two branches: clock-in creating the day's row, then clock-out.
    auto touches = [] {
        const EmployeeRow budi = employee(QStringLiteral("1010001"));
        return QList<Touch>{{budi, QDateTime(QDate(2026, 12, 14), QTime(7, 50))},
                            {budi, QDateTime(QDate(2026, 12, 14), QTime(17, 5))}};
    };
    QStringList expected;
    {
        TestEnv env;
        env.openBranch();
        Journal j(StationJournal::defaultFile());
        for (const Touch& t : touches())
            j.j->append(t.e, t.moment, gINTERVAL, gKODECAB);
        j.replay();
        expected = serverRows();
    }
    TestEnv env;
    env.openBranch();
    const QList<Touch> t = touches();
    Journal j(StationJournal::defaultFile());
    j.j->append(t[0].e, t[0].moment, gINTERVAL, gKODECAB);
    // Written to the server (the replay notes the insert first, as it does);
    // the program ends before the mark.
    j.j->markStarted(1);
    j.j->markInserting(1, true);
    insDATA(t[0].e, t[0].moment, j.target());
    j.reopen(StationJournal::defaultFile());
    QCOMPARE(j.j->count(StationJournal::Pending), 1);
    j.j->append(t[1].e, t[1].moment, gINTERVAL, gKODECAB);
    const ReplayOutcome o = j.replay();
    QCOMPARE(o.applied, 2);
    QCOMPARE(serverRows(), expected);
    QVERIFY(expected.first().contains(QStringLiteral("|07:50:00||17:05:00|IN/OUT|")));
}

void tst_stationjournal::refusedTouchDoesNotBlock()
{
    TestEnv env;
    env.openBranch();
    Journal j(StationJournal::defaultFile());
    EmployeeRow nobody = employee(QStringLiteral("1010003"));
    nobody.nip = QString(); // a row the server's key refuses
    j.j->append(employee(QStringLiteral("1010001")), kStart.addSecs(3600), 0, gKODECAB);
    const qint64 refused = j.j->append(nobody, kStart.addSecs(3700), 0, gKODECAB);
    j.j->append(employee(QStringLiteral("9000001")), kStart.addSecs(3800), 0, gKODECAB);
    const ReplayOutcome o = j.replay();
    QCOMPARE(o.applied, 2);
    QCOMPARE(o.refused, 1);
    QVERIFY(!o.interrupted);
    const StationJournal::Entry e = j.j->entry(refused);
    QCOMPARE(e.state, StationJournal::Refused);
    QVERIFY(!e.lastError.isEmpty());
    QCOMPARE(j.j->count(StationJournal::Refused), 1);
    QCOMPARE(TestEnv::scalar(cnUSER, QStringLiteral("SELECT COUNT(*) FROM ABSENKARYAWAN")).toInt(), 2);
    // Kept, and not tried again.
    QCOMPARE(j.replay().refused, 0);
}

void tst_stationjournal::damagedJournalMovedAside()
{
    TestEnv env;
    env.openBranch();
    const QString file = StationJournal::defaultFile();
    QByteArray garbage(8192, 'x');
    garbage.prepend("not a journal at all");
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(garbage);
    }
    StationJournal j(file, QStringLiteral("test-journal"));
    QVERIFY(!j.movedAside().isEmpty());
    QFile aside(j.movedAside());
    QVERIFY(aside.open(QIODevice::ReadOnly));
    QCOMPARE(aside.readAll(), garbage); // kept as it was
    QVERIFY(j.append(employees().first(), kStart, 0, gKODECAB) > 0);
    QCOMPARE(j.count(StationJournal::Pending), 1);
    // A sound journal opens as it is.
    StationJournal again(file, QStringLiteral("test-journal-2"));
    QVERIFY(again.movedAside().isEmpty());
    QCOMPARE(again.count(StationJournal::Pending), 1);
}

void tst_stationjournal::unwritableJournalRefusesTheTouch()
{
    TestEnv env;
    env.openBranch();
    // A folder that cannot be made: its parent is a file.
    const QString blocker = QDir(env.dir()).filePath(QStringLiteral("blocker"));
    {
        QFile f(blocker);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QVERIFY_THROWS_EXCEPTION(
        AppError, StationJournal(blocker + QStringLiteral("/station.journal"), QStringLiteral("test-journal")));
    // A journal that stops taking writes (a full disk) fails the append.
    StationJournal j(StationJournal::defaultFile(), QStringLiteral("test-journal"));
    setStatementFault([](const Connection& cn) { return cn.name() == QStringLiteral("test-journal"); });
    bool failed = false;
    try {
        j.append(employees().first(), kStart, 0, gKODECAB);
    } catch (const AppError&) {
        failed = true;
    }
    setStatementFault({});
    QVERIFY(failed);
    QCOMPARE(j.count(StationJournal::Pending), 0);
}

void tst_stationjournal::cutAtAnyPoint_data()
{
    QTest::addColumn<bool>("repeat");  // the day has the second press in the same second
    QTest::addColumn<int>("touch");    // of daySameSecond(repeat)
    QTest::addColumn<int>("serverAt"); // the statement that fails; 0: the mark after the last
    // Statements of a touch: 1 looks for the day's row, 2 writes it, 3 starts the day key.
    const char* cuts[] = {"before the mark", "before send", "during the day row's write", "between it and the day key"};
    const char* withRepeat[] = {"first clock-in", "repeat in the same second", "clock-out"};
    const char* without[] = {"first clock-in, no repeat", "clock-out, no repeat"};
    for (int at = 0; at < 4; ++at) {
        for (int t = 0; t < 3; ++t)
            QTest::addRow("%s, %s", withRepeat[t], cuts[at]) << true << t << at;
        for (int t = 0; t < 2; ++t)
            QTest::addRow("%s, %s", without[t], cuts[at]) << false << t << at;
    }
}

// A touch cut off at any moment of its replay, the station started again:
// the rows are those of a run without faults.
void tst_stationjournal::cutAtAnyPoint()
{
    QFETCH(bool, repeat);
    QFETCH(int, touch);
    QFETCH(int, serverAt);
    QStringList expected;
    QList<int> statements; // sent to the server by each touch
    {
        TestEnv env;
        env.openBranch();
        Journal j(StationJournal::defaultFile());
        Cut count;
        for (const Touch& t : daySameSecond(repeat)) {
            j.j->append(t.e, t.moment, gINTERVAL, gKODECAB);
            count.arm(0, 0);
            QCOMPARE(j.replay().applied, 1);
            statements << count.serverSeen;
        }
        expected = serverRows();
    }
    QVERIFY(expected.first().contains(repeat ? QStringLiteral("|07:50:00|07:50:00|17:05:00|IN/OUT||")
                                             : QStringLiteral("|07:50:00||17:05:00|IN/OUT||")));
    QVERIFY(expected.at(1).contains(QStringLiteral("|14-12-2026 17:05:00|")));
    TestEnv env;
    env.openBranch();
    Journal j(StationJournal::defaultFile());
    const QList<Touch> day = daySameSecond(repeat);
    for (int i = 0; i < touch; ++i) {
        j.j->append(day[i].e, day[i].moment, gINTERVAL, gKODECAB);
        QCOMPARE(j.replay().applied, 1);
    }
    j.j->append(day[touch].e, day[touch].moment, gINTERVAL, gKODECAB);
    {
        Cut cut;
        cut.arm(serverAt, serverAt == 0 ? statements[touch] : 0);
        bool cutShort = false;
        try {
            cutShort = j.replay().interrupted;
        } catch (const AppError&) {
            cutShort = true; // the mark failed: the program ends here
        }
        QVERIFY(cutShort);
        QCOMPARE(int(cut.injected), 1);
    }
    // Started again.
    j.reopen(StationJournal::defaultFile());
    QCOMPARE(j.j->count(StationJournal::Pending), 1);
    for (int i = touch + 1; i < day.size(); ++i)
        j.j->append(day[i].e, day[i].moment, gINTERVAL, gKODECAB);
    const ReplayOutcome o = j.replay();
    QCOMPARE(o.applied, int(day.size()) - touch);
    QCOMPARE(serverRows(), expected);
}

// With the server back, a touch made while the station believed it away
// drains the journal within the gap between attempts, not at the retry
// timer; touches in between start no further attempt.
void tst_stationjournal::touchWhileOfflineTriesAtOnce()
{
    TestEnv env;
    env.openBranch();
    const QString file = StationJournal::defaultFile();
    StationJournal j(file, QStringLiteral("test-journal"));
    const EmployeeRow budi = employee(QStringLiteral("1010001"));
    // The server's statements fail; the station's own file answers.
    struct Away {
        std::atomic<int> failAll{1};
        Away()
        {
            setStatementFault([this](const Connection& cn) {
                return failAll.load() && cn.database() != StationJournal::kDatabaseName;
            });
        }
        ~Away() { setStatementFault({}); }
    } outage;
    StationSync sync(file, ServerLogin::program());
    QTRY_VERIFY_WITH_TIMEOUT(sync.isIdle() && !sync.status().online, 10000);
    QCOMPARE(sync.attemptsStarted(), 1);
    // Touches while away: counted on the screen, no attempt within the gap.
    for (int i = 0; i < 5; ++i)
        sync.kick(j.append(budi, kStart.addSecs(3600 + i), 0, gKODECAB));
    QCOMPARE(sync.status().pending, 5);
    QTest::qWait(500);
    QCOMPARE(sync.attemptsStarted(), 1);
    // The server is back; the next touch brings everything within the gap.
    outage.failAll = 0;
    QElapsedTimer since;
    since.start();
    sync.kick(j.append(budi, kStart.addSecs(3700), 0, gKODECAB));
    QTRY_VERIFY_WITH_TIMEOUT(sync.isIdle() && sync.status().online, StationSync::kTouchRetryGapMs + 3000);
    QVERIFY2(since.elapsed() < StationSync::kFirstRetryMs, qPrintable(QString::number(since.elapsed())));
    QCOMPARE(sync.attemptsStarted(), 2);
    QCOMPARE(j.count(StationJournal::Pending), 0);
    QCOMPARE(j.count(StationJournal::Applied), 6);
    // Away again, the gap past: a touch tries at once.
    outage.failAll = 1;
    QTest::qWait(StationSync::kTouchRetryGapMs + 100);
    sync.kick(j.append(budi, kStart.addSecs(3800), 0, gKODECAB));
    QCOMPARE(sync.attemptsStarted(), 3);
    QTRY_VERIFY_WITH_TIMEOUT(sync.isIdle() && !sync.status().online, 10000);
    QCOMPARE(sync.status().pending, 1);
}

// The journal's write runs off the window's thread: with the file held by
// another writer the window keeps serving its events, shows no greeting
// until the touch is in the file, then greets.
void tst_stationjournal::windowGoesOnWhileTheJournalWrites()
{
    TestEnv env;
    env.openBranch();
    SimulatedStation station;
    formABSEN& w = station.w;
    SimulatedReader* sim = station.sim;
    QTRY_VERIFY_WITH_TIMEOUT(station.ready(), 10000);
    auto* user = w.findChild<QLabel*>(QStringLiteral("lblUSER"));
    auto* label1 = w.findChild<QLabel*>(QStringLiteral("Label1"));

    Connection holder(QStringLiteral("test-journal-holder"));
    holder.open(Engine::Sqlite, StationJournal::kDatabaseName, StationJournal::defaultFile());
    execSQL(holder, QStringLiteral("BEGIN IMMEDIATE"));
    QSignalSpy answered(&w, &formABSEN::touchAnswered);
    QSignalSpy identified(sim, &FingerReader::identified);
    sim->touch(QStringLiteral("1010001:1"));
    QVERIFY(identified.wait(5000));
    // The window's thread is free: its timers tick while the file is held.
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(10);
    QTest::qWait(400);
    QVERIFY2(ticks >= 10, qPrintable(QString::number(ticks)));
    QVERIFY(answered.isEmpty());
    QCOMPARE(user->text(), QString());
    QVERIFY(label1->text() != QStringLiteral("TERIMA KASIH !!!"));
    execSQL(holder, QStringLiteral("COMMIT"));
    holder.close();
    QVERIFY(answered.wait(5000));
    QCOMPARE(user->text(), QStringLiteral("SELAMAT PAGI,  BUDI SANTOSO (ID : 1010001)"));
    QCOMPARE(label1->text(), QStringLiteral("TERIMA KASIH !!!"));
    QTRY_COMPARE_WITH_TIMEOUT(
        TestEnv::scalar(cnUSER, QStringLiteral("SELECT COUNT(*) FROM ABSENKARYAWAN WHERE NIP = '1010001'")).toInt(), 1,
        10000);
}

// Applied touches older than the kept days go, at the start, a batch at a
// time behind the touches that come meanwhile; refused and waiting ones stay.
void tst_stationjournal::prunedToTheKeptDays()
{
    TestEnv env;
    env.openBranch();
    const QString file = StationJournal::defaultFile();
    const EmployeeRow budi = employee(QStringLiteral("1010001"));
    const QDateTime now = QDateTime::currentDateTime();
    constexpr int kOld = JournalWriter::kPruneBatch * 2 + 17;
    qint64 refusedOld = 0, pendingOld = 0, appliedRecent = 0;
    {
        StationJournal j(file, QStringLiteral("test-journal"));
        inTransaction(j.connection(), [&] {
            for (int i = 0; i < kOld; ++i)
                j.markApplied(j.append(budi, now.addDays(-200).addSecs(i * 60), 0, gKODECAB));
        });
        // Kept: younger than the limit, refused, waiting. Gone: older.
        appliedRecent = j.append(budi, now.addDays(-29), 0, gKODECAB);
        j.markApplied(appliedRecent);
        j.markApplied(j.append(budi, now.addDays(-45), 0, gKODECAB));
        j.markApplied(j.append(budi, now.addDays(-1), 0, gKODECAB));
        refusedOld = j.append(budi, now.addDays(-300), 0, gKODECAB);
        j.markFailed(refusedOld, QStringLiteral("refused"), true);
        pendingOld = j.append(budi, now.addDays(-300), 0, gKODECAB);
    }
    JournalWriter writer(file, 30);
    QSignalSpy pruned(&writer, &JournalWriter::pruned);
    QSignalSpy appended(&writer, &JournalWriter::appended);
    // Asked while the first batch is queued: written before the pruning ends.
    writer.append(7, budi, now, 0, gKODECAB);
    QVERIFY(pruned.wait(20000));
    QCOMPARE(appended.size(), 1);
    QCOMPARE(appended.at(0).at(0).toULongLong(), quint64(7));
    QVERIFY(appended.at(0).at(1).toLongLong() > 0);
    QCOMPARE(pruned.at(0).at(0).toInt(), kOld + 1);
    StationJournal j(file, QStringLiteral("test-journal"));
    QCOMPARE(j.count(StationJournal::Applied), 2);
    QCOMPARE(j.entry(appliedRecent).state, StationJournal::Applied);
    QCOMPARE(j.entry(refusedOld).state, StationJournal::Refused);
    QCOMPARE(j.entry(pendingOld).state, StationJournal::Pending);
    QCOMPARE(j.count(StationJournal::Pending), 2);
    // Nothing more to take: a second pass removes nothing.
    writer.pruneNow();
    QVERIFY(pruned.wait(5000));
    QCOMPARE(pruned.at(1).at(0).toInt(), 0);
}

// Refused touches stay in the journal until an administrator clears them;
// clearing leaves the waiting and applied ones.
void tst_stationjournal::refusedClearedByTheAdministrator()
{
    TestEnv env;
    env.openBranch();
    StationJournal j(StationJournal::defaultFile(), QStringLiteral("test-journal"));
    const EmployeeRow budi = employee(QStringLiteral("1010001"));
    const qint64 refused = j.append(budi, kStart, 0, gKODECAB);
    j.markFailed(refused, QStringLiteral("refused"), true);
    const qint64 waiting = j.append(budi, kStart.addSecs(60), 0, gKODECAB);
    const qint64 applied = j.append(budi, kStart.addSecs(120), 0, gKODECAB);
    j.markApplied(applied);
    QCOMPARE(j.clearRefused(), 1);
    QCOMPARE(j.entry(refused).id, 0);
    QCOMPARE(j.entry(waiting).state, StationJournal::Pending);
    QCOMPARE(j.entry(applied).state, StationJournal::Applied);
}

QTEST_MAIN(tst_stationjournal)
#include "tst_stationjournal.moc"
