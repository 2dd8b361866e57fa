/*
 * Runs the demo against libfprint's virtual image reader, the slots sharing one folder, station
 * and reader and running in order. initTestCase makes the folder in two starts, the first
 * cancelled from its progress window after three fingers and the second enrolling the other
 * nineteen; it then starts the program and opens the station. The later slots press buttons on the
 * station's reader panel to touch, unplug and enroll, waiting on the reader's signals with long
 * timeouts. They check the station's labels and today's attendance rows. cleanupTestCase closes
 * the program and unpins the clock.
 */
#include "app/program.h"
#include "app/readerpanel.h"
#include "attendance/formabsen.h"
#include "data/serverclock.h"
#include "data/sql.h"
#include "devices/fprint_reader.h"
#include "devices/storedprint.h"
#include "devices/virtualimage.h"
#include "employee/employeeimages.h"
#include "employee/formregfinger2.h"
#include "shell/globals.h"
#include "shell/installation.h"
#include "shell/mdiutama.h"
#include "shell/mdlmain.h"
#include "shell/msgbox.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

// The worker thread owns GLib's default context; Qt must not run it here.
static const bool kNoGlib = qputenv("QT_NO_GLIB", "1");

// The demo on libfprint's virtual image reader: its fingers enrolled through
// the reader when the folder is made, every touch a synthetic picture that
// libfprint scans and our matcher identifies, played through the demo panel.
class tst_demovirtual : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Set in initTestCase and used by every later slot, which depend on it having run first.
    formABSEN* m_station = nullptr;
    // The station's reader cast to FprintReader, so that isUsable and awaitingFinger can be
    // reached.
    FprintReader* m_reader = nullptr;

    // Selects by item data, so an identity such as '1010001:1' must be stored as an item's data. A
    // failed QVERIFY returns from pick alone, though the test is still marked failed.
    static void pick(QWidget* panel, const QString& identity)
    {
        auto* cbo = panel->findChild<QComboBox*>(QStringLiteral("cboIDENTITY"));
        const int at = cbo->findData(identity);
        QVERIFY2(at >= 0, qPrintable(identity));
        cbo->setCurrentIndex(at);
    }
    // Clicks the button with a real mouse click through QTest, only when it exists and is enabled.
    static void press(QWidget* panel, const QString& button)
    {
        auto* b = panel->findChild<QPushButton*>(button);
        QVERIFY(b && b->isEnabled());
        QTest::mouseClick(b, Qt::LeftButton);
    }
    QString stationText(const char* label) const { return m_station->findChild<QLabel*>(label)->text(); }
    // Demo fingers stored as the virtual image reader's prints.
    static int virtualPrints()
    {
        // Counts finger columns that decode and parse as a stored print whose driver is
        // virtual_image, reading on a connection of its own. Empty columns and other drivers are
        // not counted; -1 means the database would not open.
        int n = 0;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("prints-read"));
            db.setDatabaseName(
                QDir(Installation::current().dataDir).filePath(kUserDatabase + QStringLiteral(".sqlite")));
            if (!db.open())
                return -1;
            QSqlQuery q(QStringLiteral("SELECT finger1, finger2 FROM DATAKARYAWAN UNION ALL "
                                       "SELECT finger1, finger2 FROM DATAKARYAWAN2"),
                        db);
            while (q.next())
                for (const int column : {0, 1}) {
                    const QByteArray bytes = decodeFINGER(q.value(column).toString());
                    StoredPrint::Print p;
                    if (!bytes.isEmpty() && StoredPrint::parse(bytes.constData(), std::size_t(bytes.size()), p) &&
                        p.driver == "virtual_image")
                        ++n;
                }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("prints-read"));
        return n;
    }

private slots:
    void initTestCase()
    {
        // kNoGlib holds qputenv's result; as a static initializer it runs before QTEST_MAIN builds
        // the application.
        QVERIFY(kNoGlib);
        ServerClock::pin(QDateTime(QDate(2026, 12, 14), QTime(7, 55, 30))); // a Monday
        MsgBox::setScripted(true);
        const QString folder = m_dir.filePath(QStringLiteral("demo"));
        // The first start counts the fingers in a window; Cancel there after
        // three leaves three whole fingers enrolled and the program ends.
        QString seen;
        // Every 20 ms the watch looks for a visible dlgENROLL at a value of 3 or more that is not
        // yet cancelled, records its label and clicks its button; wasCanceled then keeps it from
        // clicking twice.
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* dlg = qobject_cast<QProgressDialog*>(w);
                if (!dlg || dlg->objectName() != QLatin1String("dlgENROLL") || !dlg->isVisible() || dlg->value() < 3 ||
                    dlg->wasCanceled())
                    continue;
                seen = dlg->labelText();
                dlg->findChild<QPushButton*>()->click();
            }
        });
        watch.start(20);
        // The cancelled first start returns an empty text, while the finishing start below must
        // return a non-empty one.
        QCOMPARE(prepareDemoFolderShowingProgress(folder, QStringLiteral("virtual-image")), QString());
        watch.stop();
        // The total counts all 22 demo fingers, and the label reads 3 when the watch acts.
        QCOMPARE(seen, QStringLiteral("Enrolling the demo fingers through libfprint's virtual image reader "
                                      "(first start only): 3 of 22"));
        QCOMPARE(virtualPrints(), 3);
        // The next start enrolls the rest.
        QList<QPair<int, int>> told;
        // The callback returns true to go on and drops repeats of the same pair. The 19 fingers
        // left therefore give 20 distinct pairs from (0, 19) to (19, 19), and 3 + 19 makes 22
        // prints.
        QVERIFY(!prepareDemoFolder(folder, QStringLiteral("virtual-image"), [&](int done, int total) {
                     if (told.isEmpty() || told.last() != qMakePair(done, total))
                         told << qMakePair(done, total);
                     return true;
                 }).isEmpty());
        QCOMPARE(told.first(), qMakePair(0, 19));
        QCOMPARE(told.last(), qMakePair(19, 19));
        QCOMPARE(told.size(), 20);
        QCOMPARE(virtualPrints(), 22);
        QCOMPARE(Installation::current().reader, QStringLiteral("virtual-image"));
        registerWindows();
        QVERIFY(Main());
        QVERIFY(MsgBox::takeShown().isEmpty());
        // Every enrolled demo finger is now a print of the virtual image reader.
        QSqlQuery q = runQuery(cnUSER, QStringLiteral("SELECT nip, finger1, finger2 FROM DATAKARYAWAN "
                                                      "WHERE finger1 IS NOT NULL UNION ALL "
                                                      "SELECT nip, finger1, finger2 FROM DATAKARYAWAN2"));
        int prints = 0;
        while (q.next())
            for (const int column : {1, 2}) {
                const QByteArray bytes = decodeFINGER(q.value(column).toString());
                StoredPrint::Print p;
                QVERIFY2(StoredPrint::parse(bytes.constData(), std::size_t(bytes.size()), p),
                         qPrintable(q.value(0).toString()));
                QCOMPARE(p.driver, std::string("virtual_image"));
                ++prints;
            }
        QCOMPARE(prints, 22);

        mdiUTAMA::instance()->findChild<QAction*>(QStringLiteral("mnuMENU_4"))->trigger();
        m_station = qobject_cast<formABSEN*>(mdiUTAMA::instance()->area()->activeSubWindow()->widget());
        QVERIFY(m_station);
        m_reader = qobject_cast<FprintReader*>(m_station->reader());
        QVERIFY(m_reader && m_reader->isUsable());
        QVERIFY(m_station->findChild<ReaderPanel*>(QStringLiteral("ReaderPanel")));
        // The station arms once the reader is found and its gallery, read off its thread, is back.
        QSignalSpy armed(m_station, &formABSEN::armed);
        // The gallery may already be loaded; otherwise the test waits up to a minute for armed.
        QVERIFY(m_station->gallery().size() > 0 || armed.wait(60000));
        // The branch's active rows and the cross-branch list: 1010006 is inactive, 1020001 of another branch.
        QCOMPARE(m_station->gallery().size(), 18);
    }

    void panelTouchesTheStation_data()
    {
        // identity is empty for the unknown and poor buttons, which pick nothing; failure is the
        // text expected in Label3.
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("identity");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("userLine");
        QTest::addColumn<QString>("failure");
        const int match = IdentifyResult::Match;
        QTest::newRow("branch employee") << "cmdTOUCH"
                                         << "1010001:1" << match << "SELAMAT PAGI,  BUDI SANTOSO (ID : 1010001)"
                                         << "";
        QTest::newRow("cross-branch list, second finger")
            << "cmdTOUCH"
            << "9000001:2" << match << "SELAMAT PAGI,  BAMBANG WIJAYA (ID : 9000001)"
            << "";
        // An unmatched or poor touch expects lblUSER to be empty.
        QTest::newRow("finger nobody enrolled") << "cmdUNKNOWN"
                                                << "" << int(IdentifyResult::NoMatch) << ""
                                                << "FINGER GAGAL.. !!!";
        QTest::newRow("poor touch") << "cmdPOOR"
                                    << "" << int(IdentifyResult::PoorScan) << ""
                                    << "Hasil Scan Tidak Bagus";
    }
    void panelTouchesTheStation()
    {
        QFETCH(QString, button);
        QFETCH(QString, identity);
        QFETCH(int, outcome);
        QFETCH(QString, userLine);
        QFETCH(QString, failure);
        auto* panel = m_station->findChild<ReaderPanel*>(QStringLiteral("ReaderPanel"));
        if (!identity.isEmpty())
            pick(panel, identity);
        // The spy is made before the press so the identified signal cannot be missed.
        QSignalSpy identified(m_reader, &FingerReader::identified);
        // The panel holds the picture until the reader asks for a finger.
        press(panel, button);
        QVERIFY(identified.wait(60000));
        // The first argument of the first emission is the IdentifyResult; a wrong outcome prints
        // its number and the error text.
        const auto r = identified.at(0).at(0).value<IdentifyResult>();
        QVERIFY2(int(r.outcome) == outcome, qPrintable(QString::number(r.outcome) + r.error));
        // Every outcome, a poor scan included, must carry a picture.
        QVERIFY(!r.picture.isNull());
        QTRY_COMPARE(stationText("lblUSER"), userLine);
        if (!failure.isEmpty())
            QCOMPARE(stationText("Label3"), failure);
        // Only the branch employee's touch is checked against today's attendance table.
        if (identity.startsWith(QLatin1String("1010001"))) {
            // The station's worker sends the journaled touch to the database.
            auto rows = [] {
                QSqlQuery q =
                    runQuery(cnUSER, QStringLiteral("SELECT COUNT(*) FROM ABSENKARYAWAN WHERE NIP = ? AND TANGGAL = ?"),
                             {QStringLiteral("1010001"), QStringLiteral("2026-12-14")});
                return q.next() ? q.value(0).toInt() : -1;
            };
            // Polls for up to 20 s while the worker thread writes, and there must be exactly one
            // row for the day.
            QTRY_COMPARE_WITH_TIMEOUT(rows(), 1, 20000);
            QSqlQuery row = runQuery(
                cnUSER, QStringLiteral("SELECT KETERANGAN, JAM FROM ABSENKARYAWAN WHERE NIP = ? AND TANGGAL = ?"),
                {QStringLiteral("1010001"), QStringLiteral("2026-12-14")});
            QVERIFY(row.next());
            QCOMPARE(row.value(0).toString(), QStringLiteral("IN"));
            QCOMPARE(row.value(1).toString(), QStringLiteral("07:55:30"));
            QVERIFY(!row.next());
            row.finish(); // an open read would hold the worker's writes off
        }
    }

    void unpluggedReaderIsFoundAgain()
    {
        // The virtual reader vanishes and the rescan finds a fresh one on the
        // same socket; the panel's next touch reaches it.
        auto* panel = m_station->findChild<ReaderPanel*>(QStringLiteral("ReaderPanel"));
        QSignalSpy unplugged(m_reader, &FingerReader::unplugged);
        QSignalSpy plugged(m_reader, &FingerReader::plugged);
        QSignalSpy armed(m_station, &formABSEN::armed);
        // The station must change Label1 once unplugged arrives, before plugged does.
        press(panel, QStringLiteral("cmdUNPLUG"));
        QVERIFY(unplugged.wait(60000));
        QCOMPARE(stationText("Label1"), QStringLiteral("FingerPrint Belum Terpasang !!!"));
        QVERIFY(plugged.wait(60000));
        // armed may already have fired while the test waited for plugged, so the spy is checked
        // before waiting again.
        QVERIFY(!armed.isEmpty() || armed.wait(60000));
        pick(panel, QStringLiteral("1010002:1"));
        QSignalSpy identified(m_reader, &FingerReader::identified);
        press(panel, QStringLiteral("cmdTOUCH"));
        QVERIFY(identified.wait(60000));
        QCOMPARE(identified.at(0).at(0).value<IdentifyResult>().outcome, IdentifyResult::Match);
        QTRY_COMPARE(stationText("lblUSER"), QStringLiteral("SELAMAT PAGI,  SITI RAHAYU (ID : 1010002)"));
    }

    void enrollWithPanelTouchesThenIdentify()
    {
        // The employee window borrows the station's reader, as the program's does.
        storeFingerImage(QStringLiteral("1010007"), jpegBytes(QImage(160, 200, QImage::Format_Grayscale8)));
        // The station is disabled and its reader's pending work cancelled so the employee window
        // can use the reader; the station is enabled again only after the window is destroyed at
        // the end of the scope.
        m_station->setEnabled(false);
        m_reader->cancel();
        {
            EmployeeDevices devices;
            devices.reader = m_reader;
            devices.fingerPanel = [](FingerReader* reader, const QString& nip, const QString& name) -> QWidget* {
                return ReaderPanel::forEmployee(reader, nip, name);
            };
            formREGFINGER2 w(nullptr, devices);
            w.sNIP = QStringLiteral("1010007");
            w.nmUSER = QStringLiteral("MAYA KUSUMA");
            w.show();
            auto* panel = w.findChild<ReaderPanel*>(QStringLiteral("ReaderPanel"));
            QVERIFY(panel);
            pick(panel, QStringLiteral("1010007:1"));
            // sent counts pictures the feeder gave the reader, asked each request for another
            // touch, and enrolled the finished print.
            QSignalSpy sent(VirtualImage::TouchFeeder::of(m_reader), &VirtualImage::TouchFeeder::sent);
            QSignalSpy asked(m_reader, &FprintReader::awaitingFinger);
            QSignalSpy enrolled(m_reader, &FingerReader::enrolled);
            // The queued No answers the question after the first finger, leaving one recorded
            // message, the saved notice.
            MsgBox::queueAnswer(MsgBox::No); // no second finger
            auto* start = w.findChild<QPushButton*>(QStringLiteral("cmdSTART"));
            QVERIFY(start->isEnabled());
            start->click();
            // One press per touch the reader asks for, as a person would.
            for (int touches = 0; enrolled.isEmpty() && touches < 15; ++touches) {
                press(panel, QStringLiteral("cmdTOUCH"));
                QVERIFY(sent.count() > touches || sent.wait(60000));
                // The reader asks for the next touch, or has its print.
                asked.clear();
                QTRY_VERIFY_WITH_TIMEOUT(!asked.isEmpty() || !enrolled.isEmpty(), 60000);
            }
            QCOMPARE(enrolled.size(), 1);
            QVERIFY(enrolled.at(0).at(0).value<EnrollResult>().ok);
            const auto shown = MsgBox::takeShown();
            QCOMPARE(shown.size(), 1);
            QVERIFY(shown[0].text.startsWith(QLatin1String("DATA FINGER BERHASIL DISIMPAN")));
            // After saving, the window must be hidden.
            QVERIFY(!w.isVisible());
        }
        // The station takes the reader back; its refresh brings the new print.
        m_station->setEnabled(true);
        QSignalSpy armed(m_station, &formABSEN::armed);
        // Firing tmrREARM's timeout rearms the station at once. armed can fire with the old
        // gallery, so the loop waits until the gallery grows from 18 to 19 with the new print.
        QMetaObject::invokeMethod(m_station->findChild<QTimer*>(QStringLiteral("tmrREARM")), "timeout");
        while (m_station->gallery().size() < 19)
            QVERIFY(armed.wait(60000));
        auto* panel = m_station->findChild<ReaderPanel*>(QStringLiteral("ReaderPanel"));
        pick(panel, QStringLiteral("1010007:1"));
        QSignalSpy identified(m_reader, &FingerReader::identified);
        press(panel, QStringLiteral("cmdTOUCH"));
        QVERIFY(identified.wait(60000));
        QCOMPARE(identified.at(0).at(0).value<IdentifyResult>().outcome, IdentifyResult::Match);
        QTRY_COMPARE(stationText("lblUSER"), QStringLiteral("SELAMAT PAGI,  MAYA KUSUMA (ID : 1010007)"));
    }

    void cleanupTestCase()
    {
        // instance() is null when the program never started, for example when initTestCase failed
        // early.
        if (auto* main = mdiUTAMA::instance())
            main->close();
        QTRY_VERIFY(!mdiUTAMA::instance());
        ServerClock::unpin();
    }
};

QTEST_MAIN(tst_demovirtual)
#include "tst_demovirtual.moc"
