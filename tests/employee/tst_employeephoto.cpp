#include "devices/capturesession.h"
#include "devices/imagefiles.h"
#include "employee/employeephoto.h"
#include "employeewindow.h"
#include "support/blockedfile.h"

#include <QFile>

#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// The employee's face photo: upload, webcam, what a save stores and what
// showing an employee writes.
class tst_employeephoto : public QObject {
    Q_OBJECT
    std::unique_ptr<EmployeeWindow> t;
    QTemporaryDir m_files;

    QLabel* image() const { return t->label("Image1"); }
    QString photoFile(const QString& nip) const { return t->w->sFOLDER + nip + ".jpg"; }
    static QByteArray wajah(const QString& nip)
    {
        return TestEnv::scalar(cnUSER, "SELECT wajah FROM DATAIMGKARYAWAN WHERE nip = ?", {nip}).toByteArray();
    }
    static bool wajahIsNull(const QString& nip)
    {
        return TestEnv::scalar(cnUSER, "SELECT COUNT(*) FROM DATAIMGKARYAWAN WHERE nip = ? AND wajah IS NULL", {nip})
                   .toInt() == 1;
    }
    static QByteArray fileBytes(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString picture(const QString& name, const QSize& size, const char* format)
    {
        QImage img(size, QImage::Format_RGB32);
        img.fill(QColor(30, 120, 200));
        const QString path = m_files.filePath(name);
        if (!img.save(path, format))
            return {};
        return path;
    }
    void change(const QString& nip)
    {
        t->gridKey(t->rowOf(nip), Qt::Key_Return);
        QCOMPARE(t->box("txtNIP")->text(), nip);
    }
    void upload(const QString& path)
    {
        FileDialog::queueAnswer(path);
        t->button("cmdLOAD")->click();
    }
    // One frame of the running capture, by its timer's tick.
    void frame() { QMetaObject::invokeMethod(t->w->photo()->capture()->frameTimer(), "timeout"); }

private slots:
    void init()
    {
        t = std::make_unique<EmployeeWindow>();
        // Budi, with a stored photo, gets the codes a save needs.
        TestEnv::exec(cnUSER, "UPDATE DATAKARYAWAN SET posko = '101', possales = 'P01' WHERE nip = '1010001'");
        QVERIFY(t->open());
    }
    void cleanup() { t.reset(); }

    void upload_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QSize>("stored");
        QTest::newRow("2000 x 1500 halved") << QSize(2000, 1500) << "JPG" << QSize(1000, 750);
        QTest::newRow("1000 wide halved") << QSize(1000, 800) << "BMP" << QSize(500, 400);
        QTest::newRow("999 wide kept") << QSize(999, 700) << "PNG" << QSize(999, 700);
        QTest::newRow("PNG") << QSize(320, 240) << "PNG" << QSize(320, 240);
    }
    // Stored as the JPEG written to the photo file, and shown again from it.
    void upload()
    {
        QFETCH(QSize, size);
        QFETCH(QString, format);
        QFETCH(QSize, stored);
        change("1010004"); // no photo yet
        const QString source = picture("upload." + format.toLower(), size, qPrintable(format));
        upload(source);
        const auto asked = FileDialog::takeAsked();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0].caption, QStringLiteral("Pilih File gambar"));
        QCOMPARE(asked[0].filter, QStringLiteral("JPEG File (*.jpeg);;JPG File (*.jpg);;GIF File (*.gif);;PNG File "
                                                 "(*.png);;TIFF File (*.tif);;BMP File (*.bmp);;All Files (*.*)"));
        QCOMPARE(t->box("txtFILELOCATION1")->text(), source);
        QCOMPARE(pictureOf(image()).size(), stored);
        t->save();
        QVERIFY(MsgBox::takeShown().isEmpty());
        const QByteArray bytes = wajah("1010004");
        QVERIFY(bytes.startsWith("\xFF\xD8")); // JPEG
        QCOMPARE(bytes, fileBytes(photoFile("1010004")));
        QCOMPARE(decodePicture(bytes).size(), stored);

        QFile::remove(photoFile("1010004"));
        change("1010004");
        QCOMPARE(fileBytes(photoFile("1010004")), bytes);
        QCOMPARE(pictureOf(image()).size(), stored);
    }

    // A cancelled or unusable upload changes nothing, the file included: no
    // picture, a JPEG cut in half, a named pipe (which must not hold the
    // window: only regular files are read).
    void failedUploadKeepsPhoto_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("no picture") << "text"
                                    << "TAMVIRA: Format File Gambar Salah!";
        QTest::newRow("jpeg cut in half") << "cut"
                                          << "TAMVIRA: Format File Gambar Salah!";
        QTest::newRow("named pipe") << "fifo"
                                    << "TAMVIRA: File %1 tidak dapat dibaca: yang dipilih bukan file biasa";
    }
    void failedUploadKeepsPhoto()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        change("1010001"); // shown from the stored photo, through its file
        const QByteArray stored = wajah("1010001");
        QCOMPARE(fileBytes(photoFile("1010001")), stored);
        QVERIFY(hasPicture(image()));
        upload(QString());
        QCOMPARE(t->box("txtFILELOCATION1")->text(), QString());
        const QString chosen = m_files.filePath("pilih.jpg");
        QFile::remove(chosen);
        if (kind == "fifo") {
            QCOMPARE(::mkfifo(QFile::encodeName(chosen).constData(), 0600), 0);
        } else {
            QByteArray bytes = "not a picture";
            if (kind == "cut") {
                bytes = fileBytes(picture("whole.jpg", QSize(640, 480), "JPG"));
                bytes.truncate(bytes.size() / 2);
            }
            QFile f(chosen);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        // Were the pipe opened, a writer after three seconds lets the test end.
        std::atomic<bool> done = false;
        std::thread writer([&] {
            for (int i = 0; i < 30 && !done; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (kind == "fifo" && !done)
                if (const int fd = ::open(QFile::encodeName(chosen).constData(), O_WRONLY | O_NONBLOCK); fd >= 0)
                    ::close(fd);
        });
        QElapsedTimer took;
        took.start();
        upload(chosen);
        done = true;
        writer.join();
        QVERIFY2(took.elapsed() < 2000, qPrintable(QString::number(took.elapsed())));
        QCOMPARE(EmployeeWindow::texts(MsgBox::takeShown()),
                 QStringList{message.arg(QDir::toNativeSeparators(chosen))});
        QCOMPARE(fileBytes(photoFile("1010001")), stored);
        QVERIFY(hasPicture(image()));
        t->save();
        QCOMPARE(wajah("1010001"), stored);
    }

    // A frame that cannot reach its file (a folder or a link where it goes)
    // is told and stays on screen for another SAVE PICT; Save stores no
    // photo for it, and nothing is written through the link.
    void webcamPhotoBlocked_data() { BlockedFile::addRows(); }
    void webcamPhotoBlocked()
    {
        QFETCH(QString, standing);
        QFETCH(QString, reason);
        change("1010004");
        const QString path = photoFile("1010004");
        QTemporaryDir elsewhere;
        const QString outside = elsewhere.filePath("luar.jpg");
        QFile::remove(path);
        QVERIFY(BlockedFile::place(standing, path, outside));
        t->button("cmdSTART")->click();
        frame();
        t->button("cmdSAVE1")->click();
        QCOMPARE(EmployeeWindow::texts(MsgBox::takeShown()),
                 QStringList{QStringLiteral("TAMVIRA: File %1 tidak dapat ditulis: %2")
                                 .arg(QDir::toNativeSeparators(path), reason)});
        QVERIFY(hasPicture(image()));
        QVERIFY(t->button("cmdSAVE1")->isEnabled());
        QVERIFY(!t->w->photo()->holdsPhoto());
        QVERIFY(!QFileInfo::exists(outside));

        // The way cleared, SAVE PICT writes the kept frame and Save stores it.
        QVERIFY(BlockedFile::clear(standing, path));
        t->button("cmdSAVE1")->click();
        QVERIFY(MsgBox::takeShown().isEmpty());
        QVERIFY(t->w->photo()->holdsPhoto());
        t->save();
        QCOMPARE(wajah("1010004"), fileBytes(path));
        QVERIFY(fileBytes(path).startsWith("\xFF\xD8"));
    }

    // Saved without a photo: NULL; a later save with one fills it. A NULL
    // photo shown writes no file.
    void noPhotoThenOne()
    {
        t->gridKey(1, Qt::Key_Insert);
        t->fill("1010008", "FAJAR NUGROHO");
        t->save();
        QVERIFY(wajahIsNull("1010008"));
        change("1010008");
        QVERIFY(!QFileInfo::exists(photoFile("1010008")));
        QVERIFY(!hasPicture(image()));
        upload(picture("face.jpg", QSize(352, 288), "JPG"));
        t->save();
        QCOMPARE(wajah("1010008"), fileBytes(photoFile("1010008")));
        QVERIFY(!wajah("1010008").isEmpty());
    }

    // START and Upload need a NIP; editing the NIP drops a photo of the old one.
    void photoNeedsItsNip()
    {
        t->gridKey(1, Qt::Key_Insert);
        t->button("cmdLOAD")->click();
        t->button("cmdSTART")->click();
        QVERIFY(FileDialog::takeAsked().isEmpty());
        QVERIFY(!t->w->photo()->isCapturing());
        QVERIFY(t->button("cmdSTART")->isEnabled());

        QTest::keyClicks(t->box("txtNIP"), "101000");
        upload(picture("face.png", QSize(200, 150), "PNG"));
        QVERIFY(hasPicture(image()));
        QTest::keyClicks(t->box("txtNIP"), "9");
        QVERIFY(!hasPicture(image()));
        QVERIFY(!t->w->photo()->holdsPhoto());
    }

    // SAVE PICT keeps the picture on screen; the save stores that file.
    void webcamPhoto()
    {
        change("1010004");
        t->button("cmdSTART")->click();
        QVERIFY(t->w->photo()->isCapturing());
        QVERIFY(!t->button("cmdLOAD")->isEnabled());
        QVERIFY(!t->button("cmdSTART")->isEnabled());
        frame();
        QVERIFY(hasPicture(image()));
        t->button("cmdSAVE1")->click();
        QVERIFY(!t->w->photo()->isCapturing());
        QVERIFY(t->button("cmdLOAD")->isEnabled());
        QVERIFY(t->button("cmdSTART")->isEnabled());
        const QByteArray file = fileBytes(photoFile("1010004"));
        QVERIFY(file.startsWith("\xFF\xD8"));
        t->save();
        QCOMPARE(wajah("1010004"), file);
    }

    // A running capture ends with Cancel, a save, another employee and the
    // window's closing; a live frame is never what a save stores.
    void captureStops_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("cancel") << "cancel";
        QTest::newRow("save") << "save";
        QTest::newRow("another employee") << "clear";
        QTest::newRow("closing") << "close";
    }
    void captureStops()
    {
        QFETCH(QString, how);
        change("1010001");
        const QByteArray stored = wajah("1010001");
        t->button("cmdSTART")->click();
        frame();
        QVERIFY(pictureOf(image()).size() == QSize(352, 288));
        if (how == "cancel")
            t->button("cmdCANCEL")->click();
        if (how == "save")
            t->save();
        if (how == "clear")
            t->gridKey(t->rowOf("1010004"), Qt::Key_Return);
        if (how == "close")
            t->w->close();
        QVERIFY(!t->w->photo()->isCapturing());
        QVERIFY(t->button("cmdSTART")->isEnabled());
        QVERIFY(t->button("cmdLOAD")->isEnabled());
        QVERIFY(!t->button("cmdSTOP")->isEnabled());
        QCOMPARE(wajah("1010001"), stored);
        QCOMPARE(fileBytes(photoFile("1010001")), stored);
        QVERIFY(MsgBox::takeShown().isEmpty());
    }

    // A photo file gone by the time of the save: one message, the employee
    // saved, the stored photo kept.
    void unreadablePhotoFile()
    {
        change("1010001");
        const QByteArray stored = wajah("1010001");
        upload(picture("new.jpg", QSize(300, 200), "JPG"));
        QVERIFY(QFile::remove(photoFile("1010001")));
        t->box("txtNAMA")->setText("BUDI S");
        t->save();
        const auto boxes = MsgBox::takeShown();
        QCOMPARE(boxes.size(), 1);
        QVERIFY(!t->panel()->isVisible());
        QCOMPARE(EmployeeWindow::stored("1010001", "namakaryawan"), QStringLiteral("BUDI S"));
        QCOMPARE(wajah("1010001"), stored);
    }
};

QTEST_MAIN(tst_employeephoto)
#include "tst_employeephoto.moc"
