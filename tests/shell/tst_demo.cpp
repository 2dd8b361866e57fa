#include "attendance/formabsen.h"
#include "data/serverclock.h"
#include "data/sql.h"
#include "devices/simulatedreader.h"
#include "shell/globals.h"
#include "shell/mdiutama.h"
#include "shell/mdlmain.h"
#include "shell/msgbox.h"
#include "app/program.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

// The demo as a newcomer meets it: a fresh demo folder, the start-up, a
// touch at the attendance station, then the login with the day's key.
class TestDemo : public QObject {
    Q_OBJECT
private slots:
    // install.ini (the scramble key, the default password) and the settings
    // file (the scrambled server password) are the owner's alone: a fresh
    // folder's, and those an older folder left readable.
    void secretsOwnerOnly()
    {
        const mode_t oldMask = ::umask(022);
        const auto restore = qScopeGuard([oldMask] { ::umask(oldMask); });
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
        ServerClock::pin(QDateTime(QDate(2026, 12, 14), QTime(7, 55, 30)));  // a Monday
        MsgBox::setScripted(true);
        prepareDemoFolder(dir.filePath("demo"));
        registerWindows();
        QVERIFY(Main());
        mdiUTAMA* main = mdiUTAMA::instance();
        QVERIFY(main);
        QVERIFY(MsgBox::takeShown().isEmpty());

        main->findChild<QAction*>("mnuMENU_4")->trigger();
        auto* absen = qobject_cast<formABSEN*>(main->area()->activeSubWindow()->widget());
        QVERIFY(absen);
        auto* reader = qobject_cast<SimulatedReader*>(absen->reader());
        QVERIFY(reader);
        QVERIFY(absen->findChild<QWidget*>("ReaderPanel"));
        // The station arms once its gallery, read off its thread, is back.
        QTRY_VERIFY(absen->gallery().size() > 0);
        reader->touch("1010001:1");
        QTRY_COMPARE(absen->findChild<QLabel*>("lblUSER")->text(),
                     QStringLiteral("SELAMAT PAGI,  BUDI SANTOSO (ID : 1010001)"));
        // The demo holds earlier days too: today's row is the touch's.
        QSqlQuery row = runQuery(cnUSER, "SELECT KETERANGAN, JAM, TELAT FROM ABSENKARYAWAN WHERE NIP = ? AND TANGGAL = ?",
                                 {"1010001", "2026-12-14"});
        QVERIFY(row.next());
        QCOMPARE(row.value(0).toString(), QStringLiteral("IN"));
        QCOMPARE(row.value(1).toString(), QStringLiteral("07:55:30"));
        QSqlQuery key = runQuery(cnAR, "SELECT mykey FROM GENERATE WHERE userid = ?", {"BUDI"});
        QVERIFY(key.next());
        const QString dayKey = key.value(0).toString();
        QCOMPARE(dayKey.size(), 10);

        main->findChild<QAction*>("mnuMENU_1")->trigger();
        QWidget* login = main->area()->activeSubWindow()->widget();
        QCOMPARE(login->objectName(), QStringLiteral("formLOGIN"));
        auto* user = login->findChild<QLineEdit*>("txtUSERID");
        user->setFocus();
        QTest::keyClicks(user, "budi");
        QTest::keyClick(user, Qt::Key_Return);
        QCOMPARE(login->findChild<QLineEdit*>("txtPASSWORD2")->text(), dayKey);
        QTest::keyClicks(login->findChild<QLineEdit*>("txtPASSWORD"), "budi");
        login->findChild<QPushButton*>("cmdOK")->click();
        QVERIFY(gLOGINOK);
        QCOMPARE(gUSERID, QStringLiteral("BUDI"));
        QCOMPARE(main->panelText(9), QStringLiteral("BUDI"));
        QVERIFY(MsgBox::takeShown().isEmpty());
        QCOMPARE(main->area()->activeSubWindow()->widget()->objectName(), QStringLiteral("formCS"));
        main->close();
        QTRY_VERIFY(!mdiUTAMA::instance());
        ServerClock::unpin();
    }
};

QTEST_MAIN(TestDemo)
#include "tst_demo.moc"
