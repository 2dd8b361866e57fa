#include "data/apperror.h"
#include "shell/globals.h"
#include "shell/installation.h"
#include "shell/mdlconnection.h"
#include "support/deadserver.h"

#include <QtTest>

// The SQL Server side of the connection routines, without a server.
class TestConnection : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        Installation i;
        i.engine = QStringLiteral("sqlserver");
        i.odbcDriver = QStringLiteral("ODBC Driver 18 for SQL Server");
        i.scrambleKey = QStringLiteral("merbabu");
        Installation::setCurrent(i);
    }

    void connectionString_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("expected");
        const QString head = "DRIVER={ODBC Driver 18 for SQL Server};SERVER=";
        QTest::newRow("plain") << "Demo123"
                               << "HOST\\INST"
                               << head + "HOST\\INST;DATABASE=TAMVIRA_AR;UID=sa;PWD=Demo123;TrustServerCertificate=yes";
        // A ";" or "}" in a value stays inside it and cannot add keywords.
        QTest::newRow("semicolon") << "a;DATABASE=master"
                                   << "HOST"
                                   << head + "HOST;DATABASE=TAMVIRA_AR;UID=sa;PWD={a;DATABASE=master};"
                                             "TrustServerCertificate=yes";
        QTest::newRow("brace") << "x}y"
                               << "HOST"
                               << head + "HOST;DATABASE=TAMVIRA_AR;UID=sa;PWD={x}}y};TrustServerCertificate=yes";
        QTest::newRow("spaces") << " pw "
                                << "HOST"
                                << head + "HOST;DATABASE=TAMVIRA_AR;UID=sa;PWD={ pw };TrustServerCertificate=yes";
    }
    void connectionString()
    {
        QFETCH(QString, password);
        QFETCH(QString, server);
        QFETCH(QString, expected);
        QCOMPARE(makeCONNSTRING("sa", password, "TAMVIRA_AR", server), expected);
    }

    // PostgreSQL: the port apart from the host, the request timeout carried
    // to the server, values braced the same way.
    void postgresqlConnectionString()
    {
        const Installation saved = Installation::current();
        Installation i = saved;
        i.engine = QStringLiteral("postgresql");
        i.odbcDriver = QStringLiteral("PostgreSQL Unicode");
        i.port = 55432;
        i.connectionTimeout = 7;
        Installation::setCurrent(i);
        QCOMPARE(makeCONNSTRING("tamvira", "a;b}c", "102_AR", "db.example"),
                 QStringLiteral("DRIVER={PostgreSQL Unicode};SERVER=db.example;PORT=55432;DATABASE=102_AR;UID=tamvira;"
                                "PWD={a;b}}c};pqopt={options=-cstatement_timeout=7000}"));
        Installation::setCurrent(saved);
    }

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
        if (!odbcDriverRegistered(QStringLiteral("FreeTDS")))
            QSKIP("the FreeTDS ODBC driver is not registered (scripts/setup.sh installs it)");
        Installation i = Installation::current();
        i.odbcDriver = QStringLiteral("FreeTDS");
        i.loginTimeout = 2;
        i.connectionTimeout = 2;
        Installation::setCurrent(i);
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

QTEST_GUILESS_MAIN(TestConnection)
#include "tst_connection.moc"
