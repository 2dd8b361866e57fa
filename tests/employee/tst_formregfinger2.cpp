/*
 * Drives the fingerprint enrollment window and the fingerprint picture window through a simulated
 * reader and a test database, checking labels, button states, message boxes and what ends up in
 * DATAKARYAWAN and DATAIMGKARYAWAN. Each test gets a fresh TestEnv with a branch opened and a new
 * SimulatedReader in init, and both are torn down in cleanup. Helpers open a window with that
 * reader wired in, press buttons by object name and feed touches, processing events after each one
 * so the window has reacted before anything is checked. Message box answers are queued through
 * MsgBox before the touch that raises the question, and takeShown returns what was shown.
 */
#include "data/sql.h"
#include "devices/imagefiles.h"
#include "devices/simulatedreader.h"
#include "employee/employeeimages.h"
#include "employee/formgetfinger2.h"
#include "employee/formregfinger2.h"
#include "shell/globals.h"
#include "shell/msgbox.h"
#include "support/modaldriver.h"
#include "support/testdb.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

// Enrollment and fingerprint picture on the simulated reader.
class tst_formregfinger2 : public QObject {
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    // Created in init and deleted in cleanup; devices() hands this same pointer to every window a
    // test opens, so touches reach whichever window is listening.
    SimulatedReader* sim = nullptr;

    EmployeeDevices devices() const
    {
        EmployeeDevices d;
        d.reader = sim;
        return d;
    }
    // A finger on the reader, its answers handled.
    static void touch(SimulatedReader* r, const QString& identity, int times = 1)
    {
        // Events are processed after every touch so the window handles one scan before the next
        // arrives; for example, times = 2 leaves an enrollment at "Scan 2 of 4".
        for (int i = 0; i < times; ++i) {
            r->touch(identity);
            QCoreApplication::processEvents();
        }
    }
    void touch(const QString& identity, int times = 1) { touch(sim, identity, times); }
    static void storeImage(const QString& nip)
    {
        // The old row is deleted first so a NIP never gets two image rows; the JPEG of the
        // reader's picture is what START waits for, as startAfterFingerPicture shows with START
        // disabled before it exists.
        TestEnv::exec(cnUSER, "DELETE FROM DATAIMGKARYAWAN WHERE nip = ?", {nip});
        TestEnv::exec(cnUSER, "INSERT INTO DATAIMGKARYAWAN (nip, imagejari) VALUES (?, ?)",
                      {nip, jpegBytes(SimulatedReader::pictureFor(nip))});
    }
    static QString finger(const QString& nip, int n)
    {
        const QVariant v =
            TestEnv::scalar(cnUSER, QStringLiteral("SELECT finger%1 FROM DATAKARYAWAN WHERE nip = ?").arg(n), {nip});
        // A NULL column comes back as the text "NULL", so tests can tell an unwritten finger from
        // an empty string.
        return v.isNull() ? QStringLiteral("NULL") : v.toString();
    }
    // The encoded template the simulated reader gives for an identity, in the form the finger
    // columns hold after enrollment.
    static QString hex(const QString& identity) { return encodeFINGER(SimulatedReader::templateFor(identity)); }
    static QStringList texts(const QList<MsgBox::Shown>& shown)
    {
        QStringList t;
        for (const MsgBox::Shown& s : shown)
            t << s.caption + ": " + s.text;
        return t;
    }
    template <typename W>
    static QString text(W* w, const char* name)
    {
        // A QLabel of that name is tried first, then a QLineEdit; the second lookup is not
        // checked, so the name must exist as one of the two.
        if (auto* l = w->template findChild<QLabel*>(QString::fromLatin1(name)))
            return l->text();
        return w->template findChild<QLineEdit*>(QString::fromLatin1(name))->text();
    }
    template <typename W>
    static QPushButton* button(W* w, const char* name)
    {
        return w->template findChild<QPushButton*>(QString::fromLatin1(name));
    }
    std::unique_ptr<formREGFINGER2> openReg(const QString& nip, const QString& name)
    {
        // NIP and name are set before show(); startAfterFingerPicture then finds the NIP in
        // txtUSER.
        auto w = std::make_unique<formREGFINGER2>(nullptr, devices());
        w->sNIP = nip;
        w->nmUSER = name;
        w->show();
        return w;
    }
    std::unique_ptr<formGETFINGER2> openGet(const QString& nip, const QString& name)
    {
        auto w = std::make_unique<formGETFINGER2>(nullptr, devices());
        w->sNIK = nip;
        // nmUSER joins NIP and name as "nip / name", the same text the enrollment window passes to
        // this window in startAfterFingerPicture.
        w->nmUSER = nip + " / " + name;
        w->show();
        return w;
    }

private slots:
    void init()
    {
        env = std::make_unique<TestEnv>();
        env->openBranch();
        sim = new SimulatedReader;
    }
    void cleanup()
    {
        // The reader is deleted before the environment is reset; each window is a local unique_ptr
        // that is already gone by then.
        delete sim;
        env.reset();
    }

    // START waits for the fingerprint picture, which "Get Image Finger" stores.
    void startAfterFingerPicture()
    {
        auto w = openReg("1010007", "MAYA KUSUMA");
        QCOMPARE(w->windowTitle(), QStringLiteral("::. appl TAMVIRA FINANCE"));
        QCOMPARE(text(w.get(), "txtUSER"), QStringLiteral("1010007"));
        QVERIFY(!button(w.get(), "cmdSTART")->isEnabled());
        QVERIFY(!button(w.get(), "cmdSTART2")->isEnabled());
        QVERIFY(!button(w.get(), "cmdCANCEL")->isEnabled());
        QString shownUser;
        // Runs inside the modal picture window once "Get Image Finger" (chameleonButton1) opens
        // it: it records the user line, starts a capture, gives one touch and saves, which closes
        // the way back to the enrollment window.
        ModalDriver get("formGETFINGER2", [&](QWidget* g) {
            shownUser = text(g, "lblUSER");
            button(g, "cmdRUN")->click();
            touch(sim, "1010007:1");
            button(g, "cmdSAVE")->click();
        });
        button(w.get(), "chameleonButton1")->click();
        QVERIFY(get.opened());
        QCOMPARE(shownUser, QStringLiteral("1010007 / MAYA KUSUMA"));
        QCOMPARE(texts(MsgBox::takeShown()), QStringList{"Tamvira: Finger berhasil disimpan"});
        const std::optional<QByteArray> stored = storedFingerImage("1010007");
        QVERIFY(stored);
        // The stored bytes decode to a 160 x 200 picture, the size the simulated reader produces
        // in fingerPicture as well.
        QCOMPARE(decodePicture(*stored).size(), QSize(160, 200));
        QVERIFY(button(w.get(), "cmdSTART")->isEnabled());
    }

    void enroll_data()
    {
        QTest::addColumn<bool>("second"); // answer Yes and enroll finger 2
        QTest::newRow("finger 1, no second") << false;
        QTest::newRow("finger 1, then finger 2") << true;
    }
    void enroll()
    {
        QFETCH(bool, second);
        storeImage("1010007");
        // finger2 is preset to 'AABB' so the test can show that enrolling finger 1 leaves finger 2
        // untouched when the second finger is declined.
        TestEnv::exec(cnUSER, "UPDATE DATAKARYAWAN SET finger2 = 'AABB' WHERE nip = '1010007'");
        auto w = openReg("1010007", "MAYA KUSUMA");
        button(w.get(), "cmdSTART")->click();
        QVERIFY(button(w.get(), "cmdCANCEL")->isEnabled());
        // Two of four scans: the label shows progress and finger1 is still NULL, so nothing is
        // written before enrollment completes.
        touch("1010007:1", 2);
        QCOMPARE(text(w.get(), "lblEvents"), QStringLiteral("Scan 2 of 4"));
        QCOMPARE(finger("1010007", 1), QStringLiteral("NULL"));
        // The answer is queued before the last two scans because the question is asked when the
        // fourth scan completes.
        MsgBox::queueAnswer(second ? MsgBox::Yes : MsgBox::No);
        touch("1010007:1", 2);
        const auto asked = MsgBox::takeShown();
        QCOMPARE(texts(asked), QStringList{"Hapus: DATA FINGER BERHASIL DISIMPAN, APAKAH ADA ALTERNATIF FINGER \r\n"
                                           "YANG LAIN ?? (TEKAN START2)"});
        QCOMPARE(asked[0].icon, MsgBox::Question);
        QCOMPARE(asked[0].buttons, MsgBox::YesNo);
        QCOMPARE(finger("1010007", 1), hex("1010007:1"));
        QCOMPARE(finger("1010007", 2), QStringLiteral("AABB"));
        // No accepts and hides the window and empties txtUSER; Yes keeps it open with START off
        // and START2 on for a second finger.
        if (!second) {
            QVERIFY(!w->isVisible());
            QCOMPARE(w->result(), int(QDialog::Accepted));
            QCOMPARE(text(w.get(), "txtUSER"), QString());
            return;
        }
        QVERIFY(w->isVisible());
        QCOMPARE(text(w.get(), "lblEvents"), QStringLiteral("Operation completed"));
        QVERIFY(!button(w.get(), "cmdSTART")->isEnabled());
        QVERIFY(button(w.get(), "cmdSTART2")->isEnabled());
        button(w.get(), "cmdSTART2")->click();
        // The second finger needs its own four scans; it is saved to finger2 with an "Informasi"
        // box and the window closes.
        touch("1010007:2", 4);
        QCOMPARE(texts(MsgBox::takeShown()), QStringList{"Informasi: DATA FINGER BERHASIL DISIMPAN"});
        QCOMPARE(finger("1010007", 1), hex("1010007:1"));
        QCOMPARE(finger("1010007", 2), hex("1010007:2"));
        QVERIFY(!w->isVisible());
    }

    // A NIP without an employee row stores nothing and says so; the buttons stay.
    void nipWithoutRow()
    {
        // The image row exists, so START is allowed, but DATAKARYAWAN has no row for this NIP.
        storeImage("5555555");
        auto w = openReg("5555555", "ORANG LAIN");
        button(w.get(), "cmdSTART")->click();
        touch("5555555:1", 4);
        QCOMPARE(texts(MsgBox::takeShown()),
                 QStringList{"Informasi: NIP : 5555555 tidak ditemukan, data finger tidak disimpan"});
        QVERIFY(w->isVisible());
        QVERIFY(button(w.get(), "cmdSTART")->isEnabled());
        QVERIFY(!button(w.get(), "cmdSTART2")->isEnabled());
        QCOMPARE(TestEnv::scalar(cnUSER, "SELECT COUNT(*) FROM DATAKARYAWAN WHERE nip = '5555555'").toInt(), 0);
    }

    // However an enrollment ends early, nothing is written afterwards.
    void interrupted_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("events");
        QTest::newRow("cancel") << "cancel"
                                << "Operation canceled by program";
        QTest::newRow("unplugged") << "unplug"
                                   << "Device disconnected";
        // Closing the window leaves the last progress text in place rather than writing a new one.
        QTest::newRow("window closed") << "close"
                                       << "Scan 2 of 4";
        QTest::newRow("reader failed") << "fail"
                                       << "Error is sensor jammed";
    }
    void interrupted()
    {
        QFETCH(QString, how);
        QFETCH(QString, events);
        storeImage("1010007");
        auto w = openReg("1010007", "MAYA KUSUMA");
        button(w.get(), "cmdSTART")->click();
        touch("1010007:1", 2);
        // Each row interrupts the enrollment after two of its four scans, in one of four ways.
        if (how == "cancel")
            button(w.get(), "cmdCANCEL")->click();
        if (how == "unplug")
            sim->unplug();
        if (how == "close")
            w->reject();
        if (how == "fail")
            emit sim->failed("sensor jammed");
        QCoreApplication::processEvents();
        QCOMPARE(text(w.get(), "lblEvents"), events);
        QVERIFY(!w->isEnrolling());
        // The reader is plugged back and four more touches arrive; finger1 must stay NULL and no
        // box may appear, so no enrollment carries on in the background.
        sim->plug();
        touch("1010007:1", 4);
        QCOMPARE(finger("1010007", 1), QStringLiteral("NULL"));
        QVERIFY(MsgBox::takeShown().isEmpty());
    }

    void startRefused_data()
    {
        QTest::addColumn<QString>("cleared"); // the box emptied before START
        QTest::addColumn<bool>("plugged");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("events");
        // The two field rows expect an empty events label: START is refused before the reader is
        // asked for anything.
        QTest::newRow("no NIP") << "txtUSER" << true << "Informasi: NIP karyawan tidak boleh kosong"
                                << "";
        QTest::newRow("no name") << "txtNAMA" << true << "Informasi: Nama karyawan tidak boleh kosong"
                                 << "";
        QTest::newRow("reader unplugged") << "" << false << ""
                                          << "Device disconnected";
    }
    void startRefused()
    {
        QFETCH(QString, cleared);
        QFETCH(bool, plugged);
        QFETCH(QString, shown);
        QFETCH(QString, events);
        storeImage("1010007");
        // Unplugged before the window opens, so the window starts with no reader and reports it on
        // START.
        if (!plugged)
            sim->unplug();
        QCoreApplication::processEvents();
        auto w = openReg("1010007", "MAYA KUSUMA");
        // The window has filled the field from sNIP or nmUSER; clearing it here empties only that
        // one.
        if (!cleared.isEmpty())
            w->findChild<QLineEdit*>(cleared)->clear();
        button(w.get(), "cmdSTART")->click();
        QCOMPARE(texts(MsgBox::takeShown()), shown.isEmpty() ? QStringList{} : QStringList{shown});
        QCOMPARE(text(w.get(), "lblEvents"), events);
        QVERIFY(!w->isEnrolling());
    }

    // The fingerprint picture window on its own.
    void fingerPicture()
    {
        // 1010004 has no image row, so LOAD has nothing to show.
        auto g = openGet("1010004", "DEWI LESTARI"); // no image row yet
        QCOMPARE(text(g.get(), "lblUSER"), QStringLiteral("1010004 / DEWI LESTARI"));
        QCOMPARE(g->findChild<QLabel*>("lblHEADING")->text(), QStringLiteral("Get Image Finger"));
        QVERIFY(!button(g.get(), "cmdSAVE")->isEnabled());
        button(g.get(), "cmdLOAD")->click(); // nothing stored: nothing shown, Save stays off
        QVERIFY(!hasPicture(g->findChild<QLabel*>("picSample")));
        QVERIFY(!button(g.get(), "cmdSAVE")->isEnabled());

        button(g.get(), "cmdRUN")->click();
        QCOMPARE(text(g.get(), "lblMessages"), QStringLiteral("Put your finger on the sensor"));
        touch("1010004:1");
        QCOMPARE(text(g.get(), "lblEvents"), QStringLiteral("Done"));
        QVERIFY(button(g.get(), "cmdSAVE")->isEnabled());
        const QImage shown = pictureOf(g->findChild<QLabel*>("picSample"));
        QCOMPARE(shown.size(), QSize(160, 200));
        // RUN again empties the picture: Save has nothing to store.
        button(g.get(), "cmdRUN")->click();
        button(g.get(), "cmdSAVE")->click();
        QCOMPARE(texts(MsgBox::takeShown()), QStringList{"Tamvira: Finger belum di Loading....."});
        QVERIFY(!storedFingerImage("1010004"));

        // The capture started by the second RUN is still waiting, so this touch fills the picture
        // again.
        touch("1010004:1");
        button(g.get(), "cmdSAVE")->click();
        QCOMPARE(texts(MsgBox::takeShown()), QStringList{"Tamvira: Finger berhasil disimpan"});
        // After a successful save the window resets: Save off, picture and both labels empty.
        QVERIFY(!button(g.get(), "cmdSAVE")->isEnabled());
        QVERIFY(!hasPicture(g->findChild<QLabel*>("picSample")));
        QCOMPARE(text(g.get(), "lblEvents"), QString());
        QCOMPARE(text(g.get(), "lblMessages"), QString());
        const std::optional<QByteArray> stored = storedFingerImage("1010004");
        QVERIFY(stored);
        // LOAD shows the stored picture exactly as the stored bytes decode, and a loaded picture
        // does not turn Save on.
        button(g.get(), "cmdLOAD")->click();
        QCOMPARE(pictureOf(g->findChild<QLabel*>("picSample")), decodePicture(*stored));
        QVERIFY(!button(g.get(), "cmdSAVE")->isEnabled());
    }

    void fingerPictureCancelAndUnplug()
    {
        auto g = openGet("1010004", "DEWI LESTARI");
        button(g.get(), "cmdRUN")->click();
        // After Cancel, a touch on the reader puts nothing in the picture and leaves Save off.
        button(g.get(), "cmdCANCEL")->click();
        QCOMPARE(text(g.get(), "lblMessages"), QStringLiteral("Operation canceled"));
        touch("1010004:1");
        QVERIFY(!hasPicture(g->findChild<QLabel*>("picSample")));
        QVERIFY(!button(g.get(), "cmdSAVE")->isEnabled());

        button(g.get(), "cmdRUN")->click();
        // Unplugging during a capture reports the disconnection; after replugging, the capture is
        // not resumed, so a touch shows nothing.
        sim->unplug();
        QCoreApplication::processEvents();
        QCOMPARE(text(g.get(), "lblEvents"), QStringLiteral("Device disconnected"));
        sim->plug();
        QCoreApplication::processEvents();
        QCOMPARE(text(g.get(), "lblEvents"), QStringLiteral("Device connected"));
        touch("1010004:1");
        QVERIFY(!hasPicture(g->findChild<QLabel*>("picSample")));

        // Closed mid-capture: nothing arrives later.
        button(g.get(), "cmdRUN")->click();
        // Closed while a capture waits: the later touch must not fill the picture, store anything
        // or show a box.
        g->reject();
        touch("1010004:1");
        QVERIFY(!hasPicture(g->findChild<QLabel*>("picSample")));
        QVERIFY(!storedFingerImage("1010004"));
        QVERIFY(MsgBox::takeShown().isEmpty());
    }
};

QTEST_MAIN(tst_formregfinger2)
#include "tst_formregfinger2.moc"
