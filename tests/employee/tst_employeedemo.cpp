#include "app/program.h"
#include "attendance/formabsen.h"
#include "data/serverclock.h"
#include "data/sql.h"
#include "devices/capturesession.h"
#include "devices/simulatedreader.h"
#include "employee/employeephoto.h"
#include "employee/formkaryawan.h"
#include "shell/filedialog.h"
#include "shell/globals.h"
#include "shell/mdiutama.h"
#include "shell/mdlmain.h"
#include "shell/msgbox.h"
#include "support/modaldriver.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

// The employee windows as the demo offers them: a level-2 user opens
// DAFTAR at the station, adds a newcomer from head office with a webcam
// photo, stores a finger picture and enrolls a finger with the demo panel;
// back at the station the newcomer is recognised. A new employee without a
// NIP gets a temporary number.
class tst_employeedemo : public QObject {
    Q_OBJECT

    static QPushButton* button(QWidget* w, const char* name) { return w->findChild<QPushButton*>(name); }
    static QLineEdit* box(QWidget* w, const char* name) { return w->findChild<QLineEdit*>(name); }
    static void typeAndEnter(QWidget* w, const char* name, const QString& text)
    {
        QLineEdit* b = box(w, name);
        b->setFocus();
        QTest::keyClicks(b, text);
        QTest::keyClick(b, Qt::Key_Return);
    }
    // The demo panel's Touch button with the given finger chosen.
    static void touchWithPanel(QWidget* w, const QString& identity)
    {
        auto* panel = w->findChild<QWidget*>("ReaderPanel");
        QVERIFY(panel);
        auto* combo = panel->findChild<QComboBox*>("cboIDENTITY");
        const int i = combo->findData(identity);
        QVERIFY2(i >= 0, qPrintable(identity));
        combo->setCurrentIndex(i);
        button(panel, "cmdTOUCH")->click();
        QCoreApplication::processEvents();
    }
    // Touches the station with a finger, lets it show the result and wait for the next one.
    static void touchStation(formABSEN* absen, const QString& identity)
    {
        auto* sim = qobject_cast<SimulatedReader*>(absen->reader());
        QSignalSpy armed(absen, &formABSEN::armed);
        sim->touch(identity);
        QTRY_VERIFY(absen->findChild<QLabel*>("lblUSER")->text().contains(identity.section(':', 0, 0)));
        QTRY_VERIFY(!armed.isEmpty());
    }
    static bool hasPrint(const Gallery& g, const QByteArray& templ)
    {
        for (int i = 0; i < g.size(); ++i)
            if (g.prints->at(i).bytes() == templ)
                return true;
        return false;
    }
    static formKARYAWAN* openDaftar(formABSEN* absen)
    {
        auto* daftar = absen->findChild<QPushButton*>("cmdDAFTAR");
        if (daftar->isHidden())
            return nullptr;
        daftar->click();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* k = qobject_cast<formKARYAWAN*>(w))
                return k;
        return nullptr;
    }

private slots:
    void addEnrollAndGreet()
    {
        QTemporaryDir dir;
        ServerClock::pin(QDateTime(QDate(2026, 12, 14), QTime(7, 55, 30)));
        MsgBox::setScripted(true);
        FileDialog::setScripted(true);
        prepareDemoFolder(dir.filePath("demo"));
        wireDevices();
        registerWindows();
        QVERIFY(Main());
        mdiUTAMA* main = mdiUTAMA::instance();
        main->findChild<QAction*>("mnuMENU_4")->trigger();
        auto* absen = qobject_cast<formABSEN*>(main->area()->activeSubWindow()->widget());
        QVERIFY(absen);
        auto* sim = qobject_cast<SimulatedReader*>(absen->reader());
        QVERIFY(sim);
        sim->setTouchTiming(0, 0); // answers at once: nothing here waits on the clock
        // The station arms once its gallery, read off its thread, is back.
        QTRY_VERIFY(absen->gallery().size() > 0);

        // RUDI HARTONO's user MANAGER is of level 2.
        touchStation(absen, "1010005:1");
        // The button follows once the touch has reached the server, off the station's thread.
        QTRY_VERIFY(!absen->findChild<QPushButton*>("cmdDAFTAR")->isHidden());
        formKARYAWAN* k = openDaftar(absen);
        QVERIFY(k);
        QCOMPARE(k->admittedUser(), QStringLiteral("MANAGER"));
        QVERIFY(k->isModal());
        QVERIFY(!absen->isEnabled());
        QVERIFY(!absen->findChild<QTimer*>("tmrREARM")->isActive()); // the station lends its reader
        QVERIFY(QTest::qWaitForWindowActive(k));
        QSignalSpy armedWhileLent(absen, &formABSEN::armed);
        sim->unplug();
        QCoreApplication::processEvents();
        QSignalSpy back(sim, &FingerReader::plugged);
        sim->plug(); // a reader back while lent is not taken back
        QTRY_VERIFY(!back.isEmpty());

        // The newcomer from head office, with a webcam photo.
        auto* grid = k->findChild<QTableWidget*>("FLEX_GRID");
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Insert);
        typeAndEnter(k, "txtNIP", "1010008");
        QCOMPARE(box(k, "txtNAMA")->text(), QStringLiteral("FAJAR NUGROHO"));
        typeAndEnter(k, "txtPOSKO", "101");
        typeAndEnter(k, "txtPOSSALES", "p01");
        QCOMPARE(k->findChild<QLabel*>("lblPOSSALES")->text(), QStringLiteral(" "));
        typeAndEnter(k, "txtAOTAGIH1", "K0004");
        QCOMPARE(k->findChild<QLabel*>("lblAOTAGIH1")->text(), QStringLiteral(" KOLEKTOR 4"));
        typeAndEnter(k, "txtUSERID", "FAJAR");
        button(k, "cmdSTART")->click();
        QMetaObject::invokeMethod(k->photo()->capture()->frameTimer(), "timeout");
        button(k, "cmdSAVE1")->click();
        gUSERID = QStringLiteral("SITI"); // the last login's user is not the list's
        button(k, "cmdSAVE")->click();
        QVERIFY(MsgBox::takeShown().isEmpty());
        QSqlQuery row = runQuery(cnUSER, "SELECT namakaryawan, dept, possales, aotagih1, userid, userinput "
                                         "FROM DATAKARYAWAN WHERE nip = '1010008'");
        QVERIFY(row.next());
        QCOMPARE(row.value(0).toString() + "|" + row.value(1).toString() + "|" + row.value(2).toString() + "|" +
                     row.value(3).toString() + "|" + row.value(4).toString() + "|" + row.value(5).toString(),
                 QStringLiteral("FAJAR NUGROHO|MKT|P01|K0004|FAJAR|MANAGER"));
        row.finish(); // a read left open keeps the station's own connections from writing
        QVERIFY(!wajahEmpty("1010008"));

        // F1 on the newcomer's row: finger picture, then finger 1 with the demo panel.
        const int last = grid->rowCount() - 1;
        QCOMPARE(grid->item(last, 0)->text(), QStringLiteral("1010008"));
        grid->setCurrentCell(last, 0);
        bool enrolled = false;
        ModalDriver reg("formREGFINGER2", [&](QWidget* r) {
            QVERIFY(!button(r, "cmdSTART")->isEnabled());
            ModalDriver get("formGETFINGER2", [&](QWidget* g) {
                button(g, "cmdRUN")->click();
                touchWithPanel(g, "1010008:1");
                button(g, "cmdSAVE")->click();
            });
            button(r, "chameleonButton1")->click();
            QVERIFY(get.opened());
            QVERIFY(button(r, "cmdSTART")->isEnabled());
            button(r, "cmdSTART")->click();
            MsgBox::queueAnswer(MsgBox::No);
            for (int i = 0; i < sim->enrollStages(); ++i)
                touchWithPanel(r, "1010008:1");
            enrolled = !r->isVisible();
        });
        QTest::keyClick(grid, Qt::Key_F1);
        QVERIFY(reg.opened());
        QVERIFY(enrolled);
        QCOMPARE(MsgBox::takeShown().size(), 2); // picture stored, second finger asked
        QCOMPARE(storedFinger1("1010008"), encodeFINGER(SimulatedReader::templateFor("1010008:1")));

        // Closing gives the station its reader back, with the gallery read afresh.
        QVERIFY(armedWhileLent.isEmpty());
        k->close();
        QTRY_VERIFY(absen->isEnabled());
        QTRY_VERIFY(hasPrint(absen->gallery(), SimulatedReader::templateFor("1010008:1")));
        touchStation(absen, "1010008:1");
        QCOMPARE(absen->findChild<QLabel*>("lblUSER")->text(),
                 QStringLiteral("SELAMAT PAGI,  FAJAR NUGROHO (ID : 1010008)"));

        // A newcomer without a NIP at head office yet.
        touchStation(absen, "1010005:1");
        QTRY_VERIFY(!absen->findChild<QPushButton*>("cmdDAFTAR")->isHidden());
        k = openDaftar(absen);
        QVERIFY(k);
        QVERIFY(QTest::qWaitForWindowActive(k));
        grid = k->findChild<QTableWidget*>("FLEX_GRID");
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Insert);
        box(k, "txtNAMA")->setText("ROBI SETIAWAN");
        box(k, "txtPOSKO")->setText("101");
        box(k, "txtPOSSALES")->setText("P02");
        MsgBox::queueAnswer(MsgBox::Yes);
        button(k, "cmdSAVE")->click();
        QCOMPARE(MsgBox::takeShown().size(), 1);
        QCOMPARE(grid->item(grid->rowCount() - 1, 0)->text(), QStringLiteral("101000003"));
        k->close();
        QTRY_VERIFY(absen->isEnabled());
        main->close();
        QTRY_VERIFY(!mdiUTAMA::instance());
        FileDialog::setScripted(false);
        ServerClock::unpin();
    }

private:
    static bool wajahEmpty(const QString& nip)
    {
        QSqlQuery q = runQuery(cnUSER, "SELECT wajah FROM DATAIMGKARYAWAN WHERE nip = ?", {nip});
        return !q.next() || q.value(0).toByteArray().isEmpty();
    }
    static QString storedFinger1(const QString& nip)
    {
        QSqlQuery q = runQuery(cnUSER, "SELECT finger1 FROM DATAKARYAWAN WHERE nip = ?", {nip});
        return q.next() ? q.value(0).toString() : QString();
    }
};

QTEST_MAIN(tst_employeedemo)
#include "tst_employeedemo.moc"
