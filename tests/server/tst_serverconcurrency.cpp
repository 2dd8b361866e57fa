#include "data/apperror.h"
#include "data/demodb.h"
#include "data/sql.h"
#include "employee/temporarynumber.h"
#include "shell/globals.h"
#include "support/testdb.h"
#include "support/testserver.h"

#include <QProcess>
#include <QSemaphore>
#include <QSet>
#include <QSqlQuery>
#include <QThread>
#include <QtTest>
#include <memory>

// Two workstations writing the same rows of one PostgreSQL server at once:
// temporary numbers drawn on two connections, BPKB saves of one contract in
// two processes. Needs the test server; without one every case fails.
namespace {
const QDateTime kNow(QDate(2026, 12, 14), QTime(8, 0));
const QString kNopk = QStringLiteral("101990000001");

int count(const Connection& cn, const QString& sql, const QVariantList& values = {})
{
    return TestEnv::scalar(cn, sql, values).toInt();
}

// Sessions of a database waiting for a lock.
int waitingOnLocks(const Connection& cn, const QString& database)
{
    return count(cn,
                 QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = ? AND wait_event_type = 'Lock'"),
                 {database});
}

// Polls, a bounded number of times, until n sessions of the AR database wait
// for a lock; a fresh connection, as one in a transaction sees old activity.
bool untilWaiting(int n)
{
    Connection watcher(QStringLiteral("watcher"));
    TestEnv::openDatabase(watcher, DemoDb::kArDatabase);
    bool met = false;
    for (int i = 0; i < 300 && !met; ++i) {
        met = waitingOnLocks(watcher, DemoDb::kArDatabase) >= n;
        if (!met)
            QThread::msleep(20);
    }
    watcher.close();
    return met;
}

// What pg_station saves for a user in a slot.
QByteArray pictureOf(const QString& user, int slot)
{
    return (user + QString::number(slot)).toLatin1().repeated(4096);
}

// A third workstation holding a lock on the AR database until released.
struct Holder : TestServer::LockHolder {
    explicit Holder(const QString& lockStatement) : LockHolder(DemoDb::kArDatabase, lockStatement) {}
};

// A BPKB save by pg_station, in a process of its own.
struct StationProcess {
    QProcess p;
    StationProcess(const TestEnv& env, const QString& mode, const QString& user)
    {
        p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/pg_station"),
                {env.installFile(), mode, kNopk, user});
    }
    bool finishedWell()
    {
        return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
    QByteArray failure() { return p.readAllStandardError(); }
};
} // namespace

class tst_serverconcurrency : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY2(TestServer::active(), "run with TAMVIRA_TEST_ENGINE=postgresql and a test server (scripts/test.sh)");
        TestServer::login();
    }

    // Two workstations draw 1,000 numbers of one branch between them, each
    // on its own connection, both at once: every number once, none skipped.
    void twoWorkstationsDrawTemporaryNumbers()
    {
        TestEnv env(TestEnv::Empty, kNow);
        env.openConnections();
        constexpr int kEach = 500;
        QSemaphore ready, go;
        QStringList drawn[2];
        QString errors[2];
        std::unique_ptr<QThread> threads[2];
        for (int s = 0; s < 2; ++s) {
            threads[s].reset(QThread::create([&, s] {
                Connection cn(QStringLiteral("workstation-%1").arg(s));
                try {
                    TestEnv::openDatabase(cn, kUserDatabase);
                    ready.release();
                    go.acquire();
                    for (int i = 0; i < kEach; ++i)
                        drawn[s] << issueTemporaryNumber(cn, QStringLiteral("101"), QStringLiteral("WS%1").arg(s), kNow)
                                        .nips;
                } catch (const AppError& e) {
                    errors[s] = e.description();
                    ready.release();
                }
                cn.close();
            }));
            threads[s]->start();
        }
        QVERIFY(ready.tryAcquire(2, 30000));
        go.release(2);
        for (auto& t : threads)
            QVERIFY(t->wait(300000));
        QCOMPARE(errors[0], QString());
        QCOMPARE(errors[1], QString());
        QCOMPARE(drawn[0].size(), kEach);
        QCOMPARE(drawn[1].size(), kEach);

        QSet<QString> expected;
        for (int n = 1; n <= 2 * kEach; ++n)
            expected << QStringLiteral("101%1").arg(n, 6, 10, QChar(u'0'));
        QStringList stored;
        QSqlQuery q = runQuery(cnUSER, QStringLiteral("SELECT NIPS, NAMAKARYAWAN FROM TBLKARYAWAN_NONIK"));
        QMap<QString, QString> owner;
        while (q.next()) {
            stored << q.value(0).toString();
            owner.insert(q.value(0).toString(), q.value(1).toString());
        }
        q.finish();
        QCOMPARE(stored.size(), 2 * kEach);
        QCOMPARE(QSet<QString>(stored.begin(), stored.end()), expected);
        for (int s = 0; s < 2; ++s)
            for (const QString& nips : drawn[s])
                QCOMPARE(owner.value(nips), QStringLiteral("WS%1").arg(s));
        // They did draw at once: the series passes from one to the other and back.
        int turns = 0;
        for (int n = 2; n <= 2 * kEach; ++n) {
            const QString a = QStringLiteral("101%1").arg(n - 1, 6, 10, QChar(u'0'));
            const QString b = QStringLiteral("101%1").arg(n, 6, 10, QChar(u'0'));
            turns += owner.value(a) != owner.value(b);
        }
        QVERIFY2(turns >= 2, qPrintable(QStringLiteral("%1 turns").arg(turns)));
    }

    // Both workstations find no request and insert it at once: one row, the
    // later save recorded as a repeated save with its own pictures, never a
    // mixture of the two saves' pictures.
    void twoFirstRequestSavesOfOneContract()
    {
        TestEnv env;
        env.openBranch();
        // Reads go on; the inserts wait until both stations have read.
        Holder holder(QStringLiteral("LOCK TABLE PPBPKB IN EXCLUSIVE MODE"));
        StationProcess a(env, QStringLiteral("request"), QStringLiteral("ANI"));
        StationProcess b(env, QStringLiteral("request"), QStringLiteral("BAYU"));
        const bool met = untilWaiting(2);
        holder.release();
        const bool aWell = a.finishedWell(), bWell = b.finishedWell();
        QVERIFY2(met, "the two saves never met at the insert");
        QVERIFY2(aWell && bWell, (a.failure() + b.failure()).constData());

        QSqlQuery q = runQuery(
            cnAR, QStringLiteral("SELECT USERID, USERID2, WAJAH, KTP, TANDATANGAN, SK FROM PPBPKB WHERE NOPK = ?"),
            {kNopk});
        QVERIFY(q.next());
        const QString first = q.value(0).toString(), second = q.value(1).toString();
        QCOMPARE(QSet<QString>({first, second}), QSet<QString>({QStringLiteral("ANI"), QStringLiteral("BAYU")}));
        for (int slot = 1; slot <= 3; ++slot)
            QCOMPARE(q.value(1 + slot).toByteArray(), pictureOf(second, slot));
        QVERIFY(q.value(5).isNull());
        QVERIFY(!q.next());
    }

    // Two collection photos of one contract saved at once: PPBPKB and
    // BPKBKELUAR hold the same save's picture. The first save is held between
    // its two rows while the second waits for the first row.
    void twoCollectionSavesOfOneContract()
    {
        TestEnv env;
        env.openBranch();
        TestEnv::exec(cnAR, QStringLiteral("INSERT INTO PPBPKB (NOPK, NAMA, USERID) VALUES (?, 'KONSUMEN', 'BUDI')"),
                      {kNopk});
        TestEnv::exec(cnAR, QStringLiteral("INSERT INTO BPKBKELUAR (NOPK, otorisasi) VALUES (?, 1)"), {kNopk});
        Holder holder(QStringLiteral("SELECT NOPK FROM BPKBKELUAR WHERE NOPK = '%1' FOR UPDATE").arg(kNopk));
        StationProcess a(env, QStringLiteral("collection"), QStringLiteral("ANI"));
        const bool aWaits = untilWaiting(1);
        StationProcess b(env, QStringLiteral("collection"), QStringLiteral("BAYU"));
        const bool bothWait = untilWaiting(2);
        holder.release();
        const bool aWell = a.finishedWell(), bWell = b.finishedWell();
        QVERIFY2(aWaits && bothWait, "the two saves never met");
        QVERIFY2(aWell && bWell, (a.failure() + b.failure()).constData());

        const QByteArray request =
            TestEnv::scalar(cnAR, QStringLiteral("SELECT WAJAH2 FROM PPBPKB WHERE NOPK = ?"), {kNopk}).toByteArray();
        const QByteArray release =
            TestEnv::scalar(cnAR, QStringLiteral("SELECT WAJAH2 FROM BPKBKELUAR WHERE NOPK = ?"), {kNopk})
                .toByteArray();
        const QString user =
            TestEnv::scalar(cnAR, QStringLiteral("SELECT USERID3 FROM PPBPKB WHERE NOPK = ?"), {kNopk}).toString();
        QCOMPARE(user, QStringLiteral("BAYU")); // it waited for ANI's first row
        QCOMPARE(request, pictureOf(user, 5));
        QCOMPARE(release, pictureOf(user, 5));
    }

    // The server ends a collection save between its two rows: neither row
    // holds its picture.
    void collectionSaveKilledBetweenItsRows()
    {
        TestEnv env;
        env.openBranch();
        TestEnv::exec(cnAR, QStringLiteral("INSERT INTO PPBPKB (NOPK, NAMA, USERID) VALUES (?, 'KONSUMEN', 'BUDI')"),
                      {kNopk});
        TestEnv::exec(cnAR, QStringLiteral("INSERT INTO BPKBKELUAR (NOPK, otorisasi) VALUES (?, 1)"), {kNopk});
        Holder holder(QStringLiteral("SELECT NOPK FROM BPKBKELUAR WHERE NOPK = '%1' FOR UPDATE").arg(kNopk));
        StationProcess a(env, QStringLiteral("collection"), QStringLiteral("ANI"));
        const bool waits = untilWaiting(1);
        const int killed = count(cnAR,
                                 QStringLiteral("SELECT COUNT(pg_terminate_backend(pid)) FROM pg_stat_activity "
                                                "WHERE datname = ? AND wait_event_type = 'Lock'"),
                                 {DemoDb::kArDatabase});
        holder.release();
        QVERIFY(a.p.waitForFinished(30000));
        QVERIFY(waits);
        QCOMPARE(killed, 1);
        QCOMPARE(a.p.exitCode(), 1);
        QVERIFY2(a.failure().contains("connection to the database server was lost"), "no word of the lost connection");
        QCOMPARE(
            count(cnAR,
                  QStringLiteral("SELECT COUNT(*) FROM PPBPKB WHERE NOPK = ? AND WAJAH2 IS NULL AND USERID3 IS NULL "
                                 "AND TANGGAL3 IS NULL"),
                  {kNopk}),
            1);
        QCOMPARE(
            count(cnAR, QStringLiteral("SELECT COUNT(*) FROM BPKBKELUAR WHERE NOPK = ? AND WAJAH2 IS NULL"), {kNopk}),
            1);
    }
};

QTEST_MAIN(tst_serverconcurrency)
#include "tst_serverconcurrency.moc"
