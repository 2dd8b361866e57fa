/*
 * Drives the customer-photo form through its widgets against a demo database and a fake camera,
 * checking which controls are enabled after each step, which message boxes appear, what photo file
 * lands in the form's folder and which bytes end up in the WAJAH column of DATACS. init gives each
 * test a fresh TestEnv and form, and cleanup destroys the form before the environment and drains
 * any shown message boxes so none carry over to the next test. Frames arrive only when tick fires
 * the capture's frame timer by hand, so a photo needs START, a tick and then SAVE PICT, in that
 * order. The enabled helper reduces the form's state to a list that tests compare against expected
 * sequences.
 */
#include "data/sql.h"
#include "devices/capturesession.h"
#include "devices/imagefiles.h"
#include "documents/fakecamera.h"
#include "documents/formcs.h"
#include "shell/globals.h"
#include "shell/msgbox.h"
#include "support/blockedfile.h"
#include "support/testdb.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <memory>

namespace {
// Passed to every TestEnv so the environment's clock reads the same on every run.
const QDateTime kClock(QDate(2024, 3, 5), QTime(14, 7, 9));

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    // A missing or unreadable file yields an empty array, so a comparison against it fails instead
    // of aborting the test.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
QByteArray storedFace(const QString& nopk)
{
    // Reads one contract's face column through the cnAR connection; a null column converts to an
    // empty array.
    return TestEnv::scalar(cnAR, "SELECT WAJAH FROM DATACS WHERE NOPK = ?", {nopk}).toByteArray();
}
} // namespace

class tst_formcs : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv> env;
    // Records how often the fake cameras are opened and released; init resets it so each test
    // counts from zero.
    CameraLog cam;
    // Reset in cleanup before env, because the form still works against the environment's database
    // while it is alive.
    std::unique_ptr<formCS> w;

    QLineEdit* box(const char* name) const { return w->findChild<QLineEdit*>(name); }
    QPushButton* button(const char* name) const { return w->findChild<QPushButton*>(name); }
    QLabel* image() const { return w->findChild<QLabel*>("Image1"); }
    // sFOLDER ends with a slash, so the nine-digit number and "W.jpg" can be appended directly.
    QString photoPath(const QString& nopk) const { return w->sFOLDER() + nopk + "W.jpg"; }
    // The buttons that are enabled, in a fixed order.
    QStringList enabled() const
    {
        QStringList on;
        // The fixed order lets expected lists be compared position by position.
        for (const char* b : {"cmdSTART1", "cmdSAVE1", "cmdSTOP1", "cmdSAVE", "cmdCANCEL"})
            if (button(b)->isEnabled())
                on << b;
        if (box("txtNOPK")->isEnabled())
            on << "txtNOPK";
        return on;
    }
    // Types into the number box and leaves it with Enter.
    void enter(const QString& typed)
    {
        QLineEdit* n = box("txtNOPK");
        n->setFocus();
        QTest::keyClicks(n, typed);
        // Return is what makes the form complete and look up the number, so every lookup in these
        // tests goes through it.
        QTest::keyClick(n, Qt::Key_Return);
    }
    // Emitting timeout directly grabs one frame synchronously, with no wait for the real timer
    // interval.
    void tick() { QMetaObject::invokeMethod(w->capture()->frameTimer(), "timeout"); }
    // START, one frame, SAVE PICT.
    void takePhoto()
    {
        button("cmdSTART1")->click();
        tick();
        button("cmdSAVE1")->click();
    }

private slots:
    void init()
    {
        env = std::make_unique<TestEnv>(TestEnv::Demo, kClock);
        env->openBranch();
        cam = CameraLog();
        // The fake cameras report each open and release into cam.
        w = std::make_unique<formCS>(nullptr, fakeCameras(&cam));
        w->show();
        // The focus checks in the tests only hold once the window is active.
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
    }
    void cleanup()
    {
        w.reset();
        env.reset();
        // Draining the queue keeps boxes left over from a failed test out of the next one.
        MsgBox::takeShown();
    }

    void opening()
    {
        QCOMPARE(w->windowTitle(), QStringLiteral("::. appl TAMVIRA FINANCE"));
        QCOMPARE(w->findChild<QLabel*>("Label1")->text(), QStringLiteral("FOTO KONSUMEN"));
        QCOMPARE(button("cmdSAVE")->text(), QStringLiteral("SAVE DATA"));
        QCOMPARE(enabled(), QStringList{"txtNOPK"});
        QCOMPARE(QApplication::focusWidget(), box("txtNOPK"));
        QCOMPARE(w->sFOLDER(), QDir(env->documentRoot()).filePath("101") + "/");
        QVERIFY(QDir(w->sFOLDER()).exists());
        // A folder gone meanwhile comes back when the window is active again.
        QVERIFY(QDir(w->sFOLDER()).removeRecursively());
        // Sending the activation event directly exercises the folder check without a real focus
        // change.
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(w.get(), &activate);
        QVERIFY(QDir(w->sFOLDER()).exists());
    }

    // Leaving the number box: completion, then found or refused.
    // clang-format off
    void validation_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("number");   // in the box afterwards; empty when refused
        QTest::addColumn<QString>("message");  // refusal, or empty
        QTest::addColumn<QString>("nama");
        QTest::addColumn<QString>("ket");
        QTest::addColumn<bool>("photo");
        // The refusal quotes the number after completion, not as it was typed.
        const QString notCS = "Error, No PK : %1 tidak ada di data CS";
        const QString hadi = "B 2047 TVR / M-010000011";
        // The rows show the completion: a short entry becomes "01" followed by it zero-padded to
        // seven digits, so "11" gives "010000011" and "345" gives "010000345"; eight digits keep
        // their last seven after "01", so "01234567" gives "011234567"; nine or ten digits stay as
        // typed.
        QTest::newRow("stored photo") << "11" << "010000011" << "" << "HADI SUSILO" << hadi << true;
        QTest::newRow("nine digits") << "010000011" << "010000011" << "" << "HADI SUSILO" << hadi << true;
        QTest::newRow("no photo") << "24" << "010000024" << "" << "PURNOMO" << "B 2611 TVR / M-010000024" << false;
        QTest::newRow("345") << "345" << "" << notCS.arg("010000345") << "" << "" << false;
        QTest::newRow("eight digits") << "01234567" << "" << notCS.arg("011234567") << "" << "" << false;
        QTest::newRow("ten digits") << "0100000110" << "" << notCS.arg("0100000110") << "" << "" << false;
        // Input longer than the column is cut to its first twelve characters before the lookup,
        // hence "010000011012" in the message.
        QTest::newRow("longer than the column") << "0100000110123456789012345" << "" << notCS.arg("010000011012")
                                                << "" << "" << false;
        QTest::newRow("no DATACS row") << "25" << "" << notCS.arg("010000025") << "" << "" << false;
        // An empty box is neither refused nor looked up, and shows no message.
        QTest::newRow("empty") << "" << "" << "" << "" << "" << false;
    }
    // clang-format on
    void validation()
    {
        QFETCH(QString, typed);
        QFETCH(QString, number);
        QFETCH(QString, message);
        QFETCH(QString, nama);
        QFETCH(QString, ket);
        QFETCH(bool, photo);
        enter(typed);
        // Taking the boxes first means the checks below see only what this entry produced.
        const QList<MsgBox::Shown> shown = MsgBox::takeShown();
        QCOMPARE(box("txtNOPK")->text(), number);
        QCOMPARE(w->findChild<QLabel*>("lblNAMA")->text(), nama);
        QCOMPARE(box("txtKET")->text(), ket);
        QCOMPARE(hasPicture(image()), photo);
        if (!message.isEmpty()) {
            QCOMPARE(shown.size(), 1);
            QCOMPARE(shown[0].text, message);
            QCOMPARE(shown[0].caption, QStringLiteral("Tamvira"));
            QCOMPARE(shown[0].icon, MsgBox::Information);
            // After a refusal the box is cleared, keeps focus, and stays the only enabled control.
            QCOMPARE(QApplication::focusWidget(), box("txtNOPK"));
            QCOMPARE(enabled(), QStringList{"txtNOPK"});
            return;
        }
        QVERIFY(shown.isEmpty());
        if (number.isEmpty()) { // an empty box may be left
            QVERIFY(QApplication::focusWidget() != box("txtNOPK"));
            QCOMPARE(enabled(), QStringList{"txtNOPK"});
            return;
        }
        // A found contract allows only START and CANCEL; SAVE DATA waits until a picture has been
        // saved.
        QCOMPARE(enabled(), (QStringList{"cmdSTART1", "cmdCANCEL"}));
        // The stored photo is written to its file; a row without one writes none.
        QCOMPARE(QFile::exists(photoPath(number)), photo);
        if (photo)
            QCOMPARE(fileBytes(photoPath(number)), storedFace(number));
    }

    // The key filter only sees keys: pasted letters are refused as well.
    void pastedText()
    {
        QLineEdit* n = box("txtNOPK");
        n->setFocus();
        // Pasted text containing non-digits is rejected whole rather than filtered, so the box
        // stays empty; typed "1a/2" loses its non-digits key by key and leaves "12", and a pasted
        // "4" is appended.
        QApplication::clipboard()->setText("12; DROP TABLE DATACS");
        n->paste();
        QCOMPARE(n->text(), QString());
        QTest::keyClicks(n, "1a/2");
        QCOMPARE(n->text(), QStringLiteral("12"));
        QApplication::clipboard()->setText("4");
        n->paste();
        QCOMPARE(n->text(), QStringLiteral("124"));
    }

    // START, SAVE PICT, SAVE DATA: the file's bytes land in WAJAH.
    void takeAndStore()
    {
        enter("24");
        button("cmdSTART1")->click();
        // While capturing, SAVE PICT, STOP and CANCEL are the enabled controls.
        QCOMPARE(enabled(), (QStringList{"cmdSAVE1", "cmdSTOP1", "cmdCANCEL"}));
        QVERIFY(w->capture()->isCapturing());
        tick();
        QVERIFY(hasPicture(image()));
        button("cmdSAVE1")->click();
        QCOMPARE(enabled(), (QStringList{"cmdSTART1", "cmdSAVE", "cmdCANCEL"}));
        // SAVE PICT ends the capture and, with a file written, enables SAVE DATA.
        QVERIFY(!w->capture()->isCapturing());
        const QByteArray file = fileBytes(photoPath("010000024"));
        QVERIFY(!decodePicture(file).isNull());

        // A new capture turns SAVE DATA off until its own SAVE PICT.
        button("cmdSTART1")->click();
        QVERIFY(!button("cmdSAVE")->isEnabled());
        button("cmdSTOP1")->click();
        // STOP clears the picture on screen, leaving nothing to save.
        QVERIFY(!hasPicture(image()));
        QCOMPARE(enabled(), (QStringList{"cmdSTART1", "cmdCANCEL"}));
        takePhoto();
        const QByteArray second = fileBytes(photoPath("010000024"));
        // The check relies on the second capture writing different bytes, which proves the file
        // was replaced.
        QVERIFY(second != file);

        button("cmdSAVE")->click();
        const QList<MsgBox::Shown> shown = MsgBox::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, QStringLiteral("GAMBAR KONSUMEN BERHASIL DISIMPAN"));
        QCOMPARE(shown[0].caption, QStringLiteral("TAMVIRA"));
        // SAVE DATA stores the file as it is now, that is, the second photo.
        QCOMPARE(storedFace("010000024"), second);
        QCOMPARE(box("txtNOPK")->text(), QString());
        QCOMPARE(enabled(), QStringList{"txtNOPK"});
        QCOMPARE(QApplication::focusWidget(), box("txtNOPK"));
        // Every camera that was opened has been released.
        QCOMPARE(cam.opened, cam.released);
    }

    // SAVE DATA with no picture shown stores nothing and says nothing.
    void saveWithoutPicture()
    {
        enter("11");
        const QByteArray before = storedFace("010000011");
        button("cmdSTART1")->click();
        button("cmdSTOP1")->click();
        // The slot is called directly because SAVE DATA is disabled after STOP; even so it must
        // neither store nor show anything.
        w->cmdSAVE_Click();
        QVERIFY(MsgBox::takeShown().isEmpty());
        QCOMPARE(storedFace("010000011"), before);
        QCOMPARE(enabled(), QStringList{"txtNOPK"});
    }

    // Failures of the save: its message, nothing cleared.
    // clang-format off
    void saveFailures_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        // Every save failure starts with this line; the reason follows after the newline.
        const QString failed = "Proses Penyimpanan Gambar Konsumen Gagal !\n";
        QTest::newRow("row gone") << "delete" << failed + "No PK : 010000024 tidak ada di data CS";
        QTest::newRow("write refused") << "trigger" << failed + "DATACS terkunci";
        QTest::newRow("file unusable") << "file" << failed + "%1";
    }
    // clang-format on
    void saveFailures()
    {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        enter("24");
        takePhoto();
        if (fault == "delete") {
            // Another workstation removes the row after the validation.
            Connection other("other-workstation");
            TestEnv::openDatabase(other, "TAMVIRA_AR");
            execSQL(other, "DELETE FROM DATACS WHERE NOPK = ?", {"010000024"});
            other.close();
        } else if (fault == "trigger") {
            // Updates to DATACS now fail with this text as the server's error.
            TestEnv::refuseUpdates(cnAR, "DATACS", "DATACS terkunci");
        } else {
            QFile f(photoPath("010000024"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Non-image bytes at the photo's name make the save reject the file's format.
            f.write("not a picture");
        }
        button("cmdSAVE")->click();
        const QList<MsgBox::Shown> shown = MsgBox::takeShown();
        if (fault == "file")
            message = message.arg(QDir::toNativeSeparators(photoPath("010000024")));
        if (fault == "trigger") // the server's words, with whatever the engine puts before them
            QVERIFY2(shown.last().text.startsWith(message.section(u'\n', 0, 0) + u'\n') &&
                         shown.last().text.endsWith(message.section(u'\n', 1)),
                     qPrintable(shown.last().text));
        else
            QCOMPARE(shown.last().text, message);
        QCOMPARE(shown.last().caption, QStringLiteral("Error"));
        QCOMPARE(shown.last().icon, MsgBox::Critical);
        if (fault == "file")
            QCOMPARE(shown.first().text, QStringLiteral("Format File Gambar Salah!"));
        QCOMPARE(shown.size(), fault == "file" ? 2 : 1);
        QCOMPARE(box("txtNOPK")->text(), QStringLiteral("010000024"));
        QVERIFY(hasPicture(image()));
        QCOMPARE(enabled(), (QStringList{"cmdSTART1", "cmdSAVE", "cmdCANCEL"}));
        // In every fault case nothing is stored; after the deletion the query finds no row and
        // also returns null.
        QVERIFY(TestEnv::scalar(cnAR, "SELECT WAJAH FROM DATACS WHERE NOPK = ?", {"010000024"}).isNull());
    }

    // A frame that cannot reach its file (a folder or a link where it goes)
    // is told and stays for another SAVE PICT; SAVE DATA stays off, so an
    // older file is never stored for it. A link is never written through.
    void savePictBlocked_data() { BlockedFile::addRows(); }
    void savePictBlocked()
    {
        QFETCH(QString, standing);
        QFETCH(QString, reason);
        enter("11");
        const QString path = photoPath("010000011");
        QTemporaryDir elsewhere;
        const QString outside = elsewhere.filePath("luar.jpg");
        // Validating "11" has already written the stored photo, so it is removed to let the
        // obstacle stand at its name.
        QVERIFY(QFile::remove(path));
        // The link's target gets known contents so the test can show they were never overwritten.
        if (standing == "link") {
            QFile f(outside);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("luar");
            f.close();
        }
        QVERIFY(BlockedFile::place(standing, path, outside));
        takePhoto();
        const QList<MsgBox::Shown> shown = MsgBox::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text,
                 QStringLiteral("File %1 tidak dapat ditulis: %2").arg(QDir::toNativeSeparators(path), reason));
        QCOMPARE(shown[0].icon, MsgBox::Critical);
        QVERIFY(hasPicture(image()));
        // After the failure the form stays in the capturing state, with SAVE DATA off.
        QCOMPARE(enabled(), (QStringList{"cmdSAVE1", "cmdSTOP1", "cmdCANCEL"}));
        if (standing == "link")
            QCOMPARE(fileBytes(outside), QByteArray("luar"));

        // The way cleared, SAVE PICT writes the frame kept on screen.
        QVERIFY(BlockedFile::clear(standing, path));
        button("cmdSAVE1")->click();
        QVERIFY(MsgBox::takeShown().isEmpty());
        QCOMPARE(enabled(), (QStringList{"cmdSTART1", "cmdSAVE", "cmdCANCEL"}));
        QVERIFY(!decodePicture(fileBytes(path)).isNull());
        button("cmdSAVE")->click();
        // SAVE DATA stores the bytes of the file that was just written.
        QCOMPARE(storedFace("010000011"), fileBytes(path));
    }

    // The stored photo shown for a contract is not written through a link
    // (nor into a folder) standing at its name: told, and no picture shown.
    void storedPhotoBlocked_data() { savePictBlocked_data(); }
    void storedPhotoBlocked()
    {
        QFETCH(QString, standing);
        QFETCH(QString, reason);
        const QString path = photoPath("010000011");
        QTemporaryDir elsewhere;
        const QString outside = elsewhere.filePath("luar.jpg");
        // Not checked, since the photo is normally written only when the number is validated; the
        // obstacle must stand before enter.
        QFile::remove(path);
        QVERIFY(BlockedFile::place(standing, path, outside));
        enter("11");
        const QList<MsgBox::Shown> shown = MsgBox::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text,
                 QStringLiteral("File %1 tidak dapat ditulis: %2").arg(QDir::toNativeSeparators(path), reason));
        QVERIFY(!hasPicture(image()));
        // Nothing was written through the link to its target.
        QVERIFY(!QFileInfo::exists(outside));
        // The contract is still accepted: a new photo can be taken even though the stored one
        // could not be written.
        QCOMPARE(enabled(), (QStringList{"cmdSTART1", "cmdCANCEL"}));
    }

    void cancelFreesCamera()
    {
        enter("11");
        button("cmdSTART1")->click();
        tick();
        QCOMPARE(cam.opened, 1);
        button("cmdCANCEL")->click();
        QVERIFY(!w->capture()->isCapturing());
        // CANCEL releases the camera as well as clearing the box, the name and the picture.
        QCOMPARE(cam.released, 1);
        QCOMPARE(enabled(), QStringList{"txtNOPK"});
        QCOMPARE(box("txtNOPK")->text(), QString());
        QCOMPARE(w->findChild<QLabel*>("lblNAMA")->text(), QString());
        QVERIFY(!hasPicture(image()));

        // Closing the window lets go of a running capture too.
        enter("11");
        button("cmdSTART1")->click();
        w->close();
        // Closing the window releases the second camera, which brings the count to two.
        QCOMPARE(cam.released, 2);
    }

    void databaseFailure()
    {
        // With the table gone, the lookup query itself fails instead of finding no row.
        TestEnv::exec(cnAR, "DROP TABLE DATACS");
        enter("11");
        const QList<MsgBox::Shown> shown = MsgBox::takeShown();
        QCOMPARE(shown.size(), 1);
        // Only the table's name is checked, since the rest of the error text comes from the
        // database engine.
        QVERIFY2(shown[0].text.contains("DATACS", Qt::CaseInsensitive), qPrintable(shown[0].text));
        QCOMPARE(shown[0].caption, QStringLiteral("Error"));
        QCOMPARE(shown[0].icon, MsgBox::Critical);
        QCOMPARE(box("txtNOPK")->text(), QString());
        QCOMPARE(enabled(), QStringList{"txtNOPK"});
        QCOMPARE(QApplication::focusWidget(), box("txtNOPK"));
    }
};

// QTEST_MAIN provides main, which creates the application and runs each private slot in turn.
QTEST_MAIN(tst_formcs)
#include "tst_formcs.moc"
