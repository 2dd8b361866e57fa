/*
 * Drives the setup window (formSETUP), the connect-progress window (formPROGRESSBAR) and the main
 * window (mdiUTAMA) through child widgets found by object name. MsgBox::queueAnswer loads answers
 * ahead of time and MsgBox::takeShown returns what was shown, so no box waits for a user.
 * Ping::setOverride swaps reachability for a lambda, and cleanup clears it after each test.
 * DrivenProgress stops the progress window's timers and fires them by hand, making each connection
 * attempt a single step. mdiUTAMA::registerWindow installs the factories that decide which window
 * each menu item opens.
 */
#include "data/ping.h"
#include "shell/formprogressbar.h"
#include "shell/formsetup.h"
#include "shell/globals.h"
#include "shell/installation.h"
#include "shell/mdiutama.h"
#include "shell/msgbox.h"
#include "shell/scramble.h"
#include "shell/tvrparm.h"
#include "support/testdb.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QThreadPool>
#include <QTimer>
#include <QtTest>
#include <atomic>

namespace {
// A window that asks for a given size, as a window's layout does.
class SizedWindow : public QWidget {
public:
    // The hint is fixed at construction, so a test chooses the size each sub-window asks for.
    explicit SizedWindow(const QSize& hint) : m_hint(hint) {}
    QSize sizeHint() const override { return m_hint; }

private:
    QSize m_hint;
};

// The connect-progress window with its timers stopped and driven tick by
// tick; a tick's ping is answered before the next.
struct DrivenProgress {
    // Members are initialised in declaration order: w must come before the two findChild lookups
    // that search it.
    formPROGRESSBAR w;
    QTimer* timer1 = w.findChild<QTimer*>("Timer1");
    // May be null; attempt checks before using it.
    QTimer* retry = w.findChild<QTimer*>("tmrRETRY");

    DrivenProgress()
    {
        // With both timers stopped, only tick drives the window.
        timer1->stop();
        w.findChild<QTimer*>("Timer2")->stop();
    }
    static void tick(QTimer* t)
    {
        // Emits timeout directly; waitForDone waits for any work the tick queued on the global
        // thread pool, and processEvents then delivers its results, so each ping is answered
        // before the next tick.
        QMetaObject::invokeMethod(t, "timeout");
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }
    // One attempt: the wait after a failure is over, then Timer1 ticks.
    void attempt()
    {
        // The one-second wait is stopped and its timeout fired, as if the second were over.
        if (retry) {
            retry->stop();
            tick(retry);
        }
        tick(timer1);
    }
};
} // namespace

// The setup window, the connect-progress window and the main window, driven as a user would.
class TestShellWindows : public QObject {
    Q_OBJECT
private:
    static QString stored(const char* k) { return tvrPARM::instance().getRParm(k, "<none>"); }

private slots:
    void init() { gAPPNAME = QStringLiteral("WINDOWS-TEST"); }
    // Removes the ping override so the next test does not inherit it.
    void cleanup() { Ping::setOverride({}); }

    void setupShowsDefaultsThenSavesTyped()
    {
        TestEnv env;
        // Set again once the environment exists, so the window writes and stored() reads under the
        // same name.
        gAPPNAME = QStringLiteral("WINDOWS-TEST");
        formSETUP w;
        w.show();
        auto* server = w.findChild<QLineEdit*>("txtSERVER");
        auto* db = w.findChild<QLineEdit*>("txtDBAR1");
        auto* uid = w.findChild<QLineEdit*>("txtUSERID");
        auto* pwd = w.findChild<QLineEdit*>("txtPWD");
        QCOMPARE(w.windowTitle(), QStringLiteral("FORM SETUP"));
        // An empty store shows the installation's defaults.
        QCOMPARE(server->text(), Installation::current().defaultServer);
        QCOMPARE(db->text(), QStringLiteral("TAMVIRA_AR"));
        QCOMPARE(uid->text(), QStringLiteral("sa"));
        QCOMPARE(pwd->text(), Installation::current().defaultPassword);
        QCOMPARE(pwd->echoMode(), QLineEdit::Password);

        server->setFocus();
        server->clear();
        QTest::keyClicks(server, "branchdb\\sql1");
        // The server box upper-cases what is typed; the user id at 301 keeps its case.
        QCOMPARE(server->text(), QStringLiteral("BRANCHDB\\SQL1"));
        QTest::keyClick(server, Qt::Key_Return);
        // Return moves focus to the database box; QTRY waits because the move may be delivered
        // later.
        QTRY_VERIFY(db->hasFocus());
        QCOMPARE(server->text(), QStringLiteral("BRANCHDB\\SQL1"));
        db->clear();
        QTest::keyClicks(db, "ar_x");
        QCOMPARE(db->text(), QStringLiteral("AR_X"));
        uid->clear();
        QTest::keyClicks(uid, "Kasir");
        QCOMPARE(uid->text(), QStringLiteral("Kasir"));
        pwd->clear();
        QTest::keyClicks(pwd, "s3cr;et");

        // Cancel at the question: nothing stored, window stays.
        MsgBox::queueAnswer(MsgBox::Cancel);
        w.findChild<QPushButton*>("cmdUpdate")->click();
        QVERIFY(w.isVisible());
        QCOMPARE(stored("COMPLETE"), QStringLiteral("<none>"));

        // Nothing is queued, so the box takes its default, which here lets the update go ahead and
        // closes the window.
        w.findChild<QPushButton*>("cmdUpdate")->click();
        const auto shown = MsgBox::takeShown();
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[1].text, QStringLiteral("This will update the windows registry."));
        QCOMPARE(shown[1].caption, QStringLiteral("Setup"));
        QCOMPARE(shown[1].icon, MsgBox::Exclamation);
        QCOMPARE(shown[1].buttons, MsgBox::OkCancel);
        QVERIFY(!w.isVisible());
        QCOMPARE(stored("SERVER"), QStringLiteral("BRANCHDB\\SQL1"));
        QCOMPARE(stored("DBAR1"), QStringLiteral("AR_X"));
        QCOMPARE(stored("UID"), QStringLiteral("Kasir"));
        // Only the password is stored scrambled, with the installation's key.
        QCOMPARE(stored("PWD"), scrambleTEXT("s3cr;et", Installation::current().scrambleKey));
        QCOMPARE(stored("COMPLETE"), QStringLiteral("1"));

        // Opened again, the stored password shows in clear (as stars).
        formSETUP again;
        // A new window unscrambles the stored password to fill the box.
        QCOMPARE(again.findChild<QLineEdit*>("txtPWD")->text(), QStringLiteral("s3cr;et"));
        QCOMPARE(again.findChild<QLineEdit*>("txtSERVER")->text(), QStringLiteral("BRANCHDB\\SQL1"));
    }

    // Text Windows-1252 cannot hold would be stored as "?": refused with a
    // word, and nothing is stored.
    void setupRefusesTextOutsideTheCodePage_data()
    {
        QTest::addColumn<QString>("boxName");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        const QString tail = QStringLiteral("\". Gunakan huruf Latin, angka dan tanda baca saja.");
        // The expected message quotes the first character that cannot be stored; the Chinese row
        // quotes only the first of its two.
        QTest::newRow("arabic password") << "txtPWD" << QStringLiteral("sandi\u0643")
                                         << QStringLiteral("Password tidak boleh berisi karakter \"\u0643") + tail;
        QTest::newRow("emoji password") << "txtPWD" << QStringLiteral("\U0001F511key")
                                        << QStringLiteral("Password tidak boleh berisi karakter \"\U0001F511") + tail;
        QTest::newRow("chinese server") << "txtSERVER" << QStringLiteral("DB\u670D\u52A1")
                                        << QStringLiteral("SQL Server tidak boleh berisi karakter \"\u670D") + tail;
    }
    void setupRefusesTextOutsideTheCodePage()
    {
        QFETCH(QString, boxName);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        TestEnv env;
        gAPPNAME = QStringLiteral("WINDOWS-TEST");
        formSETUP w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto* box = w.findChild<QLineEdit*>(boxName);
        box->setFocus();
        box->clear();
        for (qsizetype i = 0; i < typed.size(); ++i) {
            // A high surrogate is sent with its low half as one event, so the emoji arrives as a
            // single character; i then skips past the pair.
            const qsizetype n = typed.at(i).isHighSurrogate() ? 2 : 1;
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, typed.mid(i, n), Qt::NoModifier);
            i += n - 1;
        }
        QCOMPARE(box->text(), typed);
        // Focus is moved away so that 374 shows the window returning it to the offending box.
        w.findChild<QLineEdit*>("txtDBAR1")->setFocus();
        MsgBox::queueAnswer(MsgBox::Ok);
        w.findChild<QPushButton*>("cmdUpdate")->click();
        const auto shown = MsgBox::takeShown();
        // Only the warning is shown; the update question never comes.
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, message);
        QCOMPARE(shown[0].caption, QStringLiteral("Setup"));
        QCOMPARE(shown[0].icon, MsgBox::Exclamation);
        QVERIFY(w.isVisible());
        QCOMPARE(QApplication::focusWidget(), box);
        QCOMPARE(stored("COMPLETE"), QStringLiteral("<none>"));
        QCOMPARE(stored("PWD"), QStringLiteral("<none>"));
        QCOMPARE(stored("SERVER"), QStringLiteral("<none>"));
    }

    void clearItems()
    {
        TestEnv env;
        gAPPNAME = QStringLiteral("WINDOWS-TEST");
        formSETUP w;
        w.show();
        // Nothing stored: a clear message, not a failure.
        MsgBox::queueAnswer(MsgBox::Ok);
        w.findChild<QPushButton*>("cmdCLEAR")->click();
        auto shown = MsgBox::takeShown();
        // Two boxes: the Critical question, whose default is Cancel, answered Ok, then a notice
        // that nothing is stored.
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[0].text, QStringLiteral("This will clear the windows registry."));
        QCOMPARE(shown[0].icon, MsgBox::Critical);
        QCOMPARE(shown[0].defaultButton, MsgBox::Cancel);
        QVERIFY(shown[1].text.contains("nothing to clear"));
        tvrPARM::instance().setRParm("COMPLETE", "1");
        // The default button is Cancel: unanswered, nothing is removed.
        w.findChild<QPushButton*>("cmdCLEAR")->click();
        QCOMPARE(stored("COMPLETE"), QStringLiteral("1"));
        MsgBox::queueAnswer(MsgBox::Ok);
        w.findChild<QPushButton*>("cmdCLEAR")->click();
        QCOMPARE(stored("COMPLETE"), QStringLiteral("<none>"));
        QVERIFY(w.isVisible());
        // Drops the boxes shown so far so that only the help box is counted at 406.
        MsgBox::takeShown();
        w.findChild<QAction*>("kHelp")->trigger();
        shown = MsgBox::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, QStringLiteral("Display Help Screen."));
        QCOMPARE(shown[0].caption, kProgramTitle);
        w.findChild<QAction*>("kCancel")->trigger();
        QVERIFY(!w.isVisible());
    }

    void progressFirstPingAnswers()
    {
        TestEnv env;
        gHOST = QStringLiteral("DBHOST");
        gSERVER = QStringLiteral("DBHOST\\INST");
        // The stored server is host plus instance, scrambled; the label at 421 shows only the
        // host.
        gSERVERSTORED = scrambleTEXT(gSERVER, Installation::current().scrambleKey);
        Ping::setOverride([](const QString&) { return true; });
        formPROGRESSBAR w;
        QCOMPARE(w.findChild<QLabel*>("lblCAB")->text(), QStringLiteral("Connect ke server : DBHOST"));
        // exec runs the window's own timers; with every ping answered it accepts.
        QCOMPARE(w.exec(), int(QDialog::Accepted));
        QVERIFY(gCONNECTOK);
        // One successful attempt moves the bar by 2, the same step as a failure in
        // progressWrapsAndStops.
        QCOMPARE(w.findChild<QProgressBar*>("ProgressBar1")->value(), 2);
        // After connecting, gSERVER is cut down to the host, and the stored value becomes the
        // scrambled host.
        QCOMPARE(gSERVER, QStringLiteral("DBHOST"));
        QCOMPARE(stored("SERVER"), scrambleTEXT("DBHOST", Installation::current().scrambleKey));
    }

    void progressFallsBackFromKnownServer1To2()
    {
        TestEnv env;
        const Installation& inst = Installation::current();
        gSERVERSTORED = inst.knownServers[0];
        gSERVER = gHOST = unscrambleTEXT(gSERVERSTORED, inst.scrambleKey);
        const QString first = gHOST;
        const QString second = unscrambleTEXT(inst.knownServers[1], inst.scrambleKey);
        QStringList pinged;
        Ping::setOverride([&](const QString& h) {
            pinged << h;
            // Pings succeed only for the second known server, and only from the third ping on: the
            // first host fails, the window moves to known server 1, that fails once, then
            // succeeds.
            return h == second && pinged.size() >= 3;
        });
        DrivenProgress p;
        for (int i = 0; i < 3; ++i)
            p.attempt();
        QCOMPARE(p.w.result(), int(QDialog::Accepted));
        QCOMPARE(pinged, QStringList({first, second, second}));
        QVERIFY(gCONNECTOK);
        QCOMPARE(gSERVER, second);
        // The stored server is known server 1's scrambled form exactly.
        QCOMPARE(stored("SERVER"), inst.knownServers[1]);
    }

    void progressWrapsAndStops()
    {
        TestEnv env;
        gHOST = gSERVER = QStringLiteral("NOWHERE");
        gSERVERSTORED = scrambleTEXT(gSERVER, Installation::current().scrambleKey);
        std::atomic<int> pings = 0;
        Ping::setOverride([&pings](const QString&) {
            ++pings;
            return false;
        });
        DrivenProgress p;
        p.w.show();
        auto* bar = p.w.findChild<QProgressBar*>("ProgressBar1");
        for (int i = 0; i < 49; ++i)
            p.attempt();
        // Each failure adds 2, so 49 failures give 98; the 50th reaches the end and the bar starts
        // again from 0.
        QCOMPARE(bar->value(), 98);
        p.attempt(); // the 50th failure reaches the end and wraps
        QCOMPARE(pings.load(), 50);
        QCOMPARE(bar->value(), 0);
        p.attempt();
        QCOMPARE(bar->value(), 2);
        // After a failure the window moves to the first known server.
        QCOMPARE(p.w.findChild<QLabel*>("lblCAB")->text(),
                 QStringLiteral("Connect ke server : ") +
                     unscrambleTEXT(Installation::current().knownServers[0], Installation::current().scrambleKey));
        p.w.findChild<QPushButton*>("cmdSTOP")->click();
        // Stop closes the window without connecting and stores nothing.
        QVERIFY(!p.w.isVisible());
        QVERIFY(!gCONNECTOK);
        QCOMPARE(stored("SERVER"), QStringLiteral("<none>"));
    }

    // A name that cannot be resolved fails at once; the next ping waits a
    // second, not the next 1 ms tick.
    void progressRepeatsAFailedPingOncePerSecond()
    {
        TestEnv env;
        gHOST = gSERVER = QStringLiteral("NO-SUCH-NAME");
        gSERVERSTORED = scrambleTEXT(gSERVER, Installation::current().scrambleKey);
        std::atomic<int> pings = 0;
        Ping::setOverride([&pings](const QString&) {
            ++pings;
            return false;
        });
        DrivenProgress p;
        // The first tick pings once; the failure starts a one-second single-shot wait in tmrRETRY.
        p.tick(p.timer1);
        QCOMPARE(pings.load(), 1);
        QCOMPARE(p.w.findChild<QLabel*>("lblCAB")->text(),
                 QStringLiteral("Connect ke server : ") +
                     unscrambleTEXT(Installation::current().knownServers[0], Installation::current().scrambleKey));
        // Within the second, ticks ping nothing.
        for (int i = 0; i < 200; ++i)
            p.tick(p.timer1);
        // While the wait runs, Timer1 ticks send no ping.
        QCOMPARE(pings.load(), 1);
        QVERIFY(p.retry);
        QVERIFY(p.retry->isActive());
        QVERIFY(p.retry->isSingleShot());
        QCOMPARE(p.retry->interval(), 1000);
        // The second is over: the next tick pings once, then waits again.
        p.retry->stop();
        // Firing the wait's end sends no ping itself; the next Timer1 tick does.
        p.tick(p.retry);
        QCOMPARE(pings.load(), 1);
        p.tick(p.timer1);
        // The second tick finds a new wait running and sends nothing, so the count is 2, not 3.
        p.tick(p.timer1);
        QCOMPARE(pings.load(), 2);
        QVERIFY(p.retry->isActive());
        // A stop while waiting ends it; no ping follows.
        p.w.findChild<QPushButton*>("cmdSTOP")->click();
        // Stop ends a pending wait; later ticks of either timer send nothing.
        QVERIFY(!p.retry->isActive());
        p.tick(p.retry);
        p.tick(p.timer1);
        QCOMPARE(pings.load(), 2);
        QVERIFY(!gCONNECTOK);
    }

    void mainWindowMenu()
    {
        TestEnv env;
        mdiUTAMA w;
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("TAMVIRA FINANCE INDONESIA"));
        QStringList captions;
        for (QAction* a : w.findChild<QMenu*>("mnu_MENU")->actions())
            captions << (a->isSeparator() ? "-" : a->text());
        QCOMPARE(captions,
                 QStringList({"CS (FOTO KONSUMEN)", "PENGAJUAN PENGELUARAN BPKB", "-", "ABSEN", "REKAP ABSEN"}));
        QCOMPARE(w.findChild<QAction*>("mnuEXIT")->text(), QStringLiteral("EXIT"));
        for (int p = 1; p <= 13; ++p)
            QVERIFY(w.findChild<QLabel*>(QStringLiteral("Panel%1").arg(p)));
        QCOMPARE(w.panelText(6), QStringLiteral("Date"));

        // One instance per kind; showing again brings it to the front.
        int made = 0;
        // Registration is on the class, so it applies to main windows built afterwards; made
        // counts factory calls.
        mdiUTAMA::registerWindow("formLOGIN", [&made] {
            ++made;
            auto* login = new QWidget;
            login->setObjectName("formLOGIN");
            return login;
        });
        mdiUTAMA::registerWindow("formABSEN", [] { return new QWidget; });
        // A second window, because the menu items take their enabled state when the window is
        // built.
        mdiUTAMA menuAgain; // items enable for kinds that are registered
        QVERIFY(menuAgain.findChild<QAction*>("mnuMENU_4")->isEnabled());
        menuAgain.show();
        // Items 1 and 2 both open formLOGIN, setting nBAG to 0 and then 1 on the same window; the
        // factory runs once.
        menuAgain.findChild<QAction*>("mnuMENU_1")->trigger();
        QWidget* login = menuAgain.window("formLOGIN");
        QCOMPARE(login->property("nBAG").toInt(), 0);
        menuAgain.findChild<QAction*>("mnuMENU_4")->trigger();
        menuAgain.findChild<QAction*>("mnuMENU_2")->trigger();
        QCOMPARE(made, 1);
        QCOMPARE(login->property("nBAG").toInt(), 1);
        QCOMPARE(menuAgain.area()->activeSubWindow()->widget(), login);
        QCOMPARE(menuAgain.area()->subWindowList().size(), 2);
        menuAgain.findChild<QAction*>("mnuMENU_4")->trigger();
        // Showing formABSEN again brings it forward rather than adding a third sub-window.
        QCOMPARE(menuAgain.area()->subWindowList().size(), 2);
        menuAgain.findChild<QAction*>("mnuEXIT")->trigger();
        // EXIT closes this window, and w, the first one, is closed too.
        QTRY_VERIFY(!menuAgain.isVisible());
        QVERIFY(!w.isVisible());
    }

    // Each window opens at the size it asks for, within the frame, centred
    // with its top at a third of the free height; one maximised before does
    // not make the next one open maximised over it.
    void subWindowsOpenAtTheirOwnSize()
    {
        TestEnv env;
        mdiUTAMA::registerWindow("formABSEN", [] { return new SizedWindow(QSize(420, 330)); });
        mdiUTAMA::registerWindow("formLOGIN", [] { return new SizedWindow(QSize(300, 180)); });
        mdiUTAMA::registerWindow("formCS", [] { return new SizedWindow(QSize(3000, 2000)); });
        mdiUTAMA main;
        main.resize(1024, 720);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        // Placement is measured against the MDI area's viewport, not the main window.
        const QSize area = main.area()->viewport()->size();
        auto opened = [&](const QString& kind) {
            QWidget* w = main.showWindow(kind);
            for (QMdiSubWindow* s : main.area()->subWindowList())
                if (s->widget() == w)
                    return s;
            return static_cast<QMdiSubWindow*>(nullptr);
        };
        auto placed = [&](QMdiSubWindow* s) {
            // The size is the sub-window's own hint, frame included, bounded by the area. For
            // example, a free height of 600 with a 330-high window gives y = 270/3 = 90.
            const QSize size = s->sizeHint().boundedTo(area);
            return s->size() == size && s->x() == (area.width() - size.width()) / 2 &&
                   s->y() == (area.height() - size.height()) / 3;
        };

        QMdiSubWindow* station = opened("formABSEN");
        QVERIFY(placed(station));
        // Maximising a window must not make the next one open maximised.
        station->showMaximized();
        QVERIFY(station->isMaximized());
        QMdiSubWindow* login = opened("formLOGIN");
        QVERIFY(!login->isMaximized());
        QVERIFY(placed(login));
        QCOMPARE(main.area()->activeSubWindow(), login);
        QVERIFY(station->isMaximized()); // left as the user made it, behind
        // Larger than the frame: as large as the frame, no more.
        QMdiSubWindow* big = opened("formCS");
        QVERIFY(!big->isMaximized());
        // A hint larger than the area is cut to the area, which leaves no free space, so the
        // window sits at 0,0.
        QCOMPARE(big->size(), area);
        QCOMPARE(big->pos(), QPoint(0, 0));
        main.close();
    }
};

// Needs a full QApplication, since the tests create widgets.
QTEST_MAIN(TestShellWindows)
#include "tst_shellwindows.moc"
