/*
 * Walks the demo once with the log file open, then reads that file back after closing the program
 * and stopping the log. It checks for the lines support needs: the database connection, the
 * branch, the station touch, a refused and an admitted login, and a failed statement with its
 * SQLSTATE. During the walk the test reads the day's key and a finger template from the databases.
 * Afterwards it checks that none of these, the typed passwords, the installation's keys and
 * passwords, or gPWD appears anywhere in the text.
 */
#include "app/program.h"
#include "attendance/formabsen.h"
#include "data/apperror.h"
#include "data/logfile.h"
#include "data/serverclock.h"
#include "data/sql.h"
#include "devices/capturesession.h"
#include "devices/simulatedreader.h"
#include "documents/formcs.h"
#include "shell/globals.h"
#include "shell/installation.h"
#include "shell/mdiutama.h"
#include "shell/mdlmain.h"
#include "shell/msgbox.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

// The log of a demo walk (start-up, a touch at the station, a refused and an
// admitted login, a consumer photo saved) says what happened and holds no
// password, key or template.
class tst_demolog : public QObject {
    Q_OBJECT

    static void logIn(QWidget* login, const QString& user, const QString& password)
    {
        // Both fields are cleared first, so a second call after a refusal types into empty boxes;
        // Return in the user field comes before the password, as in tst_demo where it fills the
        // day's key.
        auto* name = login->findChild<QLineEdit*>("txtUSERID");
        name->clear();
        name->setFocus();
        QTest::keyClicks(name, user);
        QTest::keyClick(name, Qt::Key_Return);
        auto* box = login->findChild<QLineEdit*>("txtPASSWORD");
        box->clear();
        QTest::keyClicks(box, password);
        login->findChild<QPushButton*>("cmdOK")->click();
    }

private slots:
    void walkLeavesNoSecretInTheLog()
    {
        QTemporaryDir dir;
        // LogFile::start returns the path it writes to, compared later with the about box and then
        // read back.
        const QString logFile = LogFile::start(dir.filePath("log"));
        ServerClock::pin(QDateTime(QDate(2026, 12, 14), QTime(7, 55, 30)));
        MsgBox::setScripted(true);
        prepareDemoFolder(dir.filePath("demo"));
        wireDevices();
        registerWindows();
        QVERIFY(Main());
        mdiUTAMA* main = mdiUTAMA::instance();
        QVERIFY(main);
        // Adds the mnuTENTANG action that is triggered further down.
        addAboutEntry(main);

        main->findChild<QAction*>("mnuMENU_4")->trigger();
        auto* absen = qobject_cast<formABSEN*>(main->area()->activeSubWindow()->widget());
        QVERIFY(absen);
        QTRY_VERIFY(absen->gallery().size() > 0);
        qobject_cast<SimulatedReader*>(absen->reader())->touch("1010001:1");
        QTRY_COMPARE(absen->findChild<QLabel*>("lblUSER")->text(),
                     QStringLiteral("SELAMAT PAGI,  BUDI SANTOSO (ID : 1010001)"));
        // Waits until the station's sync is idle with nothing pending, so the touch's background
        // work has finished before the databases are read and the walk goes on.
        QTRY_VERIFY(absen->sync()->isIdle() && absen->sync()->status().pending == 0);
        QSqlQuery key = runQuery(cnAR, "SELECT mykey FROM GENERATE WHERE userid = ?", {"BUDI"});
        QVERIFY(key.next());
        const QString dayKey = key.value(0).toString();
        // finish releases each read before the walk continues; an open read can hold off the
        // station worker's writes.
        key.finish();
        QSqlQuery finger = runQuery(cnUSER, "SELECT finger1 FROM DATAKARYAWAN WHERE nip = ?", {"1010001"});
        QVERIFY(finger.next());
        const QString templateText = finger.value(0).toString();
        finger.finish();
        // Only the first 16 characters are searched for later, so the template must be at least
        // that long for the search to mean anything.
        QVERIFY(templateText.size() >= 16);

        main->findChild<QAction*>("mnuMENU_1")->trigger();
        QWidget* login = main->area()->activeSubWindow()->widget();
        // Drains what was recorded so far, so value(0) below is the refusal's message and not an
        // earlier one.
        MsgBox::takeShown();
        logIn(login, "budi", "admin"); // another user's password: refused
        QCOMPARE(MsgBox::takeShown().value(0).text, QStringLiteral("Password yang Anda masukan salah"));
        logIn(login, "budi", "budi");
        QVERIFY(gLOGINOK);
        auto* cs = qobject_cast<formCS*>(main->area()->activeSubWindow()->widget());
        QVERIFY(cs);
        auto* nopk = cs->findChild<QLineEdit*>("txtNOPK");
        nopk->setFocus();
        QTest::keyClicks(nopk, "24");
        QTest::keyClick(nopk, Qt::Key_Return);
        cs->findChild<QPushButton*>("cmdSTART1")->click();
        // Invoking the timer's timeout runs whatever is connected to it once, giving the capture a
        // frame without waiting for the timer to fire.
        QMetaObject::invokeMethod(cs->capture()->frameTimer(), "timeout");
        cs->findChild<QPushButton*>("cmdSAVE1")->click();
        cs->findChild<QPushButton*>("cmdSAVE")->click();
        QCOMPARE(MsgBox::takeShown().value(0).text, QStringLiteral("GAMBAR KONSUMEN BERHASIL DISIMPAN"));

        // "Tentang" names the version and this log.
        main->findChild<QAction*>("mnuTENTANG")->trigger();
        const QList<MsgBox::Shown> about = MsgBox::takeShown();
        QCOMPARE(about.size(), 1);
        QCOMPARE(about[0].caption, QStringLiteral("Tentang"));
        // The version and the log path are joined by a CR LF pair.
        QCOMPARE(about[0].text, QStringLiteral("TAMVIRA versi 003.5\r\nBerkas log: ") + logFile);

        // A database failure is logged with its SQLSTATE (the embedded engine's result code).
        QVERIFY_THROWS_EXCEPTION(AppError, runQuery(cnUSER, "SELECT nip FROM NOTABLE WHERE nip = ?", {"x"}));

        main->close();
        QTRY_VERIFY(!mdiUTAMA::instance());
        // The log is stopped before the file is opened, so the read sees it as the walk finished
        // it.
        LogFile::stop();

        QFile f(logFile);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString log = QString::fromUtf8(f.readAll());
        // What support needs to read there.
        for (const QString& said :
             {QStringLiteral("info tamvira.data: connected to VEDAVOZAVAR on embedded as sa"),
              QStringLiteral("info tamvira.startup: branch 101"),
              QStringLiteral("info tamvira.station: touch of 1010001 journaled as 1"),
              QStringLiteral("info tamvira.login: login of BUDI refused: wrong password"),
              QStringLiteral("info tamvira.login: login of BUDI to module 0 : admitted to formCS"),
              QStringLiteral("warning tamvira.data: statement failed on VEDAVOZAVAR SQLSTATE 1 : no such table: "
                             "NOTABLE | SELECT nip FROM NOTABLE WHERE nip = ?")})
            QVERIFY2(log.contains(said), qPrintable(said + QStringLiteral("\n---\n") + log));
        // And what must never be there, in any case.
        const Installation& inst = Installation::current();
        // Each secret must be non-empty before the search, since an empty text is contained in any
        // log and would fail the check for the wrong reason.
        QStringList secrets = {QStringLiteral("admin"), QStringLiteral("budi"), dayKey,
                               inst.scrambleKey,        inst.defaultPassword,   gPWD,
                               templateText.left(16)};
        secrets += inst.knownPasswords;
        for (const QString& secret : secrets) {
            QVERIFY(!secret.isEmpty());
            QVERIFY2(!log.contains(secret, Qt::CaseSensitive), qPrintable(secret));
        }
        ServerClock::unpin();
        resetProgramState();
    }
};

QTEST_MAIN(tst_demolog)
#include "tst_demolog.moc"
