/*
 * Tests the connection routines against the process-wide current Installation: makeCONNSTRING's
 * text for SQL Server and PostgreSQL, the text connectionFailure gives for driver errors, and the
 * errors openCONNECTION raises, all without a working database server. Every routine reads
 * Installation::current(), so each case sets it before calling. initTestCase sets the SQL Server
 * base that later cases copy and change. The encryption, certificate and PostgreSQL cases put the
 * saved installation back; the last two cases leave their changed driver current. Data-driven
 * cases pair an input with the exact expected string or description.
 */
#include "data/apperror.h"
#include "shell/globals.h"
#include "shell/installation.h"
#include "shell/mdlconnection.h"
#include "support/deadserver.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// The SQL Server side of the connection routines, without a server.
class TestConnection : public QObject {
    Q_OBJECT
private slots:
    // Runs once before every case; the driver name set here is the one the expected connection
    // strings below begin with.
    void initTestCase()
    {
        Installation i;
        i.engine = QStringLiteral("sqlserver");
        i.odbcDriver = QStringLiteral("ODBC Driver 18 for SQL Server");
        // The same key is written into the installation file in sqlServerEncryption.
        i.scrambleKey = QStringLiteral("merbabu");
        Installation::setCurrent(i);
    }

    void connectionString_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("expected");
        // Every expected string is this prefix, the server, then DATABASE, UID and PWD, ending
        // with the default encryption pair Encrypt=yes;TrustServerCertificate=no.
        const QString head = "DRIVER={ODBC Driver 18 for SQL Server};SERVER=";
        QTest::newRow("plain")
            << "Demo123"
            << "HOST\\INST"
            << head + "HOST\\INST;DATABASE=TAMVIRA_AR;UID=sa;PWD=Demo123;Encrypt=yes;TrustServerCertificate=no";
        // A ";" or "}" in a value stays inside it and cannot add keywords.
        QTest::newRow("semicolon") << "a;DATABASE=master"
                                   << "HOST"
                                   << head + "HOST;DATABASE=TAMVIRA_AR;UID=sa;PWD={a;DATABASE=master};"
                                             "Encrypt=yes;TrustServerCertificate=no";
        // Inside a braced value a closing brace is doubled: "x}y" becomes PWD={x}}y}.
        QTest::newRow("brace")
            << "x}y"
            << "HOST" << head + "HOST;DATABASE=TAMVIRA_AR;UID=sa;PWD={x}}y};Encrypt=yes;TrustServerCertificate=no";
        // Leading and trailing spaces also make the value braced, so " pw " becomes PWD={ pw }.
        QTest::newRow("spaces")
            << " pw "
            << "HOST" << head + "HOST;DATABASE=TAMVIRA_AR;UID=sa;PWD={ pw };Encrypt=yes;TrustServerCertificate=no";
    }
    void connectionString()
    {
        QFETCH(QString, password);
        QFETCH(QString, server);
        QFETCH(QString, expected);
        // Arguments are user, password, database and server, in that order.
        QCOMPARE(makeCONNSTRING("sa", password, "TAMVIRA_AR", server), expected);
    }

    // Encryption and the server certificate as the installation file sets
    // them: encrypted, and only a trusted certificate, unless it says otherwise.
    void sqlServerEncryption_data()
    {
        QTest::addColumn<QString>("lines"); // the [Database] lines of the file
        QTest::addColumn<QString>("tail");  // what the connection string ends with, or the refusal
        QTest::newRow("not set") << ""
                                 << "Encrypt=yes;TrustServerCertificate=no";
        QTest::newRow("encryption off") << "Encrypt=no"
                                        << "Encrypt=no;TrustServerCertificate=no";
        // The file's "Strict" is written in lower case in the connection string.
        QTest::newRow("strict") << "Encrypt=Strict"
                                << "Encrypt=strict;TrustServerCertificate=no";
        QTest::newRow("certificate trusted") << "TrustServerCertificate=yes"
                                             << "Encrypt=yes;TrustServerCertificate=yes";
        QTest::newRow("both named") << "Encrypt=yes\nTrustServerCertificate=no"
                                    << "Encrypt=yes;TrustServerCertificate=no";
        // A value other than yes or no makes loading throw an AppError; %1 stands for the file
        // path, filled in by tail.arg(path).
        QTest::newRow("trust misspelt") << "TrustServerCertificate=maybe"
                                        << "Database/TrustServerCertificate in %1 must be yes or no, not \"maybe\".";
        QTest::newRow("encrypt misspelt") << "Encrypt=optional"
                                          << "Database/Encrypt in %1 must be yes or no, not \"optional\".";
    }
    void sqlServerEncryption()
    {
        QFETCH(QString, lines);
        QFETCH(QString, tail);
        // Kept so the settings loaded from the temporary file do not stay current for later cases.
        const Installation saved = Installation::current();
        QTemporaryDir dir;
        const QString path = dir.filePath("tamvira.ini");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The row's lines are appended under [Database]; an empty row leaves only Engine, giving
        // the defaults.
        f.write(("[Secrets]\nScrambleKey=merbabu\n[Database]\nEngine=sqlserver\n" + lines + "\n").toUtf8());
        f.close();
        // Both branches restore the saved installation before comparing, because a failing
        // QCOMPARE returns at once and would skip the restore.
        try {
            Installation::setCurrent(Installation::load(path));
            const QString text = makeCONNSTRING("sa", "pw", "TAMVIRA_AR", "HOST");
            Installation::setCurrent(saved);
            QCOMPARE(text,
                     "DRIVER={ODBC Driver 18 for SQL Server};SERVER=HOST;DATABASE=TAMVIRA_AR;UID=sa;PWD=pw;" + tail);
        } catch (const AppError& e) {
            Installation::setCurrent(saved);
            QCOMPARE(e.description(), tail.arg(path));
        }
    }

    // A certificate the workstation does not trust: the driver's words, then the setting to change.
    void untrustedCertificate_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<bool>("hint");
        // The three certificate failures expect the hint; a rejected login does not.
        QTest::newRow("OpenSSL, self-signed")
            << "[Microsoft][ODBC Driver 18 for SQL Server]SSL Provider: [error:0A000086:SSL routines::certificate "
               "verify failed:self-signed certificate] [Microsoft][ODBC Driver 18 for SQL Server]Client unable to "
               "establish connection"
            << true;
        QTest::newRow("Schannel, unknown issuer")
            << "[Microsoft][ODBC Driver 17 for SQL Server]SSL Provider: The certificate chain was issued by an "
               "authority that is not trusted."
            << true;
        QTest::newRow("name differs")
            << "[Microsoft][ODBC Driver 18 for SQL Server]SSL Provider: The target principal name is incorrect."
            << true;
        QTest::newRow("wrong password") << "[Microsoft][ODBC Driver 18 for SQL Server][SQL Server]Login failed for "
                                           "user 'sa'."
                                        << false;
    }
    void untrustedCertificate()
    {
        QFETCH(QString, description);
        QFETCH(bool, hint);
        // The driver's description comes first unchanged, with the hint appended when it applies.
        const QString shown = connectionFailure(description);
        QVERIFY(shown.startsWith(description));
        QCOMPARE(shown.contains("set Database/TrustServerCertificate=yes in the installation settings file"), hint);
        // Already trusted: the setting is not what to change.
        const Installation saved = Installation::current();
        // A copy with the certificate already trusted: the same description must now come back
        // with nothing added.
        Installation trusting = saved;
        trusting.trustServerCertificate = true;
        Installation::setCurrent(trusting);
        QCOMPARE(connectionFailure(description), description);
        Installation::setCurrent(saved);
    }

    // PostgreSQL: the port apart from the host, the request timeout carried
    // to the server, values braced the same way.
    void postgresqlConnectionString()
    {
        // PostgreSQL case: the port goes into its own PORT= keyword, and connectionTimeout 7
        // seconds becomes statement_timeout=7000 in milliseconds inside pqopt.
        const Installation saved = Installation::current();
        Installation i = saved;
        i.engine = QStringLiteral("postgresql");
        i.odbcDriver = QStringLiteral("PostgreSQL Unicode");
        i.port = 55432;
        i.connectionTimeout = 7;
        Installation::setCurrent(i);
        // The password a;b}c is braced with its brace doubled, as for SQL Server: {a;b}}c}.
        QCOMPARE(makeCONNSTRING("tamvira", "a;b}c", "102_AR", "db.example"),
                 QStringLiteral("DRIVER={PostgreSQL Unicode};SERVER=db.example;PORT=55432;DATABASE=102_AR;UID=tamvira;"
                                "PWD={a;b}}c};CommLog=0;Debug=0;pqopt={options=-cstatement_timeout=7000}"));
        Installation::setCurrent(saved);
    }

    // With a driver name that is not registered, openCONNECTION must throw an AppError with a
    // description and leave the connection closed; QFAIL is reached only if it returned normally.
    void unreachableServerFailsWithADescription()
    {
        Installation i = Installation::current();
        i.odbcDriver = QStringLiteral("No Such Driver");
        Installation::setCurrent(i);
        Connection cn(QStringLiteral("probe"));
        try {
            openCONNECTION(cn, "sa", "pw", "TAMVIRA_AR", "127.0.0.1");
            QFAIL("opened a connection through a driver that does not exist");
        } catch (const AppError& e) {
            QVERIFY(!e.description().isEmpty());
        }
        QVERIFY(!cn.isOpen());
    }

    // A server that takes the connection and never answers: the login
    // timeout ends the wait, with the driver's description.
    void silentServerTimesOut()
    {
        // The case needs FreeTDS to speak to the DeadServer, so without that driver it is skipped
        // rather than failed.
        if (!odbcDriverRegistered(QStringLiteral("FreeTDS")))
            QSKIP("the FreeTDS ODBC driver is not registered (scripts/setup.sh installs it)");
        Installation i = Installation::current();
        i.odbcDriver = QStringLiteral("FreeTDS");
        // Two-second login and request timeouts keep the wait on the silent server short.
        i.loginTimeout = 2;
        i.connectionTimeout = 2;
        Installation::setCurrent(i);
        // With FreeTDS the connection string ends with an explicit TDS version.
        QVERIFY(makeCONNSTRING("sa", "pw", "TAMVIRA_AR", "H").endsWith(";TDS_Version=7.4"));
        DeadServer dead;
        Connection cn(QStringLiteral("silent"));
        try {
            openCONNECTION(cn, "sa", "pw", "TAMVIRA_AR", dead.serverName());
            QFAIL("a server that never answered let the login through");
        } catch (const AppError& e) {
            QVERIFY2(e.description().contains(QStringLiteral("Timeout expired")), qPrintable(e.description()));
        }
        QVERIFY(dead.accepted() >= 1); // it got as far as the server
        QVERIFY(!cn.isOpen());
    }
};

// No widgets are used, so the tests run under a core application without a GUI.
QTEST_GUILESS_MAIN(TestConnection)
#include "tst_connection.moc"
