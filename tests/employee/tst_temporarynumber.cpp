/*
 * Checks how temporary employee numbers are issued into TBLKARYAWAN_NONIK: the next number in a
 * branch's series, an expiry one calendar month after issue, and two connections asking at once.
 * Each test starts from an empty TestEnv fixed at kNow with branch code 101. Seed rows are named
 * 'X' so rows() lists only the rows the code under test wrote.
 */
#include "data/serverclock.h"
#include "data/sql.h"
#include "employee/temporarynumber.h"
#include "shell/globals.h"
#include "support/testdb.h"

#include <QSemaphore>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QThread>
#include <QtTest>
#include <sqlite3.h>

namespace {
// Used as the clock for TestEnv and for issuing; 14 December 2026 gives an expiry of 2027-01-14.
const QDateTime kNow(QDate(2026, 12, 14), QTime(8, 0));

void putNumber(const QString& cabang, const QString& nips)
{
    // Seed rows carry the name 'X', which rows() filters out.
    TestEnv::exec(cnUSER,
                  "INSERT INTO TBLKARYAWAN_NONIK (CABANG, NIPS, NAMAKARYAWAN, TANGGAL, tglexp) "
                  "VALUES (?, ?, 'X', '2026-01-01', '2026-02-01')",
                  {cabang, nips});
}

QStringList rows()
{
    QSqlQuery q = runQuery(cnUSER, "SELECT CABANG, NIPS, NAMAKARYAWAN, TANGGAL, tglexp FROM TBLKARYAWAN_NONIK "
                                   "WHERE NAMAKARYAWAN <> 'X' ORDER BY NIPS");
    QStringList out;
    // Columns are joined with '|' in the order selected, e.g.
    // "101|101000042|PERTAMA|2026-12-14|2027-01-14".
    while (q.next())
        out << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                           q.value(4).toString()}
                   .join(u'|');
    return out;
}

// Tells, once, that a second workstation is waiting for the lock.
int busyHandler(void* arg, int count)
{
    // SQLite calls this with count 0 only on the first retry, so the semaphore is released once;
    // each retry sleeps 2 ms, and returning 0 after 5000 retries makes SQLite give up with a busy
    // error.
    if (count == 0)
        static_cast<QSemaphore*>(arg)->release();
    QThread::msleep(2);
    return count < 5000 ? 1 : 0;
}

// Until the second workstation is held off by the first one's lock: its
// busy handler tells on the embedded engine, the server's activity elsewhere.
bool heldOff(QSemaphore& waiting)
{
    // On SQLite the busy handler is the signal, waited for up to 10 seconds.
    if (cnUSER.engine() == Engine::Sqlite)
        return waiting.tryAcquire(1, 10000);
    Connection watcher("watcher");
    TestEnv::openDatabase(watcher, kUserDatabase);
    bool held = false;
    // On the server a separate connection polls pg_stat_activity for a session in the user
    // database waiting on a lock, up to 500 times 20 ms.
    for (int i = 0; i < 500 && !held; ++i) {
        held = TestEnv::scalar(watcher,
                               "SELECT COUNT(*) FROM pg_stat_activity WHERE datname = ? AND wait_event_type = 'Lock'",
                               {kUserDatabase})
                   .toInt() > 0;
        if (!held)
            QThread::msleep(20);
    }
    watcher.close();
    return held;
}
} // namespace

class tst_temporarynumber : public QObject {
    Q_OBJECT
    std::unique_ptr<TestEnv> env;

private slots:
    void init()
    {
        env = std::make_unique<TestEnv>(TestEnv::Empty, kNow);
        env->openConnections();
        // Branch 101 is the series these tests read; nextNIPS takes no branch argument.
        gKODECAB = "101";
    }
    void cleanup() { env.reset(); }

    void series_data()
    {
        QTest::addColumn<QStringList>("existing"); // "cabang:nips"
        QTest::addColumn<QString>("next");         // what nextNIPS reads
        QTest::addColumn<QString>("issued");       // what is issued
        QTest::newRow("first of the branch") << QStringList{} << "101000001"
                                             << "101000001";
        QTest::newRow("after 41") << QStringList{"101:101000041", "101:101000007"} << "101000042"
                                  << "101000042";
        QTest::newRow("other branches ignored")
            << QStringList{"102:102000099", "101:101000003", "201:201999999"} << "101000004"
            << "101000004";
        // Branch 102 holds 101000042 and 101000043: nextNIPS still reads 042 from branch 101's
        // rows, but issuing skips both held numbers and gives 044.
        QTest::newRow("a number held elsewhere is passed over")
            << QStringList{"101:101000041", "102:101000042", "102:101000043"} << "101000042"
            << "101000044";
        QTest::newRow("last six characters, leading digits") << QStringList{"101:10100012X"} << "101000013"
                                                             << "101000013";
        // 101999999 plus one gives 1011000000, ten characters, rather than wrapping.
        QTest::newRow("past six digits") << QStringList{"101:101999999"} << "1011000000"
                                         << "1011000000";
    }
    void series()
    {
        QFETCH(QStringList, existing);
        QFETCH(QString, next);
        QFETCH(QString, issued);
        for (const QString& e : existing)
            putNumber(e.section(':', 0, 0), e.section(':', 1));
        QCOMPARE(nextNIPS(), next);
        // A name with an apostrophe must be stored unchanged.
        const TemporaryNumber t = issueTemporaryNumber(cnUSER, "101", "O'NEIL", kNow);
        QCOMPARE(t.nips, issued);
        QCOMPARE(rows(), QStringList{"101|" + issued + "|O'NEIL|2026-12-14|2027-01-14"});
    }

    void expiryOneCalendarMonth_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("expires");
        // A month after 31 January clamps to the last day of February: 28th, or 29th in 2028.
        QTest::newRow("31 January") << QDateTime(QDate(2027, 1, 31), QTime(23, 59, 59)) << "2027-02-28";
        QTest::newRow("31 January, leap year") << QDateTime(QDate(2028, 1, 31), QTime(9, 0)) << "2028-02-29";
        QTest::newRow("31 December") << QDateTime(QDate(2026, 12, 31), QTime(9, 0)) << "2027-01-31";
    }
    void expiryOneCalendarMonth()
    {
        QFETCH(QDateTime, now);
        QFETCH(QString, expires);
        const TemporaryNumber t = issueTemporaryNumber(cnUSER, "101", "BARU", now);
        QCOMPARE(t.expires.toString(Qt::ISODate), expires);
        QCOMPARE(rows(), QStringList{"101|101000001|BARU|" + now.date().toString(Qt::ISODate) + "|" + expires});
    }

    // A second workstation asks for a number while the first has read the
    // greatest one and not yet written its own: it waits, then draws the next.
    void secondWorkstationWaitsForTheFirst()
    {
        putNumber("101", "101000041");
        QSemaphore waiting;
        QString secondNumber, secondError;
        QThread* second = nullptr;
        TemporaryNumber first;
        QString firstError;
        try {
            // The callback is the point, per the comment above, after the first has read the
            // greatest number and before it writes; it starts the second workstation and returns
            // only once that one is blocked, so the first writes 042 and the second then draws
            // 043.
            first = issueTemporaryNumber(cnUSER, "101", "PERTAMA", kNow, [&] {
                second = QThread::create([&] {
                    Connection cn("second-workstation");
                    try {
                        TestEnv::openDatabase(cn, kUserDatabase);
                        if (cn.engine() == Engine::Sqlite) {
                            QSqlDatabase db = cn.db();
                            // The native sqlite3 handle is taken from Qt's driver to install the
                            // busy handler, the only way this test learns the second connection is
                            // waiting.
                            sqlite3* h = *static_cast<sqlite3* const*>(db.driver()->handle().data());
                            sqlite3_busy_handler(h, busyHandler, &waiting);
                        }
                        secondNumber = issueTemporaryNumber(cn, "101", "KEDUA", kNow).nips;
                    } catch (const std::exception& e) {
                        secondError = QString::fromUtf8(e.what());
                        // Released on error too, so heldOff does not wait out its full timeout.
                        waiting.release();
                    }
                    cn.close();
                });
                second->start();
                // Go on only once the second one is held off by the lock.
                QVERIFY(heldOff(waiting));
            });
        } catch (const std::exception& e) {
            firstError = QString::fromUtf8(e.what());
        }
        // Waits up to 20 seconds for the second workstation to finish before comparing both
        // numbers.
        QVERIFY(second && second->wait(20000));
        delete second;
        QCOMPARE(firstError, QString());
        QCOMPARE(secondError, QString());
        QCOMPARE(first.nips, QStringLiteral("101000042"));
        QCOMPARE(secondNumber, QStringLiteral("101000043"));
        QCOMPARE(rows(), (QStringList{"101|101000042|PERTAMA|2026-12-14|2027-01-14",
                                      "101|101000043|KEDUA|2026-12-14|2027-01-14"}));
    }
};

QTEST_GUILESS_MAIN(tst_temporarynumber)
#include "tst_temporarynumber.moc"
