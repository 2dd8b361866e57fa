/*
 * Drives the login window through the main MDI window with Qt Test, typing into its boxes and
 * pressing OK as a user would, against a test database seeded per case with branch users
 * (TBLUSER), head-office users (TBLUSER2) and attendance rows (GENERATE). Each case checks what
 * follows: which module window becomes active, the message boxes collected by MsgBox::takeShown,
 * the globals gLOGINOK and gUSERID, panel 9 of the main window and the Decision values the window
 * emits through its decided signal. init builds a fresh TestEnv, empties the three tables,
 * registers factories for formCS and formBPKB that build plain named widgets, and shows the main
 * window; cleanup destroys the window before the database. Seeded passwords go through
 * scrambleTEXT with the installation key.
 */
#include "app/program.h"
#include "data/serverclock.h"
#include "data/sql.h"
#include "login/formlogin.h"
#include "login/logingate.h"
#include "shell/globals.h"
#include "shell/installation.h"
#include "shell/mdiutama.h"
#include "shell/msgbox.h"
#include "shell/scramble.h"
#include "support/testdb.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QtTest>
#include <memory>

using LoginGate::Decision;

namespace {
// Module windows stand in for the real ones while a test wants them.
bool standIns = true;
// Returns a new parentless QWidget whose object name is the module name, so shownModule can read
// back which module opened. With standIns false it returns nullptr, which moduleMissing uses to
// make opening the module fail.
QWidget* standIn(const char* kind)
{
    if (!standIns)
        return nullptr;
    auto* w = new QWidget;
    w->setObjectName(QString::fromLatin1(kind));
    return w;
}

// Attendance stamps written into GENERATE.nmkomputer; admission pairs a kToday stamp with
// kTodayKey as mykey and any other stamp with kOldKey, and rows needing attendance expect
// kTodayKey in the key box only for a kToday stamp.
const QString kToday = QStringLiteral("14-12-2026 07:55:10");
const QString kYesterday = QStringLiteral("13-12-2026 07:50:00");
const QString kTodayKey = QStringLiteral("ab123CDEFG");
const QString kOldKey = QStringLiteral("zz999ZZZZZ");
} // namespace

class tst_formlogin : public QObject {
    Q_OBJECT

private:
    // Owns the test database; it must outlive main, which is why cleanup resets main first.
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<mdiUTAMA> main;
    // Every Decision the watched login window emitted during the current test, in order; init
    // clears it.
    QList<Decision> decisions;
    // A QPointer, so it becomes null once the window is deleted and openLogin then connects to the
    // next instance instead of skipping it.
    QPointer<formLOGIN> watched;

    // Every seeding helper scrambles its password with this key.
    static QString key() { return Installation::current().scrambleKey; }

    // A branch user; level -1 leaves TBLUSER without the name.
    static constexpr int kNullLevel = -99; // a TBLUSER row whose level is NULL
    // Rights are stored as 0 or 1 in accAPPLCS and accBPKB; for kNullLevel a null QVariant is
    // bound so the level column is NULL.
    static void branchUser(const QString& name, int level, bool cs, bool bpkb, const QString& pw)
    {
        if (level == -1)
            return;
        TestEnv::exec(
            cnAR, "INSERT INTO TBLUSER (namauser, password, level, accAPPLCS, accBPKB) VALUES (?, ?, ?, ?, ?)",
            {name, scrambleTEXT(pw, key()), level == kNullLevel ? QVariant() : QVariant(level), int(cs), int(bpkb)});
    }
    // Head-office rows carry only an ilevel and no module-right columns, and -1 again leaves the
    // table without the name.
    static void headOfficeUser(const QString& name, int level, const QString& pw)
    {
        if (level == -1)
            return;
        TestEnv::exec(cnUSER, "INSERT INTO TBLUSER2 (userid, password, ilevel) VALUES (?, ?, ?)",
                      {name, scrambleTEXT(pw, key()), level});
    }
    // The stamp goes into nmkomputer and the day key into mykey; tgl_in is fixed since no test
    // varies it, and status defaults to IN so the password test can pass OUT and watch it change.
    static void attendance(const QString& name, const QString& stamp, const QString& dayKey, const QString& pw,
                           const QString& status = QStringLiteral("IN"))
    {
        TestEnv::exec(cnAR,
                      "INSERT INTO GENERATE (userid, password, mykey, nmkomputer, status, tgl_in) "
                      "VALUES (?, ?, ?, ?, ?, ?)",
                      {name, scrambleTEXT(pw, key()), dayKey, stamp, status, QStringLiteral("2026-12-01 07:00:00")});
    }

    // Opens the login window through the menu handler, menu 1 for CS and 2 for BPKB, and returns
    // nullptr when no formLOGIN is registered in the main window.
    formLOGIN* openLogin(int menuIndex)
    {
        main->mnuMENU_Click(menuIndex);
        auto* w = qobject_cast<formLOGIN*>(main->window(QStringLiteral("formLOGIN")));
        // The menu can return a window already open (menuSwitchesModule), so the signal is
        // connected only on a new instance, keeping each decision recorded once.
        if (w && w != watched) {
            watched = w;
            connect(w, &formLOGIN::decided, this, [this](Decision d) { decisions << d; });
        }
        // Activation and focus on the user box let later key clicks and focus checks see the
        // window as a user would find it.
        if (w) {
            w->activateWindow();
            w->findChild<QLineEdit*>("txtUSERID")->setFocus();
        }
        return w;
    }
    // findChild gives nullptr for a missing name; callers dereference the result directly.
    static QLineEdit* box(formLOGIN* w, const char* name) { return w->findChild<QLineEdit*>(name); }

    // Types a name and leaves the box with Enter, as a user does.
    static void typeUser(formLOGIN* w, const QString& name)
    {
        // keyClicks appends to whatever the box holds, so callers that retype a name clear the box
        // first.
        QLineEdit* u = box(w, "txtUSERID");
        u->setFocus();
        QTest::keyClicks(u, name);
        QTest::keyClick(u, Qt::Key_Return);
    }
    // Clicks OK with the mouse, which also moves focus off the password box; the keys are appended
    // to existing password text.
    static void typePasswordAndOk(formLOGIN* w, const QString& pw)
    {
        QLineEdit* p = box(w, "txtPASSWORD");
        p->setFocus();
        QTest::keyClicks(p, pw);
        QTest::mouseClick(w->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
    }
    // Types text as keystrokes carrying it, one character (or surrogate pair) each.
    static void typeText(QLineEdit* e, const QString& text)
    {
        // Each event carries one character with Key_unknown so the box takes the text itself; a
        // high surrogate sends two code units in one event so a character outside the BMP arrives
        // whole. For "abc" plus one emoji (size 5), i runs 0, 1, 2, then at 3 sends mid(3, 2) and
        // the extra i += 1 ends the loop at 5.
        for (qsizetype i = 0; i < text.size(); ++i) {
            const qsizetype n = text.at(i).isHighSurrogate() ? 2 : 1;
            QTest::sendKeyEvent(QTest::Click, e, Qt::Key_unknown, text.mid(i, n), Qt::NoModifier);
            i += n - 1;
        }
    }
    // Empty when no subwindow is active or its widget is missing or hidden; otherwise the object
    // name standIn gave the module widget.
    QString shownModule() const
    {
        QMdiSubWindow* sub = main->area()->activeSubWindow();
        return sub && sub->widget() && sub->isVisible() ? sub->widget()->objectName() : QString();
    }
    static QStringList texts(const QList<MsgBox::Shown>& shown)
    {
        QStringList t;
        for (const MsgBox::Shown& s : shown)
            t << s.text;
        return t;
    }

private slots:
    // The database is opened and the three tables emptied before the main window exists, so no
    // window sees rows from an earlier test.
    void init()
    {
        env = std::make_unique<TestEnv>();
        env->openBranch();
        for (const char* t : {"DELETE FROM TBLUSER", "DELETE FROM GENERATE"})
            TestEnv::exec(cnAR, t);
        TestEnv::exec(cnUSER, "DELETE FROM TBLUSER2");
        // The two module factories are registered after registerWindows.
        registerWindows();
        mdiUTAMA::registerWindow(QStringLiteral("formCS"), [] { return standIn("formCS"); });
        mdiUTAMA::registerWindow(QStringLiteral("formBPKB"), [] { return standIn("formBPKB"); });
        // Reset each time because moduleMissing turns the module widgets off.
        standIns = true;
        decisions.clear();
        main = std::make_unique<mdiUTAMA>();
        main->show();
        // Keystrokes and focus checks in the tests need the main window to be the active window.
        QVERIFY(QTest::qWaitForWindowActive(main.get()));
    }
    void cleanup()
    {
        // Windows closed with deleteLater are only deleted when DeferredDelete events are flushed,
        // so the flush lets them go while the database in env is still open.
        main.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        env.reset();
    }

    // gLOGINOK and gUSERID are preset to show that opening the login window clears both; menu 1
    // gives nBAG 0.
    void opening()
    {
        gLOGINOK = true;
        gUSERID = QStringLiteral("EARLIER");
        formLOGIN* w = openLogin(1);
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("::. TAMVIRA FINANCE - CABANG JAKARTA TIMUR"));
        QCOMPARE(w->findChild<QLabel*>("lblKET")->text(), QStringLiteral("::. TAMVIRA FINANCE - CABANG JAKARTA TIMUR"));
        QVERIFY(!gLOGINOK);
        QCOMPARE(gUSERID, QString());
        QCOMPARE(w->property("nBAG").toInt(), 0);
        QCOMPARE(box(w, "txtUSERID")->maxLength(), 15);
        QCOMPARE(box(w, "txtPASSWORD")->echoMode(), QLineEdit::Password);

        // Upper case in the user box; Enter walks the three boxes in order.
        branchUser("ADMIN", 0, false, false, "admin");
        // The lower-case name is shown upper case, and for this level 0 user the key box is filled
        // with the name itself.
        typeUser(w, "admin");
        QCOMPARE(box(w, "txtUSERID")->text(), QStringLiteral("ADMIN"));
        QCOMPARE(QApplication::focusWidget(), box(w, "txtPASSWORD"));
        QCOMPARE(box(w, "txtPASSWORD2")->text(), QStringLiteral("ADMIN"));
        // With the password box empty, Enter only moves focus to the key box and raises no
        // message, as the final check shows.
        QTest::keyClick(box(w, "txtPASSWORD"), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), box(w, "txtPASSWORD2"));
        QCOMPARE(box(w, "txtPASSWORD")->text(), QString());
        QTest::keyClick(box(w, "txtPASSWORD2"), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("cmdOK"));
        QVERIFY(MsgBox::takeShown().isEmpty());
    }

    // Passwords seeded per row: "branch" in TBLUSER, "copy" in GENERATE, "office" in TBLUSER2. An
    // outcome starting with "form" is the module expected to open, one starting with "Anda" a
    // refusal for the module right, anything else a message on leaving the user box (empty keyBox)
    // or on OK.
    void admission_data()
    {
        QTest::addColumn<int>("level"); // TBLUSER level, -1: not there
        QTest::addColumn<bool>("cs");
        QTest::addColumn<bool>("bpkb");
        QTest::addColumn<int>("hoLevel");     // TBLUSER2 ilevel, -1: not there
        QTest::addColumn<QString>("stamp");   // GENERATE nmkomputer, empty: no row
        QTest::addColumn<int>("menu");        // 1 CS, 2 BPKB
        QTest::addColumn<QString>("typed");   // password typed
        QTest::addColumn<QString>("keyBox");  // "Key" box after leaving the user box
        QTest::addColumn<QString>("outcome"); // window opened, or the last message

        const QString cs = "formCS", bpkb = "formBPKB";
        const QString noCS = "Anda tidak punya hak akses untuk buka program CS...!";
        const QString noBPKB = "Anda tidak punya hak akses untuk buka program BPKB...!";
        const QString noFinger = "User Name : TESTER belum melakukan finger !!!";
        const QString wrong = "Password yang Anda masukan salah";
        // Branch password "branch", attendance copy "copy", head office "office".
        QTest::newRow("level 0, no attendance") << 0 << false << false << -1 << "" << 1 << "branch"
                                                << "ADMIN" << cs;
        QTest::newRow("level 0, old attendance") << 0 << false << false << -1 << kYesterday << 2 << "branch"
                                                 << "ADMIN" << bpkb;
        QTest::newRow("level 1") << 1 << false << false << -1 << "" << 2 << "branch"
                                 << "REGIONAL" << bpkb;
        // A level 1 user typing the attendance copy is refused, since only the branch password
        // counts for that level.
        QTest::newRow("level 1, copy password") << 1 << false << false << -1 << kToday << 1 << "copy"
                                                << "REGIONAL" << wrong;
        QTest::newRow("level -3") << -3 << false << false << -1 << "" << 1 << "branch"
                                  << "MANAGER" << cs;
        // Levels 2 to 5 need an attendance row stamped today and are checked against its copy;
        // level 2 opens either module without right flags, while levels 3, 4 and 5 also need
        // accAPPLCS or accBPKB.
        QTest::newRow("level 2, no attendance") << 2 << false << false << -1 << "" << 1 << ""
                                                << "" << noFinger;
        QTest::newRow("level 2, today") << 2 << false << false << -1 << kToday << 2 << "copy" << kTodayKey << bpkb;
        QTest::newRow("level 2, yesterday") << 2 << true << true << -1 << kYesterday << 1 << ""
                                            << "" << noFinger;
        QTest::newRow("level 2, branch password")
            << 2 << true << true << -1 << kToday << 1 << "branch" << kTodayKey << wrong;
        QTest::newRow("level 3 CS only, CS") << 3 << true << false << -1 << kToday << 1 << "copy" << kTodayKey << cs;
        QTest::newRow("level 3 CS only, BPKB")
            << 3 << true << false << -1 << kToday << 2 << "copy" << kTodayKey << noBPKB;
        QTest::newRow("level 5 BPKB only, CS")
            << 5 << false << true << -1 << kToday << 1 << "copy" << kTodayKey << noCS;
        QTest::newRow("level 5 BPKB only, BPKB")
            << 5 << false << true << -1 << kToday << 2 << "copy" << kTodayKey << bpkb;
        QTest::newRow("level 4 no rights") << 4 << false << false << -1 << kToday << 2 << "copy" << kTodayKey << noBPKB;
        QTest::newRow("level 3 both, yesterday") << 3 << true << true << -1 << kYesterday << 2 << ""
                                                 << "" << noFinger;
        QTest::newRow("level 3 both, no attendance") << 3 << true << true << -1 << "" << 1 << ""
                                                     << "" << noFinger;
        QTest::newRow("level 3 both, branch password")
            << 3 << true << true << -1 << kToday << 1 << "branch" << kTodayKey << wrong;
        // TBLUSER2 only: ilevel 0 and 2 open the module, ilevel 3 lacks the CS right.
        QTest::newRow("head office ilevel 2") << -1 << false << false << 2 << "" << 2 << "office"
                                              << "PUSAT" << bpkb;
        QTest::newRow("head office ilevel 0") << -1 << false << false << 0 << "" << 1 << "office"
                                              << "PUSAT" << cs;
        QTest::newRow("head office ilevel 3") << -1 << false << false << 3 << "" << 1 << "office"
                                              << "PUSAT" << noCS;
        QTest::newRow("head office, wrong") << -1 << false << false << 1 << "" << 1 << "branch"
                                            << "PUSAT" << wrong;
        // In both tables: shown as head office, judged by the branch row.
        QTest::newRow("both tables, branch password") << 3 << true << false << 0 << "" << 1 << "branch"
                                                      << "PUSAT" << cs;
        QTest::newRow("both tables, no right") << 3 << true << false << 0 << "" << 2 << "branch"
                                               << "PUSAT" << noBPKB;
        QTest::newRow("both tables, office password") << 3 << true << true << 0 << "" << 1 << "office"
                                                      << "PUSAT" << wrong;
        // A missing level grants nothing: attendance and the module right are needed.
        QTest::newRow("level NULL, no attendance") << kNullLevel << true << true << -1 << "" << 1 << ""
                                                   << "" << noFinger;
        QTest::newRow("level NULL, no right")
            << kNullLevel << false << false << -1 << kToday << 1 << "copy" << kTodayKey << noCS;
        QTest::newRow("level NULL, right")
            << kNullLevel << true << false << -1 << kToday << 1 << "copy" << kTodayKey << cs;
        QTest::newRow("unknown") << -1 << false << false << -1 << "" << 1 << ""
                                 << ""
                                 << "User Name : TESTER tidak terdaftar !!!";
    }
    // For example "level 3 CS only, BPKB": level 3 with only accAPPLCS, stamped kToday with
    // kTodayKey, menu 2; the key box shows kTodayKey, "copy" passes the password check and the
    // BPKB right refuses, so the decision is NoRightBPKB.
    void admission()
    {
        QFETCH(int, level);
        QFETCH(bool, cs);
        QFETCH(bool, bpkb);
        QFETCH(int, hoLevel);
        QFETCH(QString, stamp);
        QFETCH(int, menu);
        QFETCH(QString, typed);
        QFETCH(QString, keyBox);
        QFETCH(QString, outcome);
        const QString name = QStringLiteral("TESTER");
        branchUser(name, level, cs, bpkb, "branch");
        headOfficeUser(name, hoLevel, "office");
        // Only a kToday stamp gets the day key; any other stamp gets kOldKey, so it cannot pass as
        // today's attendance.
        if (!stamp.isEmpty())
            attendance(name, stamp, stamp == kToday ? kTodayKey : kOldKey, "copy");

        formLOGIN* w = openLogin(menu);
        QVERIFY(w);
        typeUser(w, name);
        if (keyBox.isEmpty()) {
            // Refused on leaving the box: emptied, focus kept.
            const QList<MsgBox::Shown> shown = MsgBox::takeShown();
            QCOMPARE(texts(shown), QStringList{outcome});
            QCOMPARE(shown.first().caption, QStringLiteral("Informasi"));
            QCOMPARE(shown.first().icon, MsgBox::Information);
            QCOMPARE(box(w, "txtUSERID")->text(), QString());
            QCOMPARE(QApplication::focusWidget(), box(w, "txtUSERID"));
            QCOMPARE(box(w, "txtPASSWORD2")->text(), QString());
            return;
        }
        QCOMPARE(box(w, "txtPASSWORD2")->text(), keyBox);
        QVERIFY(MsgBox::takeShown().isEmpty());
        // A QPointer records whether OK closed and deleted the window; the flush of DeferredDelete
        // events below makes that deletion happen before the checks.
        QPointer<formLOGIN> alive(w);
        typePasswordAndOk(w, typed);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        const QList<MsgBox::Shown> shown = MsgBox::takeShown();
        // Admission: the window is gone, the named module is active, the globals and panel 9 carry
        // the name, and exactly one Open decision was emitted.
        if (outcome.startsWith("form")) {
            QVERIFY(shown.isEmpty());
            QVERIFY(!alive);
            QCOMPARE(shownModule(), outcome);
            QVERIFY(gLOGINOK);
            QCOMPARE(gUSERID, name);
            QCOMPARE(main->panelText(9), name);
            QCOMPARE(decisions, QList<Decision>{outcome == "formCS" ? Decision::OpenCS : Decision::OpenBPKB});
        } else if (outcome.startsWith("Anda")) {
            // Refused for the module right after the window has closed.
            QCOMPARE(texts(shown), QStringList{outcome});
            // The right refusal carries a different caption from the Informasi boxes of the other
            // refusals.
            QCOMPARE(shown.first().caption, QStringLiteral("TAMVIRA"));
            QCOMPARE(shown.first().icon, MsgBox::Information);
            QVERIFY(!alive);
            QCOMPARE(shownModule(), QString());
            QCOMPARE(main->panelText(9), QString());
            QCOMPARE(decisions, QList<Decision>{menu == 1 ? Decision::NoRightCS : Decision::NoRightBPKB});
        } else {
            QCOMPARE(texts(shown), QStringList{outcome});
            QCOMPARE(shown.first().caption, QStringLiteral("Informasi"));
            QCOMPARE(shown.first().icon, MsgBox::Exclamation);
            QCOMPARE(shown.first().buttons, MsgBox::OkCancel);
            QVERIFY(alive && w->isVisible());
            QCOMPARE(QApplication::focusWidget(), box(w, "txtPASSWORD"));
            QVERIFY(!gLOGINOK);
            QVERIFY(decisions.isEmpty());
            QCOMPARE(main->panelText(9), QString());
        }
    }

    void quotedNameSendsNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("apostrophe") << "O'NEIL";
        QTest::newRow("backquote") << "AB`C";
    }
    // A name holding an apostrophe or backquote is refused before any statement reaches the
    // database, as the unchanged statementCount shows.
    void quotedNameSendsNothing()
    {
        QFETCH(QString, name);
        formLOGIN* w = openLogin(1);
        const qint64 before = statementCount();
        typeUser(w, name);
        QCOMPARE(statementCount(), before);
        const QList<MsgBox::Shown> shown = MsgBox::takeShown();
        QCOMPARE(texts(shown), QStringList{"Invalid User Name ....!"});
        QCOMPARE(shown.first().caption, QStringLiteral("Informasi"));
        QCOMPARE(box(w, "txtUSERID")->text(), QString());
        QCOMPARE(QApplication::focusWidget(), box(w, "txtUSERID"));

        // Leaving the box by clicking OK: refused once, and OK is not pressed.
        QTest::keyClicks(box(w, "txtUSERID"), name);
        // The click moves focus out of the user box, so the same check fires once, and OK's own
        // action does not follow: one message, window still open.
        QTest::mouseClick(w->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
        QCOMPARE(texts(MsgBox::takeShown()), QStringList{"Invalid User Name ....!"});
        QCOMPARE(QApplication::focusWidget(), box(w, "txtUSERID"));
        QVERIFY(w->isVisible());
    }

    // The stored copy is "Rahasia9": spaces around the typed text are ignored, while case, a
    // prefix or an empty password are refused.
    void password_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("admitted");
        QTest::newRow("exact") << "Rahasia9" << true;
        QTest::newRow("trailing spaces") << "Rahasia9   " << true;
        QTest::newRow("leading spaces") << "  Rahasia9" << true;
        QTest::newRow("other case") << "rahasia9" << false;
        QTest::newRow("upper case") << "RAHASIA9" << false;
        QTest::newRow("prefix") << "Rahasia" << false;
        QTest::newRow("empty") << "" << false;
    }
    void password()
    {
        QFETCH(QString, typed);
        QFETCH(bool, admitted);
        // The attendance copy is compared for a level 3 user.
        branchUser("SITI", 3, true, false, "old-one");
        attendance("SITI", kToday, kTodayKey, "Rahasia9", "OUT");
        formLOGIN* w = openLogin(1);
        typeUser(w, "SITI");
        typePasswordAndOk(w, typed);
        QCOMPARE(texts(MsgBox::takeShown()),
                 admitted ? QStringList() : QStringList{"Password yang Anda masukan salah"});
        QCOMPARE(gLOGINOK, admitted);
        // The attendance row is marked in only by a successful login.
        QCOMPARE(TestEnv::scalar(cnAR, "SELECT status FROM GENERATE WHERE userid = ?", {"SITI"}).toString(),
                 admitted ? QStringLiteral("IN") : QStringLiteral("OUT"));
    }

    // Stored forms that begin or end with white space other than a space
    // (tab, line break, no-break space): only spaces are trimmed, so the
    // right password still opens the module.
    void storedFormEdges_data()
    {
        QTest::addColumn<QString>("table"); // where the password compared is kept
        QTest::addColumn<int>("code");      // Windows-1252 code at the stored form's edge
        QTest::addColumn<bool>("atEnd");
        QTest::newRow("branch, leading tab") << "TBLUSER" << 9 << false;
        QTest::newRow("branch, trailing line feed") << "TBLUSER" << 10 << true;
        QTest::newRow("attendance copy, leading carriage return") << "GENERATE" << 13 << false;
        QTest::newRow("attendance copy, trailing no-break space") << "GENERATE" << 0xA0 << true;
        QTest::newRow("head office, leading no-break space") << "TBLUSER2" << 0xA0 << false;
        QTest::newRow("head office, trailing vertical tab") << "TBLUSER2" << 11 << true;
    }
    void storedFormEdges()
    {
        QFETCH(QString, table);
        QFETCH(int, code);
        QFETCH(bool, atEnd);
        // The one character that scrambles to `code` at that edge of the password.
        QString pw = QStringLiteral("kunci9");
        // For the end case the padding of pw.size() "x" characters puts the code at index 6, where
        // the appended character will sit in "kunci9" plus one; unscrambling yields the character
        // to type, and the comparison below confirms its scrambled form lands on the code.
        const QChar edge = atEnd ? unscrambleTEXT(QString(pw.size(), u'x') + cp1252Char(code), key()).back()
                                 : unscrambleTEXT(QString(cp1252Char(code)), key()).front();
        pw = atEnd ? pw + edge : edge + pw;
        const QString stored = scrambleTEXT(pw, key());
        QCOMPARE(atEnd ? stored.back() : stored.front(), cp1252Char(code));
        // The character must lie above a space and below 256 so keyClicks can type it and it is
        // not itself a trimmed space.
        QVERIFY(edge.unicode() > 32 && edge.unicode() < 256); // typeable

        const QString name = QStringLiteral("TESTER");
        if (table == "TBLUSER2") {
            headOfficeUser(name, 0, pw);
        } else if (table == "TBLUSER") {
            branchUser(name, 0, false, false, pw);
        } else {
            // For the attendance case the branch password differs and the user is level 3 with
            // both rights, so only the copy in GENERATE can match.
            branchUser(name, 3, true, true, "other");
            attendance(name, kToday, kTodayKey, pw);
        }
        formLOGIN* w = openLogin(1);
        typeUser(w, name);
        typePasswordAndOk(w, pw);
        QCOMPARE(texts(MsgBox::takeShown()), QStringList());
        QVERIFY(gLOGINOK);
        QCOMPARE(shownModule(), QStringLiteral("formCS"));
    }

    // A character Windows-1252 has no code for would be scrambled as "?":
    // refused with a word, never compared.
    void passwordOutsideTheCodePage_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shownChar");
        QTest::newRow("arabic") << QStringLiteral("kunci\u0639") << QStringLiteral("\u0639");
        QTest::newRow("chinese") << QStringLiteral("\u5BC6\u7801abc") << QStringLiteral("\u5BC6");
        QTest::newRow("emoji") << QStringLiteral("abc\U0001F600") << QStringLiteral("\U0001F600");
    }
    void passwordOutsideTheCodePage()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shownChar);
        // The password as a scrambler that writes "?" for such characters keeps it.
        QString asQuestionMarks;
        // toUcs4 makes a surrogate pair one code point, so "kunci" plus an Arabic letter becomes
        // "kunci?" and the emoji row one "?"; seeding that form means a comparison, had it run,
        // would succeed, so the refusal shows the check comes first.
        for (const uint c : typed.toUcs4())
            asQuestionMarks += c < 0x100 ? QString(QChar(c)) : QStringLiteral("?");
        branchUser("SITI", 0, true, true, asQuestionMarks);
        formLOGIN* w = openLogin(1);
        typeUser(w, "SITI");
        QLineEdit* p = box(w, "txtPASSWORD");
        p->setFocus();
        // keyClicks cannot carry these characters, so typeText delivers them as text and the next
        // check confirms the box holds them.
        typeText(p, typed);
        QCOMPARE(p->text(), typed);
        QTest::mouseClick(w->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
        const QList<MsgBox::Shown> shown = MsgBox::takeShown();
        // The message names the first character outside the code page, as the Chinese row shows
        // with two such characters.
        QCOMPARE(texts(shown), QStringList{QStringLiteral("Password tidak boleh berisi karakter \"") + shownChar +
                                           QStringLiteral("\". Gunakan huruf Latin, angka dan tanda baca saja.")});
        QCOMPARE(shown.first().caption, QStringLiteral("Informasi"));
        QCOMPARE(shown.first().icon, MsgBox::Exclamation);
        QVERIFY(!gLOGINOK);
        QVERIFY(w->isVisible());
        QCOMPARE(QApplication::focusWidget(), p);
    }

    // The server clock is pinned ten seconds before midnight on the same day as kToday while the
    // key is shown, then five seconds after midnight before OK; the attendance is no longer
    // today's, so OK refuses it and sends focus back to the user box.
    void attendanceMidnight()
    {
        // Shown the key just before midnight; the day has changed when OK is pressed.
        ServerClock::pin(QDateTime(QDate(2026, 12, 14), QTime(23, 59, 50)));
        branchUser("DEWI", 5, false, true, "dewi");
        attendance("DEWI", kToday, kTodayKey, "dewi");
        formLOGIN* w = openLogin(2);
        typeUser(w, "DEWI");
        QCOMPARE(box(w, "txtPASSWORD2")->text(), kTodayKey);
        ServerClock::pin(QDateTime(QDate(2026, 12, 15), QTime(0, 0, 5)));
        typePasswordAndOk(w, "dewi");
        const QList<MsgBox::Shown> shown = MsgBox::takeShown();
        QCOMPARE(texts(shown), QStringList{"User Name DEWI belum melakukan finger "});
        QCOMPARE(shown.first().icon, MsgBox::Exclamation);
        QCOMPARE(QApplication::focusWidget(), box(w, "txtUSERID"));
        QVERIFY(!gLOGINOK);
    }

    void levelFollowsTheNameChecked()
    {
        branchUser("REGIONAL", 1, false, false, "regional");
        branchUser("AGUS", 4, true, true, "agus");
        branchUser("BOTH", 3, true, true, "both");
        headOfficeUser("BOTH", 0, "office");
        branchUser("MANAGER", 2, false, false, "manager");
        attendance("MANAGER", kToday, kTodayKey, "manager");

        // A level-1 name, then a level-4 name typed without leaving the box:
        // OK checks the new name first, so the attendance is still required.
        formLOGIN* w = openLogin(1);
        typeUser(w, "REGIONAL");
        // nUSERLEVEL now holds the level 1 of REGIONAL, the level that would waive attendance.
        QCOMPARE(w->nUSERLEVEL(), 1);
        QLineEdit* u = box(w, "txtUSERID");
        u->clear();
        QTest::keyClicks(u, "AGUS");
        box(w, "txtPASSWORD")->setText("agus");
        // click() moves no focus, so no leave-the-box check runs; the refusal shows OK itself
        // looks up AGUS, level 4, instead of keeping level 1.
        w->findChild<QPushButton*>("cmdOK")->click();
        QCOMPARE(texts(MsgBox::takeShown()), QStringList{"User Name : AGUS belum melakukan finger !!!"});
        QVERIFY(!gLOGINOK);

        // A level-2 name, then a name of both tables: judged as in a new window.
        typeUser(w, "MANAGER");
        QCOMPARE(w->nUSERLEVEL(), 2);
        u->setFocus();
        u->clear();
        typeUser(w, "BOTH");
        // BOTH takes ilevel 0 from TBLUSER2, replacing the 2 left by MANAGER, while the password
        // check still uses the branch row's "both".
        QCOMPARE(w->nUSERLEVEL(), 0);
        // Cleared so the appended keys form exactly "both".
        box(w, "txtPASSWORD")->clear();
        typePasswordAndOk(w, "both");
        QVERIFY(MsgBox::takeShown().isEmpty());
        QVERIFY(gLOGINOK);
        QCOMPARE(shownModule(), QStringLiteral("formCS"));
    }

    // The menu reuses the open login window instead of opening a second one, and only changes nBAG
    // from 0 to 1, so the later admission opens BPKB.
    void menuSwitchesModule()
    {
        branchUser("MAYA", 3, false, true, "maya");
        attendance("MAYA", kToday, kTodayKey, "maya");
        formLOGIN* w = openLogin(1);
        QCOMPARE(w->property("nBAG").toInt(), 0);
        main->findChild<QAction*>("mnuMENU_2")->trigger();
        QCOMPARE(main->window(QStringLiteral("formLOGIN")), w);
        QCOMPARE(main->area()->subWindowList().size(), 1);
        QCOMPARE(w->property("nBAG").toInt(), 1);
        typeUser(w, "MAYA");
        typePasswordAndOk(w, "maya");
        QVERIFY(MsgBox::takeShown().isEmpty());
        QCOMPARE(decisions, QList<Decision>{Decision::OpenBPKB});
        QCOMPARE(shownModule(), QStringLiteral("formBPKB"));
        QCOMPARE(main->panelText(9), QStringLiteral("MAYA"));
    }

    void moduleMissing()
    {
        // With no module widget the decision is still OpenCS and the login counts, but a message
        // follows and no subwindow remains, the login window included.
        standIns = false;
        branchUser("ADMIN", 0, true, true, "admin");
        formLOGIN* w = openLogin(1);
        typeUser(w, "ADMIN");
        typePasswordAndOk(w, "admin");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(decisions, QList<Decision>{Decision::OpenCS});
        QCOMPARE(texts(MsgBox::takeShown()), QStringList{"Modul CS (FOTO KONSUMEN) belum tersedia pada program ini."});
        QVERIFY(main->area()->subWindowList().isEmpty());
        QVERIFY(gLOGINOK);
    }

    void cancelAndFailure()
    {
        branchUser("ADMIN", 0, true, true, "admin");
        formLOGIN* w = openLogin(1);
        typeUser(w, "ADMIN");
        // A failing statement ends in its description; the window stays.
        TestEnv::exec(cnAR, "DROP TABLE GENERATE");
        typePasswordAndOk(w, "admin");
        const QList<MsgBox::Shown> shown = MsgBox::takeShown();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown.first().text.contains("GENERATE", Qt::CaseInsensitive), qPrintable(shown.first().text));
        QCOMPARE(shown.first().icon, MsgBox::NoIcon);
        QCOMPARE(shown.first().caption, kProgramTitle);
        QVERIFY(!gLOGINOK);
        QVERIFY(w->isVisible());

        QPointer<formLOGIN> alive(w);
        // Cancel closes and deletes the window without a decision and leaves gLOGINOK false.
        QTest::mouseClick(w->findChild<QPushButton*>("cmdCANCEL"), Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!alive);
        QVERIFY(main->area()->subWindowList().isEmpty());
        QVERIFY(!gLOGINOK);
        QVERIFY(decisions.isEmpty());
    }
};

// QTEST_MAIN builds the application object the widgets need and runs each private slot, with init
// and cleanup around each one.
QTEST_MAIN(tst_formlogin)
#include "tst_formlogin.moc"
