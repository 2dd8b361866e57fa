/*
 * Runs the start-up routines Main and MainStation end to end. Each test builds a TestEnv, writes
 * the parameter file or stored settings, sets Ping and MsgBox behaviour, then calls Main and
 * checks its result. It then looks at the globals, the cnAR and cnUSER connections, the stored
 * settings and the boxes shown. ModalDriver acts on a dialog when one with the given object name
 * opens, so start-ups that show formSETUP can finish. cleanup closes any main window a test left
 * open and clears the ping override before the next test.
 */
#include "app/program.h"
#include "app/stationstart.h"
#include "attendance/formabsen.h"
#include "attendance/stationjournal.h"
#include "data/ping.h"
#include "data/sql.h"
#include "shell/globals.h"
#include "shell/installation.h"
#include "shell/mdiutama.h"
#include "shell/mdlmain.h"
#include "shell/msgbox.h"
#include "shell/scramble.h"
#include "shell/tvrparm.h"
#include "support/deadserver.h"
#include "support/modaldriver.h"
#include "support/testdb.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QtTest>

namespace {
QString key()
{
    // The installation's scramble key; the known servers and passwords below are stored in
    // scrambled form.
    return Installation::current().scrambleKey;
}
QString known(int i)
{
    return Installation::current().knownServers.at(i);
}

void writeParamFile(const QByteArray& content)
{
    // Truncates, so writing "" leaves an empty file.
    QFile f(Installation::current().paramFile);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

// Settings as a finished setup leaves them, under the parameter file's name.
void storeSettings(const QString& server, const QString& pwd)
{
    // Settings are written under TEST-BRANCH and the name is cleared afterwards, so Main must take
    // the name from the parameter file; later reads of the store set it again (815, 1011).
    gAPPNAME = QStringLiteral("TEST-BRANCH");
    tvrPARM& p = tvrPARM::instance();
    p.setRParm("SERVER", server);
    p.setRParm("DBAR1", "TAMVIRA_AR");
    p.setRParm("UID", "sa");
    p.setRParm("PWD", pwd);
    p.setRParm("COMPLETE", "1");
    gAPPNAME.clear();
}

void closeMain()
{
    if (mdiUTAMA* w = mdiUTAMA::instance()) {
        w->close();
        // Closing may finish later, so the check waits until no main window exists.
        QTRY_VERIFY(!mdiUTAMA::instance());
    }
}

} // namespace

class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void cleanup()
    {
        closeMain();
        Ping::setOverride({});
    }

    void missingParameterFileEnds()
    {
        TestEnv env;
        QFile::remove(Installation::current().paramFile);
        // Without the parameter file Main returns false after one box, and no main window is made.
        QVERIFY(!Main());
        const auto shown = MsgBox::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, QStringLiteral("Error, File Parameter Cabang tidak ada ....!"));
        QCOMPARE(shown[0].caption, QStringLiteral("Tamvira"));
        QCOMPARE(shown[0].icon, MsgBox::Information);
        QVERIFY(!mdiUTAMA::instance());
    }

    void emptyParameterFileEndsWithTheReadFailure()
    {
        TestEnv env;
        writeParamFile("");
        QVERIFY(!Main());
        const auto shown = MsgBox::takeShown();
        QCOMPARE(shown.size(), 1);
        // An empty parameter file ends with the read failure's own text.
        QCOMPARE(shown[0].text, QStringLiteral("Input past end of file"));
        QCOMPARE(shown[0].caption, kProgramTitle);
        QCOMPARE(shown[0].icon, MsgBox::NoIcon);
    }

    void emptyFirstLineIsAnEmptyApplicationName()
    {
        TestEnv env;
        storeSettings(known(0), Installation::current().knownPasswords.at(0));
        // The first line, the application name, is empty; the settings stored under TEST-BRANCH
        // are not found, so setup opens and, once cancelled, the start ends.
        writeParamFile("\r\nTEST-BRANCH\r\n");
        // Nothing is stored under the empty name: the setup window comes, is cancelled.
        ModalDriver setup(QStringLiteral("formSETUP"),
                          [](QWidget* w) { w->findChild<QAction*>("kCancel")->trigger(); });
        QVERIFY(!Main());
        QVERIFY(setup.opened());
        QCOMPARE(gAPPNAME, QString());
        const auto shown = MsgBox::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, QStringLiteral("Application is not setup. Cant run."));
        QCOMPARE(shown[0].caption, QStringLiteral("APP Error"));
        QCOMPARE(shown[0].icon, MsgBox::NoIcon);
    }

    // --setup: the window comes although the settings are complete; Cancel keeps them and the start goes on.
    void setupOnRequest()
    {
        TestEnv env;
        storeSettings(known(0), Installation::current().knownPasswords.at(0));
        ModalDriver setup(QStringLiteral("formSETUP"),
                          [](QWidget* w) { w->findChild<QAction*>("kCancel")->trigger(); });
        // Main(true) shows setup even though the settings are complete; after Cancel the start
        // still opens cnAR.
        QVERIFY(Main(true));
        QVERIFY(setup.opened());
        QVERIFY(cnAR.isOpen());
    }

    void setupThenFirstStartScramblesTheServer()
    {
        TestEnv env;
        ModalDriver driver(QStringLiteral("formSETUP"), [](QWidget* setup) {
            auto* server = setup->findChild<QLineEdit*>("txtSERVER");
            server->clear();
            QTest::keyClicks(server, "ho-sqlsrv-0001");
            auto* pwd = setup->findChild<QLineEdit*>("txtPWD");
            pwd->clear();
            QTest::keyClicks(pwd, "Demo123");
            // With nothing queued the update question takes its default and the update goes ahead.
            setup->findChild<QPushButton*>("cmdUpdate")->click(); // the box is answered OK
        });
        QVERIFY(Main());
        QCOMPARE(gAPPNAME, QStringLiteral("TEST-BRANCH"));
        // The typed server has no instance part, so gSERVER and gHOST are the same.
        QCOMPARE(gSERVER, QStringLiteral("HO-SQLSRV-0001"));
        QCOMPARE(gHOST, QStringLiteral("HO-SQLSRV-0001"));
        QCOMPARE(gPWD, QStringLiteral("Demo123"));
        QVERIFY(cnAR.isOpen() && cnUSER.isOpen());
        const auto shown = MsgBox::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, QStringLiteral("This will update the windows registry."));
        // The plain server typed in setup is now stored scrambled: a known server.
        QCOMPARE(tvrPARM::instance().getRParm("SERVER", {}), known(0));
        QCOMPARE(tvrPARM::instance().getRParm("PWD", {}), Installation::current().knownPasswords.at(0));
    }

    void storedForms_data()
    {
        QTest::addColumn<int>("which");
        QTest::newRow("known server, known password") << 0;
        QTest::newRow("plain host and instance, plain password") << 1;
        QTest::newRow("scrambled but unknown server is taken as a name") << 2;
    }
    void storedForms()
    {
        QFETCH(int, which);
        TestEnv env;
        const QStringList pw = Installation::current().knownPasswords;
        struct Case {
            QString server, pwd, gServer, gPwd, serverAfter, pwdAfter;
            QStringList pinged;
        };
        const QString other = scrambleTEXT("OTHERHOST", key());
        // Per case: stored server and password, the expected gSERVER and gPWD, what is stored
        // afterwards, and the hosts pinged in order.
        const Case cases[] = {
            {known(0), pw[1], "HO-SQLSRV-0001", "d", known(0), pw[1], {"HO-SQLSRV-0001"}},
            {"BRANCHDB\\SQLEXPRESS",
             "secret",
             "BRANCHDB",
             "secret",
             scrambleTEXT("BRANCHDB", key()),
             scrambleTEXT("secret", key()),
             {"BRANCHDB"}},
            // Its host is no host name: the window falls back to known server 1.
            {other, pw[0], "HO-SQLSRV-0001", "Demo123", known(0), pw[0], {other, "HO-SQLSRV-0001"}},
        };
        const Case& c = cases[which];
        storeSettings(c.server, c.pwd);
        QStringList pinged;
        Ping::setOverride([&pinged](const QString& h) {
            pinged << h;
            // Pings succeed only for valid host names, so the unscrambled form of a scrambled
            // unknown server fails and the window falls back.
            return Ping::isValidHostName(h);
        });
        QVERIFY(Main());
        QCOMPARE(gSERVER, c.gServer);
        QCOMPARE(gPWD, c.gPwd);
        QCOMPARE(pinged, c.pinged);
        // Set again because storeSettings cleared the name, which is needed to read the store.
        gAPPNAME = QStringLiteral("TEST-BRANCH");
        QCOMPARE(tvrPARM::instance().getRParm("SERVER", {}), c.serverAfter);
        QCOMPARE(tvrPARM::instance().getRParm("PWD", {}), c.pwdAfter);
    }

    // A server that accepts the connection and never answers: the start-up
    // gives the driver's message once the login timeout is over.
    void silentServerEndsWithAMessage()
    {
        if (!odbcDriverRegistered(QStringLiteral("FreeTDS")))
            QSKIP("the FreeTDS ODBC driver is not registered (scripts/setup.sh installs it)");
        TestEnv env;
        // The installation is copied and changed: the sqlserver engine through FreeTDS, with a
        // 2-second login timeout.
        Installation i = Installation::current();
        i.engine = QStringLiteral("sqlserver");
        i.odbcDriver = QStringLiteral("FreeTDS");
        i.loginTimeout = 2;
        Installation::setCurrent(i);
        DeadServer dead;
        storeSettings(dead.serverName(), QStringLiteral("secret"));
        // Every ping succeeds, so the failure comes from the login itself.
        Ping::setOverride([](const QString&) { return true; });
        QVERIFY(!Main());
        QVERIFY(!mdiUTAMA::instance());
        // Shows the connection reached the silent server rather than failing earlier.
        QVERIFY(dead.accepted() >= 1);
        const auto shown = MsgBox::takeShown();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown[0].text.contains(QStringLiteral("Timeout expired")), qPrintable(shown[0].text));
        QCOMPARE(shown[0].caption, kProgramTitle);
    }

    void versionGate_data()
    {
        QTest::addColumn<QString>("current");
        // current is TBLVERSI.versiabsen, expiry is TBLVERSIABSEN.tanggal for version 003; the
        // clock is fixed at 2026-12-14 23:59:59.
        QTest::addColumn<QVariant>("expiry");
        QTest::addColumn<bool>("runs");
        QTest::addColumn<QString>("message");
        const QString crlf = QStringLiteral("\r\n");
        QTest::newRow("current version") << "003" << QVariant("2020-01-01") << true << "";
        QTest::newRow("no TBLVERSI row") << "" << QVariant("2020-01-01") << true << "";
        QTest::newRow("old, expires today: 0 days")
            << "004" << QVariant("2026-12-14") << true
            << "MASA VERSI PROGRAM LAMA ANDA : 003 AKTIF TINGGAL : 0 HARI LAGI," + crlf +
                   "SILAKAN UPDATE PROGRAM ABSEN ANDA DENGAN VERSI TERBARU DARI IT...(004)";
        // 2026-12-31 less 2026-12-14 is 17 days; the same day gives 0 and still runs, and a day
        // earlier stops the start.
        QTest::newRow("old, 17 days left")
            << "004" << QVariant("2026-12-31") << true
            << "MASA VERSI PROGRAM LAMA ANDA : 003 AKTIF TINGGAL : 17 HARI LAGI," + crlf +
                   "SILAKAN UPDATE PROGRAM ABSEN ANDA DENGAN VERSI TERBARU DARI IT...(004)";
        QTest::newRow("old, expired yesterday")
            << " 004 " << QVariant("2026-12-13") << false
            << "VERSI PROGRAM LAMA ANDA (003) EXPIRED...SILAKAN UPDATE PROGRAM ABSEN ANDA " + crlf +
                   "DENGAN VERSI TERBARU DARI IT...(004)";
        QTest::newRow("not registered") << "003" << QVariant() << false
                                        << "VERSI PROGRAM ANDA TIDAK TERDAFTAR DITABLE " + crlf +
                                               "SILAKAN MINTA VERSI TERBARU DARI IT...";
        // A null QString value inserts a NULL date, which ends with "Type mismatch"; an invalid
        // QVariant, as in "not registered", inserts no row at all.
        QTest::newRow("expiry is NULL") << "003" << QVariant(QMetaType::fromType<QString>()) << false
                                        << "Type mismatch";
    }
    void versionGate()
    {
        QFETCH(QString, current);
        QFETCH(QVariant, expiry);
        QFETCH(bool, runs);
        QFETCH(QString, message);
        TestEnv env(TestEnv::Demo, QDateTime(QDate(2026, 12, 14), QTime(23, 59, 59)));
        // Connections are opened only to edit the tables and are closed again, so Main opens its
        // own.
        env.openConnections();
        TestEnv::exec(cnUSER, "DELETE FROM TBLVERSIABSEN");
        TestEnv::exec(cnUSER, "DELETE FROM TBLVERSI");
        if (expiry.isValid())
            TestEnv::exec(cnUSER, "INSERT INTO TBLVERSIABSEN (versi, tanggal) VALUES ('003', ?)", {expiry});
        if (!current.isEmpty())
            TestEnv::exec(cnUSER, "INSERT INTO TBLVERSI (versiabsen) VALUES (?)", {current});
        cnUSER.close();
        cnAR.close();
        storeSettings(known(0), Installation::current().knownPasswords.at(0));
        QCOMPARE(Main(), runs);
        QCOMPARE(bool(mdiUTAMA::instance()), runs);
        const auto shown = MsgBox::takeShown();
        QCOMPARE(shown.size(), message.isEmpty() ? 0 : 1);
        if (!message.isEmpty()) {
            QCOMPARE(shown[0].text, message);
            // The "Type mismatch" box's caption and icon are not checked.
            if (!message.startsWith("Type")) {
                QCOMPARE(shown[0].caption, QStringLiteral("INFORMASI"));
                QCOMPARE(shown[0].icon, MsgBox::Information);
            }
        }
    }

    // The station start: the attendance window alone; without the server it
    // starts on the branch values kept at the last start that reached it.
    void stationStartsWithoutTheServer()
    {
        TestEnv env;
        storeSettings(known(0), Installation::current().knownPasswords.at(0));
        auto serverAway = [](bool away) {
            // Every statement fails except those on the station journal's database, as if the
            // server were away while the journal stayed reachable.
            if (away)
                setStatementFault([](const Connection& cn) { return cn.database() != StationJournal::kDatabaseName; });
            else
                setStatementFault({});
        };
        serverAway(true);
        // With the server away and nothing kept from an earlier start, the station cannot start.
        QVERIFY(!MainStation(makeStationWindow));
        const auto shown = MsgBox::takeShown();
        QCOMPARE(shown.size(), 1);
        QVERIFY(shown[0].text.endsWith(QStringLiteral("Stasiun absen ini belum pernah terhubung ke server.")));
        serverAway(false);
        // The first pass reaches the server and keeps the branch values; the second starts without
        // the server and must use them.
        for (const bool away : {false, true}) {
            // Clears the globals so the second pass cannot reuse values left by the first.
            resetGlobals();
            serverAway(away);
            QPointer<QWidget> w = MainStation(makeStationWindow);
            // The fault is lifted right after the start, so the checks below do not run into it.
            serverAway(false);
            QVERIFY(w);
            QCOMPARE(w->objectName(), QStringLiteral("formABSEN"));
            // The kiosk covers the screen, above every other window, its rows fitted to it.
            QVERIFY(w->isFullScreen());
            QVERIFY(w->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
            QTRY_COMPARE(w->geometry(), w->screen()->geometry());
            // The screen (800x600 offscreen) is larger than the station's window: the rows grow, the clock
            // beyond its 28 points, and all stay on the screen.
            QTRY_VERIFY(w->findChild<QLabel*>(QStringLiteral("lblJAM"))->font().pointSize() > 28);
            const QRect daftar = w->findChild<QWidget*>(QStringLiteral("cmdDAFTAR"))->geometry();
            QVERIFY2(w->rect().contains(daftar), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                .arg(daftar.x())
                                                                .arg(daftar.y())
                                                                .arg(daftar.width())
                                                                .arg(daftar.height())));
            QVERIFY(!mdiUTAMA::instance());
            QCOMPARE(gKODECAB, QStringLiteral("101"));
            QCOMPARE(gNAMACABANG, QStringLiteral("CABANG JAKARTA TIMUR"));
            QCOMPARE(cnUSER.isOpen(), !away);
            QVERIFY(MsgBox::takeShown().isEmpty());
            w->close();
            // Waits until the window is destroyed after close.
            QTRY_VERIFY(!w);
        }
    }

    void branchValuesAndStatusBar()
    {
        TestEnv env(TestEnv::Demo, QDateTime(QDate(2026, 12, 14), QTime(7, 5, 9)));
        storeSettings(known(0), Installation::current().knownPasswords.at(0));
        const qint64 before = statementCount();
        QVERIFY(Main());
        // Logged only; the number of statements is not checked.
        qInfo("statements sent by the start-up: %lld", statementCount() - before);
        QCOMPARE(gKODECAB, QStringLiteral("101"));
        QCOMPARE(gNOCABANG, QStringLiteral("01"));
        QCOMPARE(gNAMACABANG, QStringLiteral("CABANG JAKARTA TIMUR"));
        QCOMPARE(gINTERVAL, qint16(0));
        // The active month is held as the first day of that month.
        QCOMPARE(gBULANAKTIF, QDate(2026, 12, 1));
        QCOMPARE(gREPORTCONN, QStringLiteral("DSN = HO-SQLSRV-0001;UID = sa;PWD = Demo123;DSQ = TAMVIRA_AR"));
        // No one has logged in yet at this point.
        QVERIFY(!gLOGINOK);
        mdiUTAMA* w = mdiUTAMA::instance();
        QCOMPARE(w->panelText(3), QStringLiteral("HO-SQLSRV-0001 - TAMVIRA_AR"));
        QCOMPARE(w->panelText(5), QStringLiteral("07:05:09"));
        QCOMPARE(w->panelText(7), QStringLiteral("14-12-2026"));
        QCOMPARE(w->panelText(9), QString());
        QCOMPARE(w->panelText(10), QStringLiteral("Bulan Aktif : 12"));
        QCOMPARE(w->panelText(11), QStringLiteral("003.5"));
        QVERIFY(MsgBox::takeShown().isEmpty());
    }

    void failuresEndWithTheirDescription_data()
    {
        QTest::addColumn<QString>("breakage");
        QTest::addColumn<QString>("described");
        // "DBAR1" is no statement: it stores a database name that does not exist. The other rows
        // are run as SQL.
        QTest::newRow("database refused") << "DBAR1"
                                          << "NO_SUCH_AR";
        QTest::newRow("missing table") << "DROP TABLE TBLPARAMETER"
                                       << "TBLPARAMETER";
        QTest::newRow("missing column") << "ALTER TABLE TBLCABANG DROP COLUMN interval"
                                        << "Item cannot be found";
        QTest::newRow("date that is no date") << "UPDATE TBLPARAMETER SET type3 = 'soon' WHERE keterangan = 'X_CURRENT'"
                                              << "Type mismatch";
    }
    void failuresEndWithTheirDescription()
    {
        QFETCH(QString, breakage);
        QFETCH(QString, described);
        TestEnv env;
        if (breakage.contains(' ')) {
            env.openConnections();
            // TBLCABANG is changed through cnUSER, the other tables through cnAR.
            TestEnv::exec(breakage.contains("TBLCABANG") ? cnUSER : cnAR, breakage);
            cnAR.close();
            cnUSER.close();
        }
        storeSettings("BRANCHDB", "secret");
        if (breakage == "DBAR1") {
            gAPPNAME = "TEST-BRANCH";
            tvrPARM::instance().setRParm("DBAR1", "NO_SUCH_AR");
            gAPPNAME.clear();
        }
        QVERIFY(!Main());
        QVERIFY(!mdiUTAMA::instance());
        const auto shown = MsgBox::takeShown();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown[0].text.contains(described), qPrintable(shown[0].text));
        QCOMPARE(shown[0].icon, MsgBox::NoIcon);
        QCOMPARE(shown[0].caption, kProgramTitle);
        // Settings written back before the failure stay written.
        gAPPNAME = "TEST-BRANCH";
        QCOMPARE(tvrPARM::instance().getRParm("PWD", {}), scrambleTEXT("secret", key()));
    }
};

// Needs a full QApplication for the windows the start-up opens.
QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
