#include "app/program.h"
#include "app/readerpanel.h"
#include "attendance/formabsen.h"
#include "data/serverclock.h"
#include "data/sql.h"
#include "devices/simulatedreader.h"
#include "shell/globals.h"
#include "shell/installation.h"
#include "shell/mdiutama.h"
#include "shell/msgbox.h"
#include "support/deadserver.h"
#include "support/testdb.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>
#include <memory>

namespace {
// A station on the demo branch with its simulated reader.
struct Station {
    TestEnv env;
    std::unique_ptr<formABSEN> w;
    SimulatedReader* sim = nullptr;
    QString label1AtResult; // Label1 right after the touch was handled

    explicit Station(const QDateTime& clock = QDateTime(QDate(2026, 12, 14), QTime(8, 0)), bool plugged = true)
        : env(TestEnv::Demo, clock)
    {
        env.openBranch();
        sim = new SimulatedReader;
        if (!plugged)
            sim->unplug();
        QCoreApplication::processEvents();
        open();
    }
    void open()
    {
        w = std::make_unique<formABSEN>(nullptr, sim);
        sim->setParent(w.get());
        QObject::connect(sim, &FingerReader::identified, w.get(), [this] { label1AtResult = text("Label1"); });
        // An identified touch is answered once it is in the journal.
        QObject::connect(w.get(), &formABSEN::touchAnswered, w.get(), [this] { label1AtResult = text("Label1"); });
        w->show();
        settle();
    }
    // Waits until the gallery read off the window's thread is back and the
    // reader armed with it.
    bool settle()
    {
        GalleryRefresher* r = w->galleryRefresher();
        if (!r)
            return false;
        // Back or failed: both answer on this thread, so none comes between the check and the wait.
        while (r->isBusy()) {
            QEventLoop loop;
            QTimer::singleShot(5000, &loop, [&] { loop.exit(1); });
            QObject::connect(r, &GalleryRefresher::refreshed, &loop, [&] { loop.exit(0); });
            QObject::connect(r, &GalleryRefresher::failed, &loop, [&] { loop.exit(0); });
            if (loop.exec() != 0)
                return false;
        }
        // ...and the touches journaled are at the server.
        if (StationSync* sync = w->sync()) {
            QSignalSpy done(sync, &StationSync::statusChanged);
            while (!sync->isIdle())
                if (!done.wait(5000))
                    return false;
        }
        return true;
    }
    QString text(const char* name) const { return w->findChild<QLabel*>(QString::fromLatin1(name))->text(); }
    QLabel* label(const char* name) const { return w->findChild<QLabel*>(QString::fromLatin1(name)); }
    bool daftarShown() const { return !w->findChild<QPushButton*>(QStringLiteral("cmdDAFTAR"))->isHidden(); }
    // One touch, handled to its end, the gallery read again and the reader armed with it.
    bool touch(const QString& identity)
    {
        QSignalSpy spy(sim, &FingerReader::identified);
        QSignalSpy answered(w.get(), &formABSEN::touchAnswered);
        if (identity.isEmpty())
            sim->touchPoor();
        else
            sim->touch(identity);
        if (!spy.wait(3000))
            return false;
        if (spy.at(0).at(0).value<IdentifyResult>().outcome == IdentifyResult::Match && answered.isEmpty() &&
            !answered.wait(5000))
            return false;
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        return settle();
    }
    static int count(const Connection& cn, const QString& sql, const QVariantList& values = {})
    {
        return TestEnv::scalar(cn, sql, values).toInt();
    }
    QStringList attendance() const
    {
        QSqlQuery q = runQuery(cnUSER, QStringLiteral("SELECT NIP, CABANG, ABSENDI, KETERANGAN FROM ABSENKARYAWAN "
                                                      "ORDER BY NIP"));
        QStringList out;
        while (q.next())
            out << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                               q.value(3).toString()}
                       .join(u'|');
        return out;
    }
};

QString hex(const QString& identity)
{
    return encodeFINGER(SimulatedReader::templateFor(identity));
}
} // namespace

class tst_formabsen : public QObject {
    Q_OBJECT
private slots:
    void opening();
    void openedFromMenu();
    void galleryOrder();
    void firstInOrderWins();
    void crossBranchSecondFinger();
    void temporaryEmployees_data();
    void temporaryEmployees();
    void poorScanAndNoMatch();
    void greeting_data();
    void greeting();
    void registrationButton_data();
    void registrationButton();
    void corruptTemplateSkipped();
    void facePhoto();
    void databaseFailureKeepsStationRunning();
    void newEmployeeRecognisedAfterRearm();
    void galleryChangedDuringTouch();
    void plugUnplugAndHeat();
    void clockWithoutQueries();
    void displayClearing();
    void screenKeepsItsRows();
    void registrationWindowMissing();
    void registrationButtonLeavesWithTheGreeting_data();
    void registrationButtonLeavesWithTheGreeting();
    void messagesClearWithTheDisplay_data();
    void messagesClearWithTheDisplay();
    void longMessagesWrapInTheirRows();
    void kioskRowsFitTheScreen_data();
    void kioskRowsFitTheScreen();
    void offlineTouchesWaitAndComeBack();
    void journalWriteFailureShowsNoThanks();
    void screenFreeWhileReconnecting();
    void startWithServerDownUsesTheKeptGallery();
};

// The station's rows, top to bottom, and where they stand.
static const QStringList kStationRows = {"lblCABANG", "lblJAM", "Picture1", "Image1",   "lblUSER",
                                         "Label1",    "Label3", "Label2",   "cmdDAFTAR"};
static QList<QRect> rowGeometry(QWidget* w)
{
    QList<QRect> g;
    for (const QString& n : kStationRows)
        g << w->findChild<QWidget*>(n)->geometry();
    return g;
}

void tst_formabsen::opening()
{
    Station s;
    QCOMPARE(s.w->windowTitle(), QStringLiteral("::. appl TAMVIRA FINANCE - Absen Finger ver. 003.5"));
    QCOMPARE(s.w->objectName(), QStringLiteral("formABSEN"));
    QCOMPARE(s.text("lblCABANG"), QStringLiteral("CABANG JAKARTA TIMUR"));
    QCOMPARE(s.text("Label1"), QStringLiteral("Letakan Jari Anda pada FingerPrint"));
    QCOMPARE(s.text("lblJAM").left(7), QStringLiteral("08:00:0"));
    QVERIFY(!s.daftarShown());
    QVERIFY(s.w->isReady());
    QVERIFY(QFileInfo(s.w->pictureFolder()).isDir());
    QVERIFY(MsgBox::takeShown().isEmpty());
    // The station alone knows no demo panel; the program attaches it.
    QVERIFY(!s.w->findChild<QWidget*>(QStringLiteral("ReaderPanel")));
}

void tst_formabsen::openedFromMenu()
{
    TestEnv env;
    env.openBranch();
    registerWindows();
    mdiUTAMA main;
    auto* absen = main.findChild<QAction*>(QStringLiteral("mnuMENU_4"));
    QVERIFY(absen->isEnabled());
    absen->trigger();
    auto* w = main.findChild<formABSEN*>(QStringLiteral("formABSEN"));
    QVERIFY(w);
    QVERIFY(w->isReady());
    // The demo's simulated reader comes with its panel, offering the enrolled fingers.
    auto* panel = w->findChild<QWidget*>(QStringLiteral("ReaderPanel"));
    QVERIFY(panel);
    // ...once the gallery, read off the window's thread, is back.
    QTRY_VERIFY(panel->findChild<QComboBox*>(QStringLiteral("cboIDENTITY"))->count() > 0);
    absen->trigger(); // one instance, brought to the front
    QCOMPARE(main.findChildren<formABSEN*>().size(), 1);
}

void tst_formabsen::galleryOrder()
{
    Station s;
    const Gallery& g = s.w->gallery();
    QStringList order;
    for (int i = 0; i < g.size(); ++i)
        order << QString::fromLatin1(g.prints->at(i).bytes());
    // Cross-branch list first, then the branch's active enrolled rows (by number as text, the
    // inactive 1010006 and unenrolled 1010007 left out); finger1 before finger2.
    QStringList expected;
    for (const char* nip :
         {"9000001", "9000002", "101000001", "101000002", "1010001", "1010002", "1010003", "1010004", "1010005"})
        expected << QStringLiteral("SIMFP:%1:1").arg(QLatin1String(nip))
                 << QStringLiteral("SIMFP:%1:2").arg(QLatin1String(nip));
    QCOMPARE(order, expected);
    QVERIFY(g.employeeOf(0).karyawan2);
    QVERIFY(!g.employeeOf(4).karyawan2);
}

void tst_formabsen::firstInOrderWins()
{
    Station s;
    // The same template on a branch row and on a cross-branch row: the cross-branch row wins.
    TestEnv::exec(cnUSER, QStringLiteral("UPDATE DATAKARYAWAN SET finger2 = ? WHERE nip = '1010002'"),
                  {hex(QStringLiteral("9000002:1"))});
    // Two branch rows sharing a template: the first in order wins.
    TestEnv::exec(cnUSER, QStringLiteral("UPDATE DATAKARYAWAN SET finger1 = ? WHERE nip = '1010004'"),
                  {hex(QStringLiteral("1010003:2"))});
    QVERIFY(s.touch(QString())); // re-reads the gallery
    QVERIFY(s.touch(QStringLiteral("9000002:1")));
    QCOMPARE(s.text("lblUSER"), QStringLiteral("SELAMAT PAGI,  LINA AGUSTINA (ID : 9000002)"));
    QVERIFY(s.touch(QStringLiteral("1010003:2")));
    QCOMPARE(s.text("lblUSER"), QStringLiteral("SELAMAT PAGI,  AGUS PRATAMA (ID : 1010003)"));
}

void tst_formabsen::crossBranchSecondFinger()
{
    Station s;
    QVERIFY(s.touch(QStringLiteral("9000001:2")));
    QCOMPARE(s.text("lblUSER"), QStringLiteral("SELAMAT PAGI,  BAMBANG WIJAYA (ID : 9000001)"));
    QCOMPARE(s.label1AtResult, QStringLiteral("TERIMA KASIH !!!"));
    QCOMPARE(gUSERID, QStringLiteral("BAMBANG"));
    QCOMPARE(s.attendance(), QStringList{QStringLiteral("9000001|102|101|IN")});
    QVERIFY(!cnOTHER.isOpen());
}

void tst_formabsen::temporaryEmployees_data()
{
    QTest::addColumn<int>("expiresInDays");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("expires today") << 0 << true;
    QTest::newRow("expired yesterday") << -1 << false;
    QTest::newRow("valid for a month") << 30 << true;
}

void tst_formabsen::temporaryEmployees()
{
    QFETCH(int, expiresInDays);
    QFETCH(bool, accepted);
    // Local 00:30 is still the server's previous day: expiry follows the server date.
    Station s(QDateTime(QDate(2026, 12, 14), QTime(23, 30)));
    gINTERVAL = 1;
    TestEnv::exec(cnUSER, QStringLiteral("UPDATE TBLKARYAWAN_NONIK SET tglexp = ? WHERE NIPS = '101000001'"),
                  {QDate(2026, 12, 14).addDays(expiresInDays).toString(Qt::ISODate)});
    QVERIFY(s.touch(QString())); // the station reads the expiry with its gallery, between touches
    QVERIFY(s.touch(QStringLiteral("101000001:1")));
    if (accepted) {
        QCOMPARE(s.text("lblUSER"), QStringLiteral("SELAMAT PAGI,  ANDI SAPUTRA (ID : 101000001)"));
        QCOMPARE(s.attendance(), QStringList{QStringLiteral("101000001|101|101|IN")});
    } else {
        QCOMPARE(s.text("Label3"), QStringLiteral("FINGER GAGAL.. !!!"));
        QCOMPARE(s.text("lblUSER"), QString());
        QVERIFY(s.attendance().isEmpty());
        QCOMPARE(Station::count(cnAR, QStringLiteral("SELECT COUNT(*) FROM DAFTARAO")), 0);
    }
}

void tst_formabsen::poorScanAndNoMatch()
{
    Station s;
    const qint64 before = statementCount();
    QVERIFY(s.touch(QString()));
    QCOMPARE(s.text("Label3"), QStringLiteral("Hasil Scan Tidak Bagus"));
    QCOMPARE(s.label1AtResult, QStringLiteral("Proses Selesai !!!"));
    // Only the gallery's signatures (the clock and the expiry of temporary
    // numbers) are read again for the next touch, off the window's thread;
    // no row has changed.
    QCOMPARE(statementCount() - before, 3);
    QCOMPARE(s.w->galleryRefresher()->lastStats().fetched, 0);

    QVERIFY(s.touch(QStringLiteral("5555555:1")));
    QCOMPARE(s.text("Label3"), QStringLiteral("FINGER GAGAL.. !!!"));
    QVERIFY(s.label("Label3")->isVisible());
    QVERIFY(!s.label("Label1")->isVisible());
    QCOMPARE(s.label("Label3")->palette().color(QPalette::WindowText), QColor(Qt::red));
    QCOMPARE(gUSERID, QString());
    QVERIFY(!s.label("Picture1")->pixmap().isNull()); // the sample is shown
    QVERIFY(s.attendance().isEmpty());
    QCOMPARE(Station::count(cnAR, QStringLiteral("SELECT COUNT(*) FROM GENERATE")), 0);
}

void tst_formabsen::greeting_data()
{
    QTest::addColumn<QTime>("server");
    QTest::addColumn<int>("interval");
    QTest::addColumn<QString>("greeting");
    QTest::newRow("00:00:00") << QTime(0, 0, 0) << 0 << "SELAMAT PAGI";
    QTest::newRow("11:00:00") << QTime(11, 0, 0) << 0 << "SELAMAT PAGI";
    QTest::newRow("11:00:01") << QTime(11, 0, 1) << 0 << "SELAMAT SIANG";
    QTest::newRow("14:00:00") << QTime(14, 0, 0) << 0 << "SELAMAT SIANG";
    QTest::newRow("14:00:01") << QTime(14, 0, 1) << 0 << "SELAMAT SORE";
    QTest::newRow("18:00:00") << QTime(18, 0, 0) << 0 << "SELAMAT SORE";
    QTest::newRow("18:00:01") << QTime(18, 0, 1) << 0 << "SELAMAT MALAM";
    QTest::newRow("local time with interval") << QTime(10, 30, 0) << 1 << "SELAMAT SIANG";
}

void tst_formabsen::greeting()
{
    QFETCH(QTime, server);
    QFETCH(int, interval);
    QFETCH(QString, greeting);
    Station s(QDateTime(QDate(2026, 12, 14), server));
    gINTERVAL = qint16(interval);
    QVERIFY(s.touch(QStringLiteral("1010003:1")));
    QCOMPARE(s.text("lblUSER"), greeting + QStringLiteral(",  AGUS PRATAMA (ID : 1010003)"));
}

void tst_formabsen::registrationButton_data()
{
    QTest::addColumn<QString>("identity");
    QTest::addColumn<QString>("levelHere");  // "user=level" set in this branch's TBLUSER
    QTest::addColumn<QString>("levelThere"); // the same in branch 102's
    QTest::addColumn<bool>("shown");
    QTest::newRow("level 2 here") << "1010005:1"
                                  << ""
                                  << "" << true; // MANAGER
    QTest::newRow("level 3 here") << "1010001:1"
                                  << ""
                                  << "" << false; // BUDI
    QTest::newRow("level 0 here") << "1010002:2"
                                  << "SITI=0"
                                  << "" << true;
    QTest::newRow("temporary, no user id") << "101000001:1"
                                           << ""
                                           << "" << false;
    QTest::newRow("other branch level 3") << "9000001:1"
                                          << "BAMBANG=1"
                                          << "" << false;
    QTest::newRow("other branch level 2") << "9000001:1"
                                          << ""
                                          << "BAMBANG=2" << true;
}

void tst_formabsen::registrationButton()
{
    QFETCH(QString, identity);
    QFETCH(QString, levelHere);
    QFETCH(QString, levelThere);
    QFETCH(bool, shown);
    Station s;
    if (!levelHere.isEmpty())
        TestEnv::exec(cnAR, QStringLiteral("UPDATE TBLUSER SET level = ? WHERE namauser = ?"),
                      {levelHere.section(u'=', 1).toInt(), levelHere.section(u'=', 0, 0)});
    if (!levelThere.isEmpty()) {
        Connection other(QStringLiteral("set-102"));
        TestEnv::openDatabase(other, QStringLiteral("102_AR"));
        TestEnv::exec(other, QStringLiteral("UPDATE TBLUSER SET level = ? WHERE namauser = ?"),
                      {levelThere.section(u'=', 1).toInt(), levelThere.section(u'=', 0, 0)});
        other.close();
    }
    QVERIFY(s.touch(identity));
    QCOMPARE(s.daftarShown(), shown);
    QVERIFY(!cnOTHER.isOpen());
    // The next touch starts without the button, a poor one too: it clears the greeting.
    QVERIFY(s.touch(QString()));
    QVERIFY(!s.daftarShown());
    QVERIFY(s.touch(identity));
    QCOMPARE(s.daftarShown(), shown);
    QVERIFY(s.touch(QStringLiteral("5555555:1")));
    QVERIFY(!s.daftarShown());
}

void tst_formabsen::corruptTemplateSkipped()
{
    Station s;
    TestEnv::exec(cnUSER, QStringLiteral("UPDATE DATAKARYAWAN2 SET FINGER1 = 'ZZ-NOT-HEX' WHERE NIP = '9000001'"));
    TestEnv::exec(cnUSER, QStringLiteral("UPDATE DATAKARYAWAN SET finger1 = 'ABC' WHERE nip = '1010001'"));
    QVERIFY(s.touch(QString()));
    QCOMPARE(s.w->gallery().skipped, 2);
    QVERIFY(s.touch(QStringLiteral("9000001:2")));
    QCOMPARE(s.text("lblUSER"), QStringLiteral("SELAMAT PAGI,  BAMBANG WIJAYA (ID : 9000001)"));
    QVERIFY(s.touch(QStringLiteral("1010001:2")));
    QCOMPARE(s.text("lblUSER"), QStringLiteral("SELAMAT PAGI,  BUDI SANTOSO (ID : 1010001)"));
    QVERIFY(s.touch(QStringLiteral("1010005:1")));
    QCOMPARE(s.text("lblUSER"), QStringLiteral("SELAMAT PAGI,  RUDI HARTONO (ID : 1010005)"));
    QVERIFY(s.touch(QStringLiteral("1010001:1")));
    QCOMPARE(s.text("Label3"), QStringLiteral("FINGER GAGAL.. !!!"));
}

void tst_formabsen::facePhoto()
{
    Station s;
    QVERIFY(s.touch(QStringLiteral("1010001:1")));
    QFile f(s.w->pictureFolder() + QStringLiteral("1010001.jpg"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), TestEnv::scalar(cnUSER, QStringLiteral("SELECT wajah FROM DATAIMGKARYAWAN WHERE nip = ?"),
                                          {QStringLiteral("1010001")})
                              .toByteArray());
    QVERIFY(!s.label("Image1")->pixmap().isNull());
    // No photo stored: an empty picture, and the employee is still recorded.
    QVERIFY(s.touch(QStringLiteral("1010004:1")));
    QVERIFY(s.label("Image1")->pixmap().isNull());
    QCOMPARE(s.attendance().size(), 2);
}

void tst_formabsen::databaseFailureKeepsStationRunning()
{
    Station s;
    TestEnv::exec(cnAR, QStringLiteral("DROP TABLE GENERATE"));
    QVERIFY(s.touch(QStringLiteral("1010001:1")));
    // Journaled, greeted; the server refuses the day key, and the station counts it.
    QCOMPARE(s.label1AtResult, QStringLiteral("TERIMA KASIH !!!"));
    QCOMPARE(s.text("Label2"), QStringLiteral("1 ABSEN DITOLAK SERVER"));
    QVERIFY(MsgBox::takeShown().isEmpty()); // nothing waits for a click
    // The attendance row written before the failure stays.
    QCOMPARE(s.attendance(), QStringList{QStringLiteral("1010001|101|101|IN")});
    QVERIFY(s.touch(QStringLiteral("1010003:1")));
    QCOMPARE(s.text("lblUSER"), QStringLiteral("SELAMAT PAGI,  AGUS PRATAMA (ID : 1010003)"));
    QCOMPARE(s.attendance().size(), 2);
    QCOMPARE(Station::count(cnAR, QStringLiteral("SELECT COUNT(*) FROM DAFTARAO")), 2);
    QCOMPARE(s.text("Label2"), QStringLiteral("1 ABSEN DITOLAK SERVER"));
}

void tst_formabsen::newEmployeeRecognisedAfterRearm()
{
    Station s;
    TestEnv::exec(cnUSER, QStringLiteral("UPDATE DATAKARYAWAN SET finger1 = ? WHERE nip = '1010007'"),
                  {hex(QStringLiteral("1010007:1"))});
    // While idle, the gallery is read again within the minute.
    auto* rearm = s.w->findChild<QTimer*>(QStringLiteral("tmrREARM"));
    QVERIFY(rearm->isActive());
    QVERIFY(rearm->interval() <= 60000);
    rearm->start(20);
    auto enrolled = [&] {
        const Gallery& g = s.w->gallery();
        for (int i = 0; i < g.size(); ++i)
            if (g.prints->at(i).bytes() == SimulatedReader::templateFor(QStringLiteral("1010007:1")))
                return true;
        return false;
    };
    QTRY_VERIFY(enrolled());
    QVERIFY(s.touch(QStringLiteral("1010007:1")));
    QCOMPARE(s.text("lblUSER"), QStringLiteral("SELAMAT PAGI,  MAYA KUSUMA (ID : 1010007)"));
    // And after a touch, at once.
    TestEnv::exec(cnUSER, QStringLiteral("UPDATE DATAKARYAWAN SET aktif = '1' WHERE nip = '1010007'"));
    QVERIFY(s.touch(QString()));
    QVERIFY(s.touch(QStringLiteral("1010007:1")));
    QCOMPARE(s.text("Label3"), QStringLiteral("FINGER GAGAL.. !!!"));
}

void tst_formabsen::galleryChangedDuringTouch()
{
    Station s;
    const GalleryPtr armed = s.w->galleryRefresher()->current();
    int rudi = -1;
    for (int i = 0; i < armed->size(); ++i)
        if (armed->prints->at(i).bytes() == SimulatedReader::templateFor(QStringLiteral("1010005:1")))
            rudi = i;
    QVERIFY(rudi > 0);
    // Rows before RUDI's leave: in the new gallery his place is another's.
    TestEnv::exec(cnUSER, QStringLiteral("UPDATE DATAKARYAWAN SET aktif = '1' WHERE nip IN ('1010001', '1010002')"));
    QSignalSpy rearmed(s.w.get(), &formABSEN::armed);
    emit s.sim->fingerTouching();
    s.w->galleryRefresher()->request();
    QVERIFY(s.settle());
    QVERIFY(s.w->galleryRefresher()->current() != armed);
    // The finger is still on the reader: the station keeps the gallery it is armed with.
    QCOMPARE(rearmed.size(), 0);
    QCOMPARE(&s.w->gallery(), armed.get());
    // The answer, read against that gallery, names RUDI; then the new gallery comes in.
    IdentifyResult r;
    r.outcome = IdentifyResult::Match;
    r.index = rudi;
    emit s.sim->identified(r);
    QTRY_COMPARE(s.text("lblUSER"), QStringLiteral("SELAMAT PAGI,  RUDI HARTONO (ID : 1010005)"));
    QTRY_COMPARE(&s.w->gallery(), s.w->galleryRefresher()->current().get());
}

void tst_formabsen::plugUnplugAndHeat()
{
    Station s(QDateTime(QDate(2026, 12, 14), QTime(8, 0)), false);
    QCOMPARE(s.text("Label1"), QStringLiteral("FingerPrint Belum Terpasang !!!"));
    s.sim->plug();
    QTRY_COMPARE(s.text("Label1"), QStringLiteral("Letakan Jari Anda pada FingerPrint"));
    QVERIFY(s.touch(QStringLiteral("1010003:1")));
    QCOMPARE(s.attendance().size(), 1);
    s.sim->unplug();
    QTRY_COMPARE(s.text("Label1"), QStringLiteral("FingerPrint Belum Terpasang !!!"));

    s.sim->plug();
    QTRY_COMPARE(s.text("Label1"), QStringLiteral("Letakan Jari Anda pada FingerPrint"));
    emit s.sim->overheated(true);
    QCOMPARE(s.text("Label1"), QStringLiteral("FingerPrint Terlalu Panas, Tunggu Sebentar ..."));
    s.sim->cancel(); // a hot reader stops reading
    emit s.sim->overheated(false);
    QCOMPARE(s.text("Label1"), QStringLiteral("Letakan Jari Anda pada FingerPrint"));
    QVERIFY(s.touch(QStringLiteral("1010004:1")));
    QCOMPARE(s.attendance().size(), 2);
    // Taken away while hot: when it has cooled, it is still away.
    emit s.sim->overheated(true);
    s.sim->unplug();
    QTRY_COMPARE(s.text("Label1"), QStringLiteral("FingerPrint Belum Terpasang !!!"));
    emit s.sim->overheated(false);
    QCOMPARE(s.text("Label1"), QStringLiteral("FingerPrint Belum Terpasang !!!"));
}

void tst_formabsen::clockWithoutQueries()
{
    Station s(QDateTime(QDate(2026, 12, 14), QTime(7, 59, 58)));
    const qint64 before = statementCount();
    // Pin the server on: the station advances its own reading.
    ServerClock::pin(QDateTime(QDate(2026, 12, 14), QTime(10, 0)));
    QTRY_COMPARE_WITH_TIMEOUT(s.text("lblJAM"), QStringLiteral("08:00:00"), 3000);
    auto* timer3 = s.w->findChild<QTimer*>(QStringLiteral("Timer3"));
    for (int i = 0; i < 10; ++i)
        QMetaObject::invokeMethod(timer3, "timeout");
    QCOMPARE(statementCount(), before);
    // A touch reads the server again.
    QVERIFY(s.touch(QStringLiteral("1010003:1")));
    QTRY_VERIFY(s.text("lblJAM").startsWith(QStringLiteral("10:00:0")));
}

void tst_formabsen::displayClearing()
{
    Station s;
    // The display timers are driven tick by tick (500 ms each in use).
    auto* timer1 = s.w->findChild<QTimer*>(QStringLiteral("Timer1"));
    auto* timer2 = s.w->findChild<QTimer*>(QStringLiteral("Timer2"));
    QCOMPARE(timer1->interval(), 500);
    QCOMPARE(timer2->interval(), 500);
    timer1->stop();
    timer2->stop();
    auto tick = [](QTimer* t, int n) {
        for (int i = 0; i < n; ++i)
            QMetaObject::invokeMethod(t, "timeout");
    };
    QVERIFY(s.touch(QStringLiteral("1010001:1")));
    tick(timer1, 4);
    // A second touch gets its own full time on screen: 7 ticks, 3.5 s.
    QVERIFY(s.touch(QStringLiteral("1010003:1")));
    tick(timer1, formABSEN::kShowTicks - 1);
    QVERIFY(!s.text("lblUSER").isEmpty());
    QVERIFY(!s.label("Picture1")->pixmap().isNull());
    tick(timer1, 1);
    QCOMPARE(s.text("lblUSER"), QString());
    QVERIFY(s.label("Image1")->pixmap().isNull());
    QVERIFY(s.label("Picture1")->pixmap().isNull());

    // A refused finger: the failure line stays 3 ticks (1.5 s), then the prompt returns.
    QVERIFY(s.touch(QStringLiteral("5555555:1")));
    QCOMPARE(s.text("Label3"), QStringLiteral("FINGER GAGAL.. !!!"));
    tick(timer2, formABSEN::kFailTicks - 1);
    QVERIFY(s.label("Label1")->isHidden());
    QCOMPARE(s.text("Label3"), QStringLiteral("FINGER GAGAL.. !!!"));
    tick(timer2, 1);
    QVERIFY(!s.label("Label1")->isHidden());
    QCOMPARE(s.text("Label3"), QString());
}

void tst_formabsen::screenKeepsItsRows()
{
    Station s;
    // The longest name the column holds (30), with the registration button shown (level 2).
    TestEnv::exec(cnUSER, QStringLiteral("UPDATE DATAKARYAWAN SET namakaryawan = ? WHERE nip = '1010005'"),
                  {QStringLiteral("RUDI HARTONO WIBISONO SURYADAR")});
    QVERIFY(s.touch(QString())); // a poor scan; the station reads its gallery again
    const QStringList& rows = kStationRows;
    auto geometry = [&] { return rowGeometry(s.w.get()); };
    const QList<QRect> before = geometry();
    const QSize size = s.w->size();
    s.w->findChild<QTimer*>(QStringLiteral("Timer1"))->stop();
    QVERIFY(s.touch(QStringLiteral("1010005:1")));
    QVERIFY(s.daftarShown());
    QVERIFY(s.text("lblUSER").endsWith(QStringLiteral("SURYADAR (ID : 1010005)")));
    QCOMPARE(geometry(), before);
    QCOMPARE(s.w->size(), size);
    // No row overlaps another.
    for (int a = 0; a < rows.size(); ++a)
        for (int b = a + 1; b < rows.size(); ++b)
            QVERIFY2(!before[a].intersects(before[b]), qPrintable(rows[a] + " / " + rows[b]));
    // The failure line replaces the prompt in place.
    QVERIFY(s.touch(QStringLiteral("5555555:1")));
    QCOMPARE(geometry(), before);
}

void tst_formabsen::registrationWindowMissing()
{
    TestEnv env;
    env.openBranch();
    registerWindows();
    mdiUTAMA main;
    main.resize(1200, 900);
    main.show();
    main.findChild<QAction*>(QStringLiteral("mnuMENU_4"))->trigger();
    auto* w = main.findChild<formABSEN*>(QStringLiteral("formABSEN"));
    QVERIFY(w);
    // Centred across the frame, its top at a third of the free height.
    auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    QVERIFY(sub);
    const QSize free = sub->mdiArea()->viewport()->size();
    QVERIFY(qAbs(sub->x() - (free.width() - sub->width()) / 2) <= 1);
    QVERIFY(qAbs(sub->y() - qMax(0, (free.height() - sub->height()) / 3)) <= 1);
    QMetaObject::invokeMethod(w, [w] { w->findChild<QPushButton*>(QStringLiteral("cmdDAFTAR"))->click(); });
    QCoreApplication::processEvents();
    const auto shown = MsgBox::takeShown();
    if (mdiUTAMA::isRegistered(QStringLiteral("formKARYAWAN"))) {
        QVERIFY(shown.isEmpty());
    } else {
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, QStringLiteral("Modul DATA KARYAWAN belum tersedia pada program ini."));
        QVERIFY(w->isEnabled());
    }
}

namespace {
// The station's worker finds the server gone: every statement of its own
// connections fails as a dropped connection does.
struct ServerAway {
    std::atomic<bool> away{true};
    ServerAway()
    {
        setStatementFault([this](const Connection& cn) {
            return away.load() && (cn.name().startsWith(QStringLiteral("station-user")) ||
                                   cn.name().startsWith(QStringLiteral("station-ar")));
        });
    }
    ~ServerAway() { setStatementFault({}); }
};
} // namespace

void tst_formabsen::offlineTouchesWaitAndComeBack()
{
    Station s;
    auto* retry = s.w->sync()->findChild<QTimer*>(QStringLiteral("tmrRETRY"));
    QVERIFY(retry);
    {
        ServerAway server;
        QVERIFY(s.touch(QStringLiteral("1010001:1")));
        QCOMPARE(s.label1AtResult, QStringLiteral("TERIMA KASIH !!!"));
        QCOMPARE(s.text("lblUSER"), QStringLiteral("SELAMAT PAGI,  BUDI SANTOSO (ID : 1010001)"));
        QCOMPARE(s.text("Label2"), QStringLiteral("SERVER TIDAK TERHUBUNG - 1 ABSEN MENUNGGU DIKIRIM"));
        QVERIFY(retry->isActive());
        QCOMPARE(retry->interval(), StationSync::kFirstRetryMs);
        QVERIFY(s.touch(QStringLiteral("1010003:1")));
        QCOMPARE(s.label1AtResult, QStringLiteral("TERIMA KASIH !!!"));
        QCOMPARE(s.text("Label2"), QStringLiteral("SERVER TIDAK TERHUBUNG - 2 ABSEN MENUNGGU DIKIRIM"));
        QVERIFY(s.attendance().isEmpty());
        // Each retry that fails waits longer, up to a minute.
        for (const int next : {30000, 60000, 60000}) {
            QMetaObject::invokeMethod(retry, "timeout");
            QVERIFY(s.settle());
            QCOMPARE(retry->interval(), next);
        }
        QCOMPARE(s.text("Label2"), QStringLiteral("SERVER TIDAK TERHUBUNG - 2 ABSEN MENUNGGU DIKIRIM"));
    }
    QMetaObject::invokeMethod(retry, "timeout");
    QVERIFY(s.settle());
    QCOMPARE(s.text("Label2"), QString());
    QVERIFY(!retry->isActive());
    QCOMPARE(s.attendance(), (QStringList{QStringLiteral("1010001|101|101|IN"), QStringLiteral("1010003|101|101|IN")}));
    QCOMPARE(Station::count(cnAR, QStringLiteral("SELECT COUNT(*) FROM GENERATE WHERE userid = 'BUDI'")), 1);
}

void tst_formabsen::journalWriteFailureShowsNoThanks()
{
    Station s;
    setStatementFault(
        [](const Connection& cn) { return cn.name().startsWith(QStringLiteral("station-journal-writer")); });
    const bool handled = s.touch(QStringLiteral("1010001:1"));
    setStatementFault({});
    QVERIFY(handled);
    QVERIFY(s.text("Label3").startsWith(QStringLiteral("ABSEN TIDAK TERCATAT: ")));
    QVERIFY(s.label1AtResult != QStringLiteral("TERIMA KASIH !!!"));
    QCOMPARE(s.text("lblUSER"), QString());
    QVERIFY(s.attendance().isEmpty());
}

// While the worker waits for a server that accepts the connection and never
// answers, the station still takes touches.
void tst_formabsen::screenFreeWhileReconnecting()
{
    if (!odbcDriverRegistered(QStringLiteral("FreeTDS")))
        QSKIP("the FreeTDS ODBC driver is not registered (scripts/setup.sh installs it)");
    DeadServer dead;
    Station s;
    StationSync* sync = s.w->sync();
    {
        ServerAway server; // the worker's connections drop...
        QVERIFY(s.touch(QStringLiteral("1010001:1")));
    }
    QVERIFY(!sync->status().online);
    // ...and the server it reconnects to hangs.
    const Installation saved = Installation::current();
    Installation i = saved;
    i.engine = QStringLiteral("sqlserver");
    i.odbcDriver = QStringLiteral("FreeTDS");
    i.loginTimeout = 5;
    Installation::setCurrent(i);
    auto* ownSync = new StationSync(StationJournal::defaultFile(),
                                    ServerLogin{gUID, gPWD, dead.serverName(), kUserDatabase, gDBAR1}, s.w.get());
    QTRY_VERIFY(dead.accepted() >= 1);
    QVERIFY(!ownSync->isIdle());
    QSignalSpy answered(s.w.get(), &formABSEN::touchAnswered);
    s.sim->touch(QStringLiteral("1010003:1"));
    QVERIFY(answered.wait(3000));
    QCOMPARE(s.text("lblUSER"), QStringLiteral("SELAMAT PAGI,  AGUS PRATAMA (ID : 1010003)"));
    QCOMPARE(s.label1AtResult, QStringLiteral("TERIMA KASIH !!!"));
    QVERIFY(!ownSync->isIdle()); // the touch was taken while the login still waited
    QSignalSpy done(ownSync, &StationSync::statusChanged);
    QVERIFY(done.wait(20000));
    QVERIFY(!ownSync->status().online);
    QCOMPARE(ownSync->status().pending, 2);
    delete ownSync;
    Installation::setCurrent(saved);
    sync->retryNow();
    QVERIFY(s.settle());
    QCOMPARE(s.attendance().size(), 2);
}

void tst_formabsen::startWithServerDownUsesTheKeptGallery()
{
    Station s(QDateTime(QDate(2026, 12, 14), QTime(7, 30)));
    s.sim->setParent(nullptr);
    s.w.reset(); // the gallery read at this start stays in the station's file
    // Every statement to the databases fails; the station's own file answers.
    setStatementFault([](const Connection& cn) { return cn.database() != StationJournal::kDatabaseName; });
    s.open();
    QVERIFY(s.settle());
    QCOMPARE(s.text("Label2"), QStringLiteral("DATA JARI SALINAN 14-12-2026 07:30 | SERVER TIDAK TERHUBUNG - "
                                              "0 ABSEN MENUNGGU DIKIRIM"));
    // No server reading since the start: the clock is this machine's, set right by the difference kept.
    QVERIFY2(s.text("lblJAM").startsWith(QStringLiteral("07:3")), qPrintable(s.text("lblJAM")));
    QVERIFY(s.touch(QStringLiteral("1010003:1")));
    QCOMPARE(s.text("lblUSER").section(u',', 1), QStringLiteral("  AGUS PRATAMA (ID : 1010003)"));
    QCOMPARE(s.label1AtResult, QStringLiteral("TERIMA KASIH !!!"));
    QVERIFY(s.text("Label2").endsWith(QStringLiteral("1 ABSEN MENUNGGU DIKIRIM")));
    setStatementFault({});
    s.w->sync()->retryNow();
    QVERIFY(s.settle());
    QCOMPARE(s.attendance(), QStringList{QStringLiteral("1010003|101|101|IN")});
    // The next refresh reads the server again, and the line goes.
    s.w->galleryRefresher()->request();
    QVERIFY(s.settle());
    QCOMPARE(s.text("Label2"), QString());
}

namespace {
void tick(QTimer* t, int n)
{
    for (int i = 0; i < n; ++i)
        QMetaObject::invokeMethod(t, "timeout");
}

// The gallery place of a finger the station is armed with.
int placeOf(const formABSEN& w, const QString& identity)
{
    const Gallery& g = w.gallery();
    for (int i = 0; i < g.size(); ++i)
        if (g.prints->at(i).bytes() == SimulatedReader::templateFor(identity))
            return i;
    return -1;
}
} // namespace

// The button belongs to the touch on screen: it goes when the display
// clears (or the next touch clears it), and the server's answer for a touch
// kept offline, arriving after that, brings nothing back.
void tst_formabsen::registrationButtonLeavesWithTheGreeting_data()
{
    QTest::addColumn<bool>("offline");     // RUDI's touch waits in the journal
    QTest::addColumn<QString>("then");     // "clear": the display clears; "poor": a poor scan; "": neither
    QTest::addColumn<bool>("shownAtLast"); // once the server has the touch
    QTest::newRow("online, display clears") << false << "clear" << false;
    QTest::newRow("online, a poor scan next") << false << "poor" << false;
    QTest::newRow("online, still on screen") << false << "" << true;
    QTest::newRow("offline, sent after the display cleared") << true << "clear" << false;
    QTest::newRow("offline, sent after a poor scan") << true << "poor" << false;
    QTest::newRow("offline, sent while still on screen") << true << "" << true;
}

void tst_formabsen::registrationButtonLeavesWithTheGreeting()
{
    QFETCH(bool, offline);
    QFETCH(QString, then);
    QFETCH(bool, shownAtLast);
    Station s;
    auto* timer1 = s.w->findChild<QTimer*>(QStringLiteral("Timer1"));
    auto* timer2 = s.w->findChild<QTimer*>(QStringLiteral("Timer2"));
    timer1->stop();
    timer2->stop();
    {
        std::unique_ptr<ServerAway> away(offline ? new ServerAway : nullptr);
        QVERIFY(s.touch(QStringLiteral("1010005:1"))); // RUDI, level 2
        QCOMPARE(s.text("lblUSER"), QStringLiteral("SELAMAT PAGI,  RUDI HARTONO (ID : 1010005)"));
        QCOMPARE(s.daftarShown(), !offline); // levels come from the server
        if (then == QLatin1String("clear"))
            tick(timer1, formABSEN::kShowTicks);
        else if (then == QLatin1String("poor"))
            QVERIFY(s.touch(QString()));
        if (!then.isEmpty()) {
            QCOMPARE(s.text("lblUSER"), QString());
            QVERIFY(!s.daftarShown());
        }
    }
    if (offline) {
        s.w->sync()->retryNow();
        QVERIFY(s.settle());
        QCOMPARE(s.attendance(), QStringList{QStringLiteral("1010005|101|101|IN")});
    }
    QCOMPARE(s.daftarShown(), shownAtLast);
    // A click that reaches the button after it went opens nothing; before,
    // it opens the employee window (missing here, which the station says).
    MsgBox::takeShown();
    s.w->findChild<QPushButton*>(QStringLiteral("cmdDAFTAR"))->click();
    const auto shown = MsgBox::takeShown();
    QCOMPARE(shown.size(), shownAtLast ? 1 : 0);
    if (shownAtLast)
        QCOMPARE(shown[0].text, QStringLiteral("Modul DATA KARYAWAN belum tersedia pada program ini."));
    QVERIFY(s.w->isEnabled());
}

// Every line a touch leaves goes with the display clearing (Timer1, seven
// ticks after the touch), and the prompt comes back even when the reader
// says nothing more (libfprint's image readers report the finger leaving
// before the answer).
void tst_formabsen::messagesClearWithTheDisplay_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("label1");
    QTest::addColumn<QString>("label3");
    QTest::newRow("poor scan") << "poor"
                               << "Proses Selesai !!!"
                               << "Hasil Scan Tidak Bagus";
    QTest::newRow("reader failure") << "failed"
                                    << "Proses Selesai !!!"
                                    << "This device has been removed from the system.";
    QTest::newRow("thanks, the finger left before the answer") << "match"
                                                               << "TERIMA KASIH !!!"
                                                               << "";
}

void tst_formabsen::messagesClearWithTheDisplay()
{
    QFETCH(QString, kind);
    QFETCH(QString, label1);
    QFETCH(QString, label3);
    Station s;
    auto* timer1 = s.w->findChild<QTimer*>(QStringLiteral("Timer1"));
    auto* timer2 = s.w->findChild<QTimer*>(QStringLiteral("Timer2"));
    timer1->stop();
    timer2->stop();
    tick(timer2, formABSEN::kFailTicks); // open a while: its design text gone
    const int rudi = placeOf(*s.w, QStringLiteral("1010005:1"));
    QVERIFY(rudi >= 0);
    emit s.sim->fingerTouching();
    emit s.sim->fingerLeaving();
    IdentifyResult r;
    r.picture = QImage(160, 200, QImage::Format_Grayscale8);
    r.picture.fill(Qt::gray);
    if (kind == QLatin1String("poor")) {
        r.outcome = IdentifyResult::PoorScan;
    } else if (kind == QLatin1String("failed")) {
        r.outcome = IdentifyResult::Failed;
        r.error = label3;
    } else {
        r.outcome = IdentifyResult::Match;
        r.index = rudi;
    }
    QSignalSpy rearmed(s.w.get(), &formABSEN::armed), answered(s.w.get(), &formABSEN::touchAnswered);
    emit s.sim->identified(r);
    QVERIFY(rearmed.wait(3000));
    // A match is greeted once the journal has it.
    if (kind == QLatin1String("match"))
        QVERIFY(!answered.isEmpty() || answered.wait(3000));
    QVERIFY(s.settle());
    QCOMPARE(s.text("Label1"), label1);
    QCOMPARE(s.text("Label3"), label3);
    // Held while the display is...
    tick(timer1, formABSEN::kShowTicks - 1);
    tick(timer2, formABSEN::kShowTicks - 1);
    QCOMPARE(s.text("Label1"), label1);
    QCOMPARE(s.text("Label3"), label3);
    QVERIFY(!s.label("Picture1")->pixmap().isNull());
    // ...and gone with it.
    tick(timer1, 1);
    tick(timer2, 1);
    QCOMPARE(s.text("Label1"), QStringLiteral("Letakan Jari Anda pada FingerPrint"));
    QCOMPARE(s.text("Label3"), QString());
    QCOMPARE(s.text("lblUSER"), QString());
    QVERIFY(s.label("Picture1")->pixmap().isNull());
    QVERIFY(!s.daftarShown());
    // A reader that went away meanwhile is what the prompt says.
    QVERIFY(s.touch(QString()));
    s.sim->unplug();
    QTRY_COMPARE(s.text("Label1"), QStringLiteral("FingerPrint Belum Terpasang !!!"));
    tick(timer1, formABSEN::kShowTicks);
    QCOMPARE(s.text("Label1"), QStringLiteral("FingerPrint Belum Terpasang !!!"));
}

namespace {
// Columns of an image holding ink (pixels much darker than the background).
QList<int> inkRows(const QImage& img, int* leftmost, int* rightmost)
{
    const QImage g = img.convertToFormat(QImage::Format_Grayscale8);
    const int background = qGray(g.pixel(g.width() / 2, 0));
    QList<int> rows;
    *leftmost = g.width();
    *rightmost = -1;
    for (int y = 0; y < g.height(); ++y) {
        bool ink = false;
        for (int x = 0; x < g.width(); ++x)
            if (qAbs(qGray(g.pixel(x, y)) - background) > 96) {
                ink = true;
                *leftmost = qMin(*leftmost, x);
                *rightmost = qMax(*rightmost, x);
            }
        if (ink)
            rows << y;
    }
    return rows;
}

// How many separate bands of text rows there are.
int lineBands(const QList<int>& rows)
{
    int bands = 0;
    for (int i = 0; i < rows.size(); ++i)
        if (i == 0 || rows[i] > rows[i - 1] + 1)
            ++bands;
    return bands;
}
} // namespace

// Long lines wrap inside their rows; neither the rows nor the window move,
// whatever the station or the demo panel under it says.
void tst_formabsen::longMessagesWrapInTheirRows()
{
    Station s;
    for (QTimer* t : s.w->findChildren<QTimer*>())
        if (t->objectName().startsWith(QLatin1String("Timer")))
            t->stop();
    auto* panel = ReaderPanel::forReader(s.sim);
    QVERIFY(panel);
    s.w->addDevicePanel(panel);
    QCoreApplication::processEvents();
    auto geometry = [&] { return rowGeometry(s.w.get()); };
    const QList<QRect> before = geometry();
    const QSize size = s.w->size();
    const QString longError = QStringLiteral("ABSEN TIDAK TERCATAT: unable to open database file "
                                             "/var/lib/tamvira/station/station.journal: disk I/O error (10)");
    s.label("Label3")->setText(longError);
    s.label("Label1")->setText(QStringLiteral("FingerPrint Terlalu Panas, Tunggu Sebentar ..."));
    s.label("Label2")->setText(QStringLiteral("DATA JARI SALINAN 14-12-2026 07:30 | SERVER TIDAK TERHUBUNG - "
                                              "1234 ABSEN MENUNGGU DIKIRIM | 12 ABSEN DITOLAK SERVER"));
    panel->findChild<QLabel*>(QStringLiteral("lblSTATE"))
        ->setText(QStringLiteral("Reader paused to cool; Unplug finds a fresh one"));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(geometry(), before);
    QCOMPARE(s.w->size(), size);
    QCOMPARE(s.text("Label3"), longError); // the text itself stays whole
    // Drawn on more than one line, within the row's width.
    QLabel* line = s.label("Label3");
    line->show();
    int left = 0, right = 0;
    const QList<int> ink = inkRows(line->grab().toImage(), &left, &right);
    QVERIFY2(lineBands(ink) >= 2, qPrintable(QString::number(lineBands(ink))));
    QVERIFY2(left > 0 && right < line->grab().width() - 1, qPrintable(QStringLiteral("%1..%2").arg(left).arg(right)));
}

// The kiosk's rows take the screen they are given: as large as fits, the
// panels under them kept, nothing outside the window or over another row.
void tst_formabsen::kioskRowsFitTheScreen_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::newRow("1920x1080") << QSize(1920, 1080);
    QTest::newRow("1366x768") << QSize(1366, 768);
    QTest::newRow("1280x1024") << QSize(1280, 1024);
    QTest::newRow("800x600") << QSize(800, 600);
}

void tst_formabsen::kioskRowsFitTheScreen()
{
    QFETCH(QSize, screen);
    Station s;
    auto* panel = ReaderPanel::forReader(s.sim);
    QVERIFY(panel);
    s.w->addDevicePanel(panel);
    const QSize natural = s.w->findChild<QLabel*>(QStringLiteral("Picture1"))->size();
    s.w->setFillsScreen(true);
    s.w->resize(screen);
    QTest::qWait(100); // the panel is shown and laid out after the resize
    QCOMPARE(s.w->size(), screen);
    const QStringList rows = {"lblCABANG", "lblJAM", "Picture1", "Image1",   "lblUSER",
                              "Label1",    "Label3", "Label2",   "cmdDAFTAR"};
    QList<QRect> g;
    for (const QString& n : rows)
        g << s.w->findChild<QWidget*>(n)->geometry();
    const QRect panelAt = panel->geometry();
    for (int a = 0; a < rows.size(); ++a) {
        QVERIFY2(s.w->rect().contains(g[a]), qPrintable(rows[a]));
        QVERIFY2(!g[a].intersects(panelAt), qPrintable(rows[a]));
        for (int b = a + 1; b < rows.size(); ++b)
            QVERIFY2(!g[a].intersects(g[b]), qPrintable(rows[a] + " / " + rows[b]));
    }
    // Pictures and letters in step with the screen.
    const double k = s.w->rowScale();
    QCOMPARE(s.w->findChild<QLabel*>(QStringLiteral("Picture1"))->size(),
             QSize(qRound(natural.width() * k), qRound(natural.height() * k)));
    QCOMPARE(s.label("lblJAM")->font().pointSize(), qMax(6, qRound(28 * k)));
    // As large as fits: the rows and the panel take most of the height, or the whole width.
    const int used = g[rows.indexOf("cmdDAFTAR")].bottom() - g[0].top() + panelAt.height();
    QVERIFY2(used > screen.height() * 8 / 10 || g[0].width() > screen.width() * 9 / 10,
             qPrintable(QStringLiteral("%1 of %2 at %3").arg(used).arg(screen.height()).arg(k)));
    if (screen.height() >= 768)
        QVERIFY(k > 1.0);
    // The rows keep their places through a touch.
    QVERIFY(s.touch(QStringLiteral("1010005:1")));
    for (int a = 0; a < rows.size(); ++a)
        QCOMPARE(s.w->findChild<QWidget*>(rows[a])->geometry(), g[a]);
}

QTEST_MAIN(tst_formabsen)
#include "tst_formabsen.moc"
