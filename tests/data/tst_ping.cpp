/*
 * Tests the guard and the command of pingHOST: Ping::isValidHostName accepts names and IP
 * addresses and rejects empty, option-like, spaced, shell or instance texts. Ping::arguments
 * builds the list for the system ping, an invalid host returns false without delay, and a real
 * probe runs only where a ping command exists.
 */
#include "data/ping.h"
#include "data/utility.h"

#include <QElapsedTimer>
#include <QStandardPaths>
#include <QtTest>

// pingHOST runs the system ping with an argument list, and only for host names.
class TestPing : public QObject {
    Q_OBJECT
private slots:
    void hostNames_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("valid");
        QTest::newRow("name") << "HO-SQLSRV-0001" << true;
        QTest::newRow("dotted") << "db.branch.local" << true;
        QTest::newRow("ipv4") << "127.0.0.1" << true;
        QTest::newRow("ipv6") << "::1" << true;
        QTest::newRow("empty") << "" << false;
        // A leading dash would be read by ping as an option.
        QTest::newRow("option") << "-f" << false;
        QTest::newRow("shell") << "host;rm -rf /" << false;
        QTest::newRow("space") << "a b" << false;
        // A server\instance name is not a host name and is rejected.
        QTest::newRow("instance") << "HOST\\SQL" << false;
        QTest::newRow("trailing dash") << "host-" << false;
    }
    void hostNames()
    {
        QFETCH(QString, host);
        QFETCH(bool, valid);
        QCOMPARE(Ping::isValidHostName(host), valid);
    }

    void oneShortProbe()
    {
        const QStringList args = Ping::arguments("db1");
        // The host comes last in the list, after any options.
        QCOMPARE(args.last(), QStringLiteral("db1"));
        QVERIFY(args.contains("1"));
    }

    void invalidHostRunsNothing()
    {
        // Answered at once, without starting a process that could take seconds.
        QElapsedTimer t;
        t.start();
        QVERIFY(!pingHOST(""));
        // Option text and a space fail the name check, so nothing runs.
        QVERIFY(!pingHOST("-c 99 127.0.0.1"));
        // 200 ms is far below the time a started ping could take.
        QVERIFY(t.elapsed() < 200);
    }

    void realProbe()
    {
        if (QStandardPaths::findExecutable("ping").isEmpty()) QSKIP("no ping command on this machine");
        Ping::setEmbedded(false);
        QVERIFY(pingHOST("127.0.0.1"));
        // A name under .invalid never resolves, so the real ping fails.
        QVERIFY(!pingHOST("no-such-host.invalid"));
        Ping::setEmbedded(true);
        QVERIFY(pingHOST("no-such-host.invalid"));  // the embedded database answers at once
        // Restored, so later code in this process does not see the embedded answer.
        Ping::setEmbedded(false);
    }
};

QTEST_GUILESS_MAIN(TestPing)
#include "tst_ping.moc"
