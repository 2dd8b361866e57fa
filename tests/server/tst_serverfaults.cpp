#include "app/program.h"
#include "attendance/formabsen.h"
#include "attendance/galleryrefresh.h"
#include "attendance/stationjournal.h"
#include "attendance/stationsync.h"
#include "data/apperror.h"
#include "data/demodb.h"
#include "data/ping.h"
#include "data/sql.h"
#include "devices/simulatedreader.h"
#include "shell/globals.h"
#include "shell/installation.h"
#include "shell/mdiutama.h"
#include "shell/mdlconnection.h"
#include "shell/mdlmain.h"
#include "shell/msgbox.h"
#include "shell/tvrparm.h"
#include "support/employeerow.h"
#include "support/testdb.h"
#include "support/testserver.h"

#include <QLabel>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>
#include <atomic>
#include <memory>
#include <thread>

// Several workstations on one PostgreSQL server, and a server that drops a
// connection or keeps a statement waiting. Needs the test server; without
// one every case fails.
namespace {

int count(const Connection& cn, const QString& sql, const QVariantList& values = {})
{
    return TestEnv::scalar(cn, sql, values).toInt();
}

// Sessions of one database waiting for a lock, seen from cn.
int waitingOnLocks(const Connection& cn, const QString& database)
{
    return count(cn,
                 QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = ? AND wait_event_type = 'Lock'"),
                 {database});
}

// A finance employee's day: the first clock-in, a second press in the same
// second (a repeated clock-in), a clock-out.
const QList<QDateTime> kSameSecondDay{QDateTime(QDate(2026, 12, 14), QTime(7, 50, 0, 200)),
                                      QDateTime(QDate(2026, 12, 14), QTime(7, 50, 0, 700)),
                                      QDateTime(QDate(2026, 12, 14), QTime(17, 5, 0))};

EmployeeRow budiRow()
{
    return readEmployeeRow(cnUSER, QStringLiteral("1010001")).value_or(EmployeeRow{});
}

// Polls, a bounded number of times, until n sessions wait for a lock. cn
// must be outside a transaction, in which the server keeps showing the
// activity it saw first.
bool untilWaiting(const Connection& cn, int n)
{
    for (int i = 0; i < 300; ++i) {
        if (waitingOnLocks(cn, kUserDatabase) >= n)
            return true;
        QThread::msleep(20);
    }
    return false;
}

// A second workstation holding the attendance table: reads go on, writes wait.
struct TableHolder : TestServer::LockHolder {
    TableHolder() : LockHolder(kUserDatabase, QStringLiteral("LOCK TABLE ABSENKARYAWAN IN EXCLUSIVE MODE")) {}
};

// The attendance window on the demo branch, with its simulated reader.
struct Station {
    std::unique_ptr<formABSEN> w;
    SimulatedReader* sim = new SimulatedReader;
    Station()
    {
        w = std::make_unique<formABSEN>(nullptr, sim);
        sim->setParent(w.get());
        w->show();
        settle();
    }
    QString text(const char* name) const { return w->findChild<QLabel*>(QString::fromLatin1(name))->text(); }
    // Until the gallery read off the window's thread is back and the reader armed with it.
    bool settle()
    {
        GalleryRefresher* r = w->galleryRefresher();
        if (!r)
            return false;
        // A refresh that fails (the server away) ends it too.
        return QTest::qWaitFor([r] { return !r->isBusy(); }, 20000);
    }
    // One touch handled to its end, and the station armed again.
    bool touch(const QString& identity)
    {
        if (!settle())
            return false;
        QSignalSpy spy(sim, &FingerReader::identified);
        QSignalSpy answered(w.get(), &formABSEN::touchAnswered);
        sim->touch(identity);
        if (!spy.wait(20000))
            return false;
        // A recognised finger is answered once the touch is in the journal.
        if (spy.at(0).at(0).value<IdentifyResult>().outcome == IdentifyResult::Match && answered.isEmpty() &&
            !answered.wait(20000))
            return false;
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        return settle();
    }
    // Waits until the station's worker has nothing running.
    bool synced()
    {
        // The reader is armed once the first gallery is back.
        GalleryRefresher* r = w->galleryRefresher();
        QSignalSpy back(r, &GalleryRefresher::refreshed);
        while (!r->current())
            if (!back.wait(30000))
                return false;
        StationSync* sync = w->sync();
        QSignalSpy done(sync, &StationSync::statusChanged);
        while (!sync->isIdle())
            if (!done.wait(30000))
                return false;
        return true;
    }
};

const QString kBudiGreeting = QStringLiteral("SELAMAT PAGI,  BUDI SANTOSO (ID : 1010001)");

// Brings the server back however a test ends.
struct ServerBack {
    ~ServerBack()
    {
        try {
            TestServer::control(QStringLiteral("resume"));
        } catch (const AppError&) {
            // already running
        }
    }
};

void setRequestTimeout(const TestEnv& env, int seconds)
{
    Installation i = Installation::load(env.installFile());
    i.connectionTimeout = seconds;
    i.save(env.installFile());
    applyInstallation(env.installFile());
}
} // namespace

class tst_serverfaults : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY2(TestServer::active(), "run with TAMVIRA_TEST_ENGINE=postgresql and a test server (scripts/test.sh)");
        TestServer::login();
    }
    void cleanup()
    {
        if (mdiUTAMA* w = mdiUTAMA::instance())
            w->close();
        Ping::setOverride({});
        MsgBox::takeShown();
    }

    // Both stations find no row of the day and insert at once: one row, both
    // touches in it, one day key in each branch.
    void twoStationsTouchOneEmployeeAtOnce()
    {
        TestEnv env;
        env.openBranch();
        TableHolder holder;
        QProcess a, b;
        const QString station = QCoreApplication::applicationDirPath() + QStringLiteral("/pg_station");
        for (QProcess* p : {&a, &b})
            p->start(station, {env.installFile(), QStringLiteral("1010001")});
        QVERIFY(a.waitForStarted() && b.waitForStarted());
        Connection watcher(QStringLiteral("watcher"));
        TestEnv::openDatabase(watcher, kUserDatabase);
        const bool bothWaiting = untilWaiting(watcher, 2);
        watcher.close();
        holder.release();
        QVERIFY(a.waitForFinished(30000) && b.waitForFinished(30000));
        const QByteArray failures = a.readAllStandardError() + b.readAllStandardError();
        QVERIFY2(bothWaiting, "the two stations never met at the insert");
        QVERIFY2(a.exitCode() == 0 && b.exitCode() == 0, failures.constData());
        QSqlQuery q =
            runQuery(cnUSER, QStringLiteral("SELECT JAM, JAM_IN, KETERANGAN FROM ABSENKARYAWAN WHERE NIP = ?"),
                     {QStringLiteral("1010001")});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("08:00:00"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("08:00:00")); // the second touch, as a repeated clock-in
        QCOMPARE(q.value(2).toString(), QStringLiteral("IN"));
        QVERIFY(!q.next());
        q.finish();
        QCOMPARE(count(cnAR, QStringLiteral("SELECT COUNT(*) FROM GENERATE WHERE userid = 'BUDI'")), 1);
        Connection other(QStringLiteral("check-102"));
        TestEnv::openDatabase(other, QStringLiteral("102_AR"));
        QCOMPARE(count(other, QStringLiteral("SELECT COUNT(*) FROM GENERATE WHERE userid = 'BUDI102'")), 1);
        other.close();
    }

    // The server ends the station's worker session while its insert waits:
    // the touch was greeted from the journal, stays pending, and reaches the
    // server once the worker connects again.
    void connectionKilledInTheMiddleOfATouch()
    {
        TestEnv env;
        env.openBranch();
        Station s;
        QVERIFY(s.synced());
        TableHolder holder;
        std::atomic<int> killed{-1};
        std::thread killer([&] {
            Connection k(QStringLiteral("killer"));
            try {
                TestEnv::openDatabase(k, kUserDatabase);
                if (untilWaiting(k, 1))
                    killed = count(k,
                                   QStringLiteral("SELECT COUNT(pg_terminate_backend(pid)) FROM pg_stat_activity "
                                                  "WHERE datname = ? AND wait_event_type = 'Lock'"),
                                   {kUserDatabase});
            } catch (const AppError&) {
            }
            k.close();
        });
        const bool handled = s.touch(QStringLiteral("1010001:1"));
        QCOMPARE(s.text("lblUSER"), kBudiGreeting); // greeted from the journal while the worker waits
        killer.join();
        QVERIFY(handled);
        QCOMPARE(int(killed), 1);
        QVERIFY(s.synced());
        holder.release();
        QVERIFY(MsgBox::takeShown().isEmpty());
        QVERIFY(!s.w->sync()->status().online);
        QCOMPARE(s.text("Label2"), QStringLiteral("SERVER TIDAK TERHUBUNG - 1 ABSEN MENUNGGU DIKIRIM"));
        QCOMPARE(count(cnUSER, QStringLiteral("SELECT COUNT(*) FROM ABSENKARYAWAN")), 0);
        s.w->sync()->retryNow();
        QVERIFY(s.synced());
        QCOMPARE(s.text("Label2"), QString());
        QCOMPARE(count(cnUSER, QStringLiteral("SELECT COUNT(*) FROM ABSENKARYAWAN WHERE NIP = '1010001'")), 1);
        QCOMPARE(count(cnAR, QStringLiteral("SELECT COUNT(*) FROM GENERATE WHERE userid = 'BUDI'")), 1);
    }

    // A write held up by another workstation longer than the request
    // timeout leaves the touch pending, not lost; the screen never waited.
    void lockWaitEndsAtTheRequestTimeout()
    {
        TestEnv env;
        setRequestTimeout(env, 1);
        env.openBranch();
        Station s;
        QVERIFY(s.synced());
        {
            TableHolder holder;
            QVERIFY(s.touch(QStringLiteral("1010001:1")));
            QCOMPARE(s.text("lblUSER"), kBudiGreeting);
            QVERIFY(s.synced());
            QVERIFY2(s.w->sync()->status().lastError.contains(QStringLiteral("statement timeout")),
                     qPrintable(s.w->sync()->status().lastError));
            QCOMPARE(s.w->sync()->status().pending, 1);
            QCOMPARE(waitingOnLocks(cnAR, kUserDatabase), 0);
        }
        QVERIFY(MsgBox::takeShown().isEmpty());
        s.w->sync()->retryNow();
        QVERIFY(s.synced());
        QCOMPARE(s.w->sync()->status().pending, 0);
        QCOMPARE(count(cnUSER, QStringLiteral("SELECT COUNT(*) FROM ABSENKARYAWAN WHERE NIP = '1010001'")), 1);
        QCOMPARE(count(cnAR, QStringLiteral("SELECT COUNT(*) FROM GENERATE WHERE userid = 'BUDI'")), 1);
    }

    // The server restarts between two touches: the next touch connects
    // again and is recorded. A touch while it is down waits on the station
    // and is recorded when it is back.
    void serverRestartedBetweenTouches()
    {
        TestEnv env;
        env.openBranch();
        Station s;
        QVERIFY(s.touch(QStringLiteral("1010001:1")));
        QCOMPARE(s.text("lblUSER"), kBudiGreeting);
        QVERIFY(s.synced()); // sent before the restart
        ServerBack back;
        TestServer::control(QStringLiteral("restart"));
        QVERIFY(s.touch(QStringLiteral("1010001:1")));
        QCOMPARE(s.text("Label3"), QString());
        QCOMPARE(s.text("lblUSER"), kBudiGreeting);
        QVERIFY(s.synced());
        QVERIFY2(s.w->sync()->status().pending == 0, qPrintable(s.w->sync()->status().lastError));
        QCOMPARE(count(cnUSER, QStringLiteral("SELECT COUNT(*) FROM ABSENKARYAWAN WHERE NIP = '1010001' AND "
                                              "JAM_IN IS NOT NULL")),
                 1);

        // Down: the touch is kept on the station and greeted; the station says
        // it waits, and sends it once the server is back.
        TestServer::control(QStringLiteral("pause"));
        QVERIFY(s.touch(QStringLiteral("1010001:1")));
        QCOMPARE(s.text("lblUSER"), kBudiGreeting);
        QVERIFY(s.synced());
        QCOMPARE(s.w->sync()->status().pending, 1);
        QVERIFY(!s.w->sync()->status().online);
        QVERIFY(!s.w->sync()->status().lastError.isEmpty());
        QCOMPARE(s.text("Label2"), QStringLiteral("SERVER TIDAK TERHUBUNG - 1 ABSEN MENUNGGU DIKIRIM"));
        QVERIFY(MsgBox::takeShown().isEmpty());
        TestServer::control(QStringLiteral("resume"));
        s.w->sync()->retryNow();
        QVERIFY(s.synced());
        QCOMPARE(s.w->sync()->status().pending, 0);
        QCOMPARE(count(cnUSER, QStringLiteral("SELECT COUNT(*) FROM ABSENKARYAWAN WHERE NIP = '1010001'")), 1);
    }

    void cutWhileAWriteWaits_data()
    {
        QTest::addColumn<int>("touch");   // of kSameSecondDay
        QTest::addColumn<bool>("dayKey"); // the wait is on the day key, after the day row was written
        QTest::newRow("first clock-in, during the day row's write") << 0 << false;
        QTest::newRow("repeat in the same second, during the day row's write") << 1 << false;
        QTest::newRow("clock-out, during the day row's write") << 2 << false;
        QTest::newRow("first clock-in, between the day row and the day key") << 0 << true;
        QTest::newRow("clock-out, between the day row and the day key") << 2 << true;
    }
    // The station's session is ended while one of its writes waits on a
    // lock; replayed after, the day holds exactly the rows of a run without
    // faults: the repeated clock-in in the same second is kept.
    void cutWhileAWriteWaits()
    {
        QFETCH(int, touch);
        QFETCH(bool, dayKey);
        TestEnv env;
        env.openBranch();
        const EmployeeRow budi = budiRow();
        QVERIFY(!budi.nip.isEmpty());
        Connection other(QStringLiteral("replay-other"));
        AttendanceTarget target = AttendanceTarget::program();
        target.other = &other;
        auto journal = std::make_unique<StationJournal>(StationJournal::defaultFile(), QStringLiteral("test-journal"));
        for (int i = 0; i < touch; ++i) {
            journal->append(budi, kSameSecondDay[i], 0, gKODECAB);
            QCOMPARE(replayJournal(*journal, target).applied, 1);
        }
        journal->append(budi, kSameSecondDay[touch], 0, gKODECAB);
        const QString database = dayKey ? QString(DemoDb::kArDatabase) : kUserDatabase;
        {
            TestServer::LockHolder holder(database, dayKey
                                                        ? QStringLiteral("LOCK TABLE GENERATE IN EXCLUSIVE MODE")
                                                        : QStringLiteral("LOCK TABLE ABSENKARYAWAN IN EXCLUSIVE MODE"));
            std::atomic<int> killed{-1};
            std::thread killer([&] {
                Connection k(QStringLiteral("killer"));
                try {
                    TestEnv::openDatabase(k, database);
                    for (int i = 0; i < 500 && killed < 0; ++i) {
                        if (count(k,
                                  QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = ? AND "
                                                 "wait_event_type = 'Lock'"),
                                  {database}) > 0)
                            killed = count(k,
                                           QStringLiteral("SELECT COUNT(pg_terminate_backend(pid)) FROM "
                                                          "pg_stat_activity WHERE datname = ? AND "
                                                          "wait_event_type = 'Lock'"),
                                           {database});
                        else
                            QThread::msleep(20);
                    }
                } catch (const AppError&) {
                }
                k.close();
            });
            const ReplayOutcome cut = replayJournal(*journal, target);
            killer.join();
            QCOMPARE(int(killed), 1);
            QVERIFY(cut.interrupted);
            QCOMPARE(cut.applied, 0);
        }
        // The station starts again and the rest of the day follows.
        journal.reset();
        journal = std::make_unique<StationJournal>(StationJournal::defaultFile(), QStringLiteral("test-journal"));
        QCOMPARE(journal->count(StationJournal::Pending), 1);
        for (int i = touch + 1; i < kSameSecondDay.size(); ++i)
            journal->append(budi, kSameSecondDay[i], 0, gKODECAB);
        const ReplayOutcome rest = replayJournal(*journal, target);
        QVERIFY2(!rest.interrupted, qPrintable(rest.error));
        QCOMPARE(rest.applied, int(kSameSecondDay.size()) - touch);
        QSqlQuery q = runQuery(cnUSER, QStringLiteral("SELECT JAM, JAM_IN, JAM_OUT, KETERANGAN, TELAT FROM "
                                                      "ABSENKARYAWAN WHERE NIP = '1010001'"));
        QVERIFY(q.next());
        QStringList day;
        for (int i = 0; i < 5; ++i)
            day << q.value(i).toString();
        QCOMPARE(day, (QStringList{"07:50:00", "07:50:00", "17:05:00", "IN/OUT", ""}));
        QVERIFY(!q.next());
        q.finish();
        QCOMPARE(
            TestEnv::scalar(cnAR, QStringLiteral("SELECT nmkomputer FROM GENERATE WHERE userid = 'BUDI'")).toString(),
            QStringLiteral("14-12-2026 17:05:00"));
        QCOMPARE(count(cnAR, QStringLiteral("SELECT COUNT(*) FROM GENERATE")), 1);
        other.close();
    }

    // What the start-up shows when the server refuses it; the program ends.
    void startupRefusals_data()
    {
        QTest::addColumn<QString>("breakage");
        QTest::addColumn<QString>("described");
        QTest::newRow("wrong driver") << "driver"
                                      << "No Such Driver";
        QTest::newRow("wrong password") << "password"
                                        << "password authentication failed";
        QTest::newRow("database missing") << "database"
                                          << "\"NO_SUCH_AR\" does not exist";
        QTest::newRow("missing table") << "DROP TABLE TBLPARAMETER"
                                       << "tblparameter";
        QTest::newRow("missing column") << "ALTER TABLE TBLCABANG DROP COLUMN interval"
                                        << "Item cannot be found";
    }
    void startupRefusals()
    {
        QFETCH(QString, breakage);
        QFETCH(QString, described);
        TestEnv env;
        if (breakage.contains(u' ')) {
            env.openConnections();
            TestEnv::exec(breakage.contains(QStringLiteral("TBLCABANG")) ? cnUSER : cnAR, breakage);
            resetGlobals();
        }
        if (breakage == QStringLiteral("driver")) {
            Installation i = Installation::current();
            i.odbcDriver = QStringLiteral("No Such Driver");
            Installation::setCurrent(i);
        }
        const TestServer::Login l = TestServer::login();
        gAPPNAME = QStringLiteral("TEST-BRANCH");
        tvrPARM& p = tvrPARM::instance();
        p.setRParm(QStringLiteral("SERVER"), l.host);
        p.setRParm(QStringLiteral("DBAR1"), breakage == QStringLiteral("database") ? QStringLiteral("NO_SUCH_AR")
                                                                                   : QStringLiteral("TAMVIRA_AR"));
        p.setRParm(QStringLiteral("UID"), l.user);
        p.setRParm(QStringLiteral("PWD"),
                   breakage == QStringLiteral("password") ? QStringLiteral("wrong") : l.password);
        p.setRParm(QStringLiteral("COMPLETE"), QStringLiteral("1"));
        gAPPNAME.clear();
        Ping::setOverride([](const QString&) { return true; });
        QVERIFY(!Main());
        QVERIFY(!mdiUTAMA::instance());
        const auto shown = MsgBox::takeShown();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown[0].text.contains(described, Qt::CaseInsensitive), qPrintable(shown[0].text));
        QCOMPARE(shown[0].caption, kProgramTitle);
    }
};

QTEST_MAIN(tst_serverfaults)
#include "tst_serverfaults.moc"
