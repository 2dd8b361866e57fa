/*
 * Drives the demo folder and start-up as a newcomer would. folderKeepsItsReader and
 * secretsOwnerOnly call prepareDemoFolder in a temporary directory, check what it left on disk,
 * then call resetProgramState. clockInThenLogIn pins ServerClock, runs Main and works the main
 * window's menu actions. It touches the simulated reader at the attendance station, then logs in
 * with the day's key read back from the database. With MsgBox in scripted mode, messages are
 * recorded rather than shown, so each test reads them back with takeShown.
 */
#include "app/program.h"
#include "attendance/formabsen.h"
#include "data/apperror.h"
#include "data/serverclock.h"
#include "data/sql.h"
#include "devices/simulatedreader.h"
#include "shell/globals.h"
#include "shell/installation.h"
#include "shell/mdiutama.h"
#include "shell/mdlmain.h"
#include "shell/msgbox.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

// The demo as a newcomer meets it: a fresh demo folder, the start-up, a
// touch at the attendance station, then the login with the day's key.
class TestDemo : public QObject {
    Q_OBJECT
    // Every stored finger of the folder's user database, in one text.
    static QString fingersOf(const QString& folder)
    {
        QString all;
        {
            // The connection lives in an inner scope so the QSqlDatabase handle is destroyed
            // before removeDatabase runs; removing a connection whose handle is still alive leaves
            // it in use and Qt warns.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fingers-read"));
            db.setDatabaseName(
                QDir(folder).filePath(QStringLiteral("db/") + kUserDatabase + QStringLiteral(".sqlite")));
            // A database that will not open yields an empty text, so a caller that needs fingers
            // fails its own check instead of erroring here.
            if (db.open()) {
                // ORDER BY 1 sorts the whole UNION ALL by nip. Both tables' rows are joined into
                // one text, so two reads compare equal only when each nip and both fingers are
                // unchanged.
                QSqlQuery q(QStringLiteral("SELECT nip, finger1, finger2 FROM DATAKARYAWAN UNION ALL "
                                           "SELECT nip, finger1, finger2 FROM DATAKARYAWAN2 ORDER BY 1"),
                            db);
                while (q.next())
                    all += q.value(0).toString() + q.value(1).toString() + q.value(2).toString();
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("fingers-read"));
        return all;
    }

private slots:
    // The virtual image reader's first start enrolls the demo fingers anew:
    // it never does so in a folder made for another reader, nor the other
    // way round; other readers leave the fingers as they are.
    void folderKeepsItsReader_data()
    {
        // Each row gives the reader the folder was made for and the reader then asked for; refused
        // says whether the second prepareDemoFolder must throw the AppError.
        QTest::addColumn<QString>("made");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<bool>("refused");
        QTest::newRow("simulated folder, virtual image reader") << "simulated"
                                                                << "virtual-image" << true;
        QTest::newRow("virtual image folder, simulated reader") << "virtual-image"
                                                                << "simulated" << true;
        QTest::newRow("simulated folder, simulated reader") << "simulated"
                                                            << "simulated" << false;
        // A real reader asked of a simulated folder is accepted: the refusal only guards the two
        // demo readers' folders from each other.
        QTest::newRow("simulated folder, a real reader") << "simulated"
                                                         << "libfprint" << false;
    }
    void folderKeepsItsReader()
    {
        QFETCH(QString, made);
        QFETCH(QString, asked);
        QFETCH(bool, refused);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("demo"));
        QString fingers;
        // A simulated folder is made in full, so its fingers can be compared after the second
        // call. The other kind gets only an install.ini naming its reader, so fingers stays empty
        // and that comparison is skipped.
        if (made == QLatin1String("simulated")) {
            prepareDemoFolder(folder);
            fingers = fingersOf(folder);
            QVERIFY(!fingers.isEmpty());
        } else {
            // As the virtual reader's first start leaves it (its enrollment is tst_demovirtual's).
            QDir().mkpath(folder);
            writeDemoInstallation(QDir(folder).filePath(QStringLiteral("install.ini")), made);
        }
        QString error;
        // When the call throws, the QVERIFY is skipped and error holds the description; when it
        // returns, its result must be non-empty and error stays empty.
        try {
            QVERIFY(!prepareDemoFolder(folder, asked).isEmpty());
        } catch (const AppError& e) {
            error = e.description();
        }
        if (refused)
            QCOMPARE(error, QStringLiteral("The demo folder %1 was made for the %2 reader; the %3 reader would "
                                           "replace its fingers. Give that reader a folder of its own "
                                           "(./scripts/demo.sh --virtual-reader adds \"-virtual\" to the folder's "
                                           "name).")
                                .arg(QDir::toNativeSeparators(folder), made, asked));
        else
            QCOMPARE(error, QString());
        // Refused or not, the stored fingers must equal those read before the second call.
        if (!fingers.isEmpty())
            QCOMPARE(fingersOf(folder), fingers);
        resetProgramState();
    }

    // install.ini (the scramble key, the default password) and the settings
    // file (the scrambled server password) are the owner's alone: a fresh
    // folder's, and those an older folder left readable.
    void secretsOwnerOnly()
    {
        // Under a umask of 022, new files are group- and other-readable. So the fresh-folder check
        // shows that prepareDemoFolder sets the bits itself; the guard restores the old mask on
        // every return.
        const mode_t oldMask = ::umask(022);
        const auto restore = qScopeGuard([oldMask] { ::umask(oldMask); });
        // Every group and other bit. The first check also masks in the owner's read and write, so
        // within those bits only the owner's read and write may be set.
        constexpr QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther |
                                              QFile::WriteOther | QFile::ExeGroup | QFile::ExeOther;
        QTemporaryDir dir;
        const QString demo = dir.filePath("demo");
        const QStringList secrets = {demo + "/install.ini", demo + "/settings/TAMVIRA/TAMVIRA-DEMO.ini"};
        prepareDemoFolder(demo);
        for (const QString& file : secrets) {
            QVERIFY2(QFile::exists(file), qPrintable(file));
            QCOMPARE(QFileInfo(file).permissions() & (others | QFile::ReadOwner | QFile::WriteOwner),
                     QFile::ReadOwner | QFile::WriteOwner);
            // Makes each file readable by group and others, as an older folder could have left it,
            // so the second call must narrow it again.
            QVERIFY(QFile::setPermissions(file,
                                          QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
        }
        prepareDemoFolder(demo);
        for (const QString& file : secrets)
            QCOMPARE(QFileInfo(file).permissions() & others, QFile::Permissions());
        resetProgramState();
    }

    void clockInThenLogIn()
    {
        QTemporaryDir dir;
        // Pinned so the touch is journaled on 2026-12-14 at 07:55:30, the date and time the row
        // query below looks for.
        ServerClock::pin(QDateTime(QDate(2026, 12, 14), QTime(7, 55, 30))); // a Monday
        MsgBox::setScripted(true);
        prepareDemoFolder(dir.filePath("demo"));
        registerWindows();
        QVERIFY(Main());
        mdiUTAMA* main = mdiUTAMA::instance();
        QVERIFY(main);
        QVERIFY(MsgBox::takeShown().isEmpty());

        // mnuMENU_4 opens the attendance station as the active subwindow, from which the reader
        // and its gallery are read.
        main->findChild<QAction*>("mnuMENU_4")->trigger();
        auto* absen = qobject_cast<formABSEN*>(main->area()->activeSubWindow()->widget());
        QVERIFY(absen);
        auto* reader = qobject_cast<SimulatedReader*>(absen->reader());
        QVERIFY(reader);
        QVERIFY(absen->findChild<QWidget*>("ReaderPanel"));
        // The station arms once its gallery, read off its thread, is back.
        QTRY_VERIFY(absen->gallery().size() > 0);
        // The part after the colon picks the finger; tst_demovirtual's rows use ':2' for a second
        // finger.
        reader->touch("1010001:1");
        // Polls with the event loop running until the station's label shows the greeting for the
        // touched employee.
        QTRY_COMPARE(absen->findChild<QLabel*>("lblUSER")->text(),
                     QStringLiteral("SELAMAT PAGI,  BUDI SANTOSO (ID : 1010001)"));
        // The demo holds earlier days too: today's row is the touch's.
        QSqlQuery row =
            runQuery(cnUSER, "SELECT KETERANGAN, JAM, TELAT FROM ABSENKARYAWAN WHERE NIP = ? AND TANGGAL = ?",
                     {"1010001", "2026-12-14"});
        QVERIFY(row.next());
        QCOMPARE(row.value(0).toString(), QStringLiteral("IN"));
        QCOMPARE(row.value(1).toString(), QStringLiteral("07:55:30"));
        // The key is read straight from GENERATE so the login form's filled-in second password can
        // be compared with it; it must be ten characters long.
        QSqlQuery key = runQuery(cnAR, "SELECT mykey FROM GENERATE WHERE userid = ?", {"BUDI"});
        QVERIFY(key.next());
        const QString dayKey = key.value(0).toString();
        QCOMPARE(dayKey.size(), 10);

        main->findChild<QAction*>("mnuMENU_1")->trigger();
        QWidget* login = main->area()->activeSubWindow()->widget();
        QCOMPARE(login->objectName(), QStringLiteral("formLOGIN"));
        auto* user = login->findChild<QLineEdit*>("txtUSERID");
        // Return in the user field makes the form fill txtPASSWORD2, which must equal the day's
        // key read above.
        user->setFocus();
        QTest::keyClicks(user, "budi");
        QTest::keyClick(user, Qt::Key_Return);
        QCOMPARE(login->findChild<QLineEdit*>("txtPASSWORD2")->text(), dayKey);
        QTest::keyClicks(login->findChild<QLineEdit*>("txtPASSWORD"), "budi");
        login->findChild<QPushButton*>("cmdOK")->click();
        // The typed 'budi' ends up as BUDI in gUSERID and in status panel 9, with no message
        // recorded and formCS left as the active window.
        QVERIFY(gLOGINOK);
        QCOMPARE(gUSERID, QStringLiteral("BUDI"));
        QCOMPARE(main->panelText(9), QStringLiteral("BUDI"));
        QVERIFY(MsgBox::takeShown().isEmpty());
        QCOMPARE(main->area()->activeSubWindow()->widget()->objectName(), QStringLiteral("formCS"));
        // The window may take event-loop turns to go away, so the test waits until instance() is
        // null before unpinning the clock.
        main->close();
        QTRY_VERIFY(!mdiUTAMA::instance());
        ServerClock::unpin();
    }
};

QTEST_MAIN(TestDemo)
#include "tst_demo.moc"
