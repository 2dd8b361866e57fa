#include "attendance/galleryrefresh.h"
#include "attendance/stationjournal.h"
#include "attendance/stationsync.h"
#include "data/apperror.h"
#include "data/sql.h"
#include "shell/globals.h"
#include "support/testdb.h"

#include <QFile>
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
    // Written to the server; the program ends before the mark.
    j.j->markStarted(1);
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

QTEST_MAIN(tst_stationjournal)
#include "tst_stationjournal.moc"
