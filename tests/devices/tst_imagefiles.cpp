/*
 * Exercises picture handling between files, image columns and picture controls. Each test gets a
 * fresh empty TestEnv from init, dropped in cleanup, and recorded message boxes are drained first
 * so every count of shown boxes covers only that test. Files are read by their content rather than
 * their extension, and stored bytes replace whatever file stands at the target. Writers refuse
 * names that leave their folder, and refuse links or folders at the target. Upload loading refuses
 * non-regular files without blocking and rejects truncated pictures, while document and picture
 * folders derive from the branch code under the environment's document root.
 */
#include "data/apperror.h"
#include "devices/imagefiles.h"
#include "shell/globals.h"
#include "shell/mdlconnection.h"
#include "shell/msgbox.h"
#include "support/testdb.h"

#include <QBuffer>
#include <QImageWriter>
#include <QLabel>
#include <QtTest>

#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {
// Encodes a solid-colour RGB32 image of the given size in the named Qt format into memory; if the
// format cannot be written the result stays empty, which readByContent checks before using it.
QByteArray encoded(const QSize& size, const char* format, QColor colour = QColor(30, 120, 200))
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(colour);
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, format);
    return out;
}

// Writes the bytes to path, replacing any existing file; a failed open is recorded as a test
// failure from inside this helper.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Returns an empty array for a missing or unreadable file, so a file that must not exist compares
// equal to an empty array.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Pictures between files, image columns and picture controls.
} // namespace

class TestImageFiles : public QObject {
    Q_OBJECT
    std::unique_ptr<TestEnv> m_env;

private slots:
    void init()
    {
        m_env = std::make_unique<TestEnv>(TestEnv::Empty);
        // Drains boxes shown before this test so later checks on takeShown see only this test's
        // messages.
        MsgBox::takeShown();
    }
    void cleanup() { m_env.reset(); }

    // A frame stored as BMP (or GIF) under a ".jpg" name is still a picture.
    void readByContent_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("bmp") << encoded(QSize(352, 288), "BMP");
        QTest::newRow("jpeg") << encoded(QSize(352, 288), "JPG");
        // Qt writes no GIF; a 1 x 1 one by hand.
        QTest::newRow("gif") << QByteArray("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00"
                                           ",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;",
                                           43);
    }
    void readByContent()
    {
        QFETCH(QByteArray, bytes);
        // An empty row would mean the encoder produced nothing, and the test would otherwise pass
        // on no picture at all.
        QVERIFY(!bytes.isEmpty());
        DocDir dir;
        const QString path = dir.filePath("1010001W.jpg");
        writeFile(path, bytes);
        const auto stream = getFILESTREAM(path);
        QVERIFY(stream.has_value());
        QCOMPARE(*stream, bytes);
        QLabel shown;
        // The stream is written to a second path and shown; a picture must reach the label without
        // any message box.
        QVERIFY(showSTOREDIMAGE(*stream, dir.filePath("again.jpg"), &shown));
        QVERIFY(hasPicture(&shown));
        QCOMPARE(MsgBox::takeShown().size(), 0);
    }

    void unusableFileGivesOneMessage_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing") << false << QString();
        QTest::newRow("not a picture") << true << "Format File Gambar Salah!";
    }
    void unusableFileGivesOneMessage()
    {
        QFETCH(bool, exists);
        QFETCH(QString, message);
        DocDir dir;
        const QString path = dir.filePath("x.jpg");
        // The missing case writes nothing, so the one message comes from the failed open, not from
        // the format check.
        if (exists)
            writeFile(path, "%PDF-1.4 this is no picture");
        QVERIFY(!getFILESTREAM(path).has_value());
        const auto shown = MsgBox::takeShown();
        QCOMPARE(shown.size(), 1);
        if (message.isEmpty())
            QVERIFY(!shown.at(0).text.isEmpty()); // the system's own description
        else
            QCOMPARE(shown.at(0).text, message);
        // Every such message has only an OK button and the program title as its caption.
        QCOMPARE(shown.at(0).buttons, MsgBox::OkOnly);
        QCOMPARE(shown.at(0).caption, kProgramTitle);
    }

    void storedImageReplacesLongerFile()
    {
        DocDir dir;
        const QString path = dir.filePath("1010001.jpg");
        // The 200000-byte placeholder is far longer than the new picture, so the exact readback
        // below proves the file was replaced rather than overwritten with its old tail left
        // behind.
        writeFile(path, QByteArray(200000, 'x'));
        const QByteArray small = encoded(QSize(20, 10), "JPG");
        QLabel shown;
        QVERIFY(showSTOREDIMAGE(small, path, &shown));
        QCOMPARE(readFile(path), small);
        QCOMPARE(pictureOf(&shown).size(), QSize(20, 10));
    }

    // Bytes go into an image column and come back into a file unchanged.
    void columnRoundTrip()
    {
        TestEnv env;
        env.openBranch();
        DocDir dir;
        const QString original = dir.filePath("orig.jpg");
        QByteArray bytes = encoded(QSize(352, 288), "BMP");
        // A NUL and whitespace after the image: a column that trimmed or stopped at text would
        // drop them, and the final file comparison would fail.
        bytes.append('\0').append("  \n"); // trailing bytes a text column would lose
        writeFile(original, bytes);
        const auto stream = getFILESTREAM(original);
        QVERIFY(stream.has_value());

        auto rs = openRS(cnUSER, "DATAIMGKARYAWAN", "nip = ?", {"9999001"});
        rs->addNew();
        rs->setValue("nip", "9999001");
        // The row is inserted through addNew and update, with the wajah column carrying the
        // stream's bytes.
        setPictureColumn(*rs, "wajah", *stream);
        rs->update();
        rs->close();

        auto back = openRS(cnUSER, "DATAIMGKARYAWAN", "nip = ?", {"9999001"});
        // Exactly one row must come back for the key, so the insert happened once.
        QCOMPARE(back->recordCount(), 1);
        const QVariant column = back->value("wajah");
        QVERIFY(holdsPicture(column));
        QLabel shown;
        const QString restored = dir.filePath("restored.jpg");
        QVERIFY(showSTOREDIMAGE(column.toByteArray(), restored, &shown));
        QCOMPARE(readFile(restored), readFile(original));
        QVERIFY(hasPicture(&shown));
    }

    void columnHoldsPicture_data()
    {
        QTest::addColumn<QVariant>("column");
        QTest::addColumn<bool>("holds");
        // Null, empty and whitespace-only values all count as holding no picture; any other bytes,
        // even three, do.
        QTest::newRow("null") << QVariant(QMetaType::fromType<QByteArray>()) << false;
        QTest::newRow("empty") << QVariant(QByteArray()) << false;
        QTest::newRow("spaces") << QVariant(QByteArray("   ")) << false;
        QTest::newRow("bytes") << QVariant(QByteArray("\x42\x4d\x00", 3)) << true;
    }
    void columnHoldsPicture()
    {
        QFETCH(QVariant, column);
        QFETCH(bool, holds);
        QCOMPARE(::holdsPicture(column), holds);
    }

    void scale_data()
    {
        QTest::addColumn<QSize>("from");
        QTest::addColumn<QSize>("limit");
        QTest::addColumn<QSize>("to");
        // The result keeps its aspect ratio and fits inside the limit: 2000 x 1500 into 1000 x
        // 1000 scales by 0.5 to 1000 x 750, while against 4000 x 600 the height ratio 0.4 governs,
        // giving 800 x 600.
        QTest::newRow("landscape") << QSize(2000, 1500) << QSize(1000, 1000) << QSize(1000, 750);
        QTest::newRow("portrait") << QSize(1500, 2000) << QSize(1000, 1000) << QSize(750, 1000);
        QTest::newRow("wide limit") << QSize(2000, 1500) << QSize(4000, 600) << QSize(800, 600);
    }
    void scale()
    {
        QFETCH(QSize, from);
        QFETCH(QSize, limit);
        QFETCH(QSize, to);
        QImage img(from, QImage::Format_RGB32);
        img.fill(Qt::gray);
        QCOMPARE(scaleIMAGE(img, limit.width(), limit.height()).size(), to);
    }

    void createDirectoryMakesOnlyMissingLevels()
    {
        QTemporaryDir dir;
        // DOKUMEN already exists with a file in it; only 101 and sub must be created, and the
        // existing file must survive.
        QVERIFY(QDir(dir.path()).mkpath("DOKUMEN"));
        writeFile(dir.filePath("DOKUMEN/keep.txt"), "kept");
        const QString target = dir.filePath("DOKUMEN/101/sub");
        CreateNewDirectory(QDir::toNativeSeparators(target));
        QVERIFY(QFileInfo(target).isDir());
        QCOMPARE(readFile(dir.filePath("DOKUMEN/keep.txt")), QByteArray("kept"));
        CreateNewDirectory(target + "/"); // existing: nothing changes, nothing said
        QVERIFY(QFileInfo(target).isDir());
        QCOMPARE(MsgBox::takeShown().size(), 0);
    }

    void documentFolders()
    {
        TestEnv env;
        env.openBranch();
        QVERIFY(!gKODECAB.isEmpty());
        // The document folder is the root joined with the branch code, and the picture folder is
        // the root joined with PICT, each ending in a slash.
        QCOMPARE(documentFOLDER(), QDir(env.documentRoot()).filePath(gKODECAB) + "/");
        QCOMPARE(pictFOLDER(), QDir(env.documentRoot()).filePath("PICT") + "/");
    }

    // Names read from tables (a NIP, a branch code) never lead a picture
    // out of its folder or out of the document root.
    void pictureNamesStayInTheirFolder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");
        // Only a single plain component is accepted: two dots inside a name pass, while separators
        // of either kind, a drive prefix, a bare .., an empty name and a line break are all
        // refused.
        QTest::newRow("plain") << "1010001W.jpg" << true;
        QTest::newRow("dots inside") << "a..b.jpg" << true;
        QTest::newRow("climbs") << "../../evil.jpg" << false;
        QTest::newRow("sub folder") << "x/y.jpg" << false;
        QTest::newRow("backslash") << "..\\evil.jpg" << false;
        QTest::newRow("drive") << "C:evil.jpg" << false;
        QTest::newRow("dot dot") << ".." << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("line break") << "a\nb.jpg" << false;
    }
    void pictureNamesStayInTheirFolder()
    {
        QFETCH(QString, name);
        QFETCH(bool, accepted);
        DocDir dir;
        bool refused = false;
        try {
            // pictureFilePath must either return exactly the joined path or throw AppError; the
            // flag records which.
            QCOMPARE(pictureFilePath(dir.path(), name), dir.filePath(name));
        } catch (const AppError&) {
            refused = true;
        }
        QCOMPARE(refused, !accepted);
        // The writers refuse the joined path too, and write nothing anywhere.
        const QString joined = dir.path() + "/" + name;
        const QByteArray bytes = encoded(QSize(8, 8), "BMP");
        // With no label the write still happens; each writer's result must match acceptance, and
        // the file must exist only when accepted.
        QCOMPARE(bool(showSTOREDIMAGE(bytes, joined, nullptr)), accepted);
        QCOMPARE(bool(savePictureFile(decodePicture(bytes), joined)), accepted);
        QCOMPARE(QFileInfo(joined).isFile(), accepted);
    }

    // A link at a picture's name is never written through, whether it leads
    // to a file outside the document root or to nothing yet; a folder there
    // is refused with its own reason.
    void linksAndFoldersAtThePictureNameAreRefused_data()
    {
        QTest::addColumn<QString>("standing");
        QTest::addColumn<QString>("reason");
        QTest::newRow("link to a file outside") << "link"
                                                << "yang dituju adalah link ke tempat lain";
        QTest::newRow("link to nothing yet") << "dangling"
                                             << "yang dituju adalah link ke tempat lain";
        QTest::newRow("folder") << "folder"
                                << "yang dituju adalah folder, bukan file";
    }
    void linksAndFoldersAtThePictureNameAreRefused()
    {
        QFETCH(QString, standing);
        QFETCH(QString, reason);
        DocDir dir;
        QTemporaryDir elsewhere;
        const QString outside = elsewhere.filePath("passwd");
        const QString path = dir.filePath("0010000001W.jpg");
        // Only the link case creates the link's target, so the dangling case links to a path that
        // does not exist.
        if (standing == "link")
            writeFile(outside, "root:x:0:0");
        // The folder case puts a directory at the picture's name instead of a link.
        if (standing == "folder")
            QVERIFY(QDir(dir.path()).mkdir("0010000001W.jpg"));
        else
            QVERIFY(QFile::link(outside, path));
        const QByteArray bytes = encoded(QSize(8, 8), "BMP");
        QLabel shown;
        // Both writers return a SafeFile::Result that is false on refusal, with a reason that
        // begins with the expected text.
        for (const SafeFile::Result& r :
             {showSTOREDIMAGE(bytes, path, &shown), savePictureFile(decodePicture(bytes), path)}) {
            QVERIFY(!r);
            QVERIFY2(r.reason.startsWith(reason), qPrintable(r.reason));
        }
        QVERIFY(!hasPicture(&shown));
        // The outside file must keep its contents in the link case and must still not exist
        // otherwise, proving nothing was written through the link.
        QCOMPARE(readFile(outside), standing == "link" ? QByteArray("root:x:0:0") : QByteArray());
        QCOMPARE(QFileInfo::exists(outside), standing == "link");
        // The window's form says it, with the file and the reason.
        QVERIFY(!showStoredPicture(nullptr, bytes, path, &shown));
        const auto boxes = MsgBox::takeShown();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.at(0).text, QStringLiteral("File %1 tidak dapat ditulis: ").arg(QDir::toNativeSeparators(path)) +
                                       reason + (standing == "folder" ? "" : ", file tidak ditulis lewat link"));
    }

    // A file chosen for upload: only a regular file is read, and only a
    // whole picture is taken.
    void uploadTakesOnlyWholePicturesFromRegularFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message"); // empty: taken
        const QString wrong = "Format File Gambar Salah!";
        QTest::newRow("jpeg") << "jpeg"
                              << "";
        QTest::newRow("jpeg with bytes after its end") << "jpeg trailing"
                                                       << "";
        QTest::newRow("progressive jpeg") << "progressive"
                                          << "";
        QTest::newRow("jpeg cut in half") << "jpeg cut" << wrong;
        QTest::newRow("progressive jpeg cut in half") << "progressive cut" << wrong;
        QTest::newRow("bmp") << "bmp"
                             << "";
        QTest::newRow("png cut in half") << "png cut" << wrong;
        QTest::newRow("no picture") << "text" << wrong;
        QTest::newRow("named pipe") << "fifo"
                                    << "tidak dapat dibaca: yang dipilih bukan file biasa";
        QTest::newRow("device") << "device"
                                << "tidak dapat dibaca: yang dipilih bukan file biasa";
        QTest::newRow("folder") << "folder"
                                << "tidak dapat dibaca: yang dipilih adalah folder, bukan file";
    }
    void uploadTakesOnlyWholePicturesFromRegularFiles()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QString path = dir.filePath("pilih.jpg");
        // Colour changes down the picture, so a cut one is not plain grey at the end by chance.
        QImage img(400, 300, QImage::Format_RGB32);
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                img.setPixelColor(x, y, QColor::fromHsv((x + y) % 360, 200, 200));
        // Encodes the gradient image through QImageWriter so that progressive JPEG output can be
        // requested.
        auto bytesOf = [&](const char* format, bool progressive) {
            QByteArray out;
            QBuffer buf(&out);
            buf.open(QIODevice::WriteOnly);
            QImageWriter w(&buf, format);
            w.setProgressiveScanWrite(progressive);
            w.write(img);
            return out;
        };
        QByteArray bytes;
        if (kind.startsWith("jpeg"))
            bytes = bytesOf("jpg", false);
        if (kind.startsWith("progressive"))
            bytes = bytesOf("jpg", true);
        if (kind.startsWith("bmp"))
            bytes = bytesOf("bmp", false);
        if (kind.startsWith("png"))
            bytes = bytesOf("png", false);
        if (kind == "text")
            bytes = "no picture at all";
        // Halving the bytes cuts the picture; the trailing kind instead appends 100 NULs after a
        // complete JPEG, which must still be taken.
        if (kind.endsWith("cut"))
            bytes.truncate(bytes.size() / 2);
        if (kind.endsWith("trailing"))
            bytes += QByteArray(100, '\0');
        // The fifo, device and folder kinds produce no bytes, so no file is written and the path
        // can become a pipe or be replaced.
        if (!bytes.isEmpty())
            writeFile(path, bytes);
        if (kind == "fifo")
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        if (kind == "device")
            path = "/dev/zero";
        if (kind == "folder")
            path = dir.path();

        // Without the check the pipe's open waits for a writer: one comes
        // after three seconds, so the test ends either way.
        std::atomic<bool> done = false;
        std::thread writer([&] {
            // Polls every 100 ms for at most 30 rounds, about three seconds, and ends early once
            // the load has returned.
            for (int i = 0; i < 30 && !done; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (kind == "fifo" && !done) {
                // A non-blocking write open releases a reader blocked in open; when no reader is
                // waiting it simply fails.
                const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0)
                    ::close(fd);
            }
        });
        QElapsedTimer t;
        t.start();
        const std::optional<QImage> got = loadUploadedPicture(path, nullptr);
        const qint64 took = t.elapsed();
        // done must be set before join, or the writer would sleep out its full three seconds.
        done = true;
        writer.join();

        // Two seconds is below the writer's three, so passing shows the load never waited on the
        // pipe.
        QVERIFY2(took < 2000, qPrintable(QString::number(took)));
        const auto boxes = MsgBox::takeShown();
        if (message.isEmpty()) {
            QVERIFY(got.has_value());
            QCOMPARE(got->size(), img.size());
            QCOMPARE(boxes.size(), 0);
            return;
        }
        QVERIFY(!got.has_value());
        QCOMPARE(boxes.size(), 1);
        // Read refusals are prefixed with the native path; format errors show the message alone.
        if (message.startsWith("tidak dapat"))
            QCOMPARE(boxes.at(0).text, QStringLiteral("File %1 ").arg(QDir::toNativeSeparators(path)) + message);
        else
            QCOMPARE(boxes.at(0).text, message);
    }

    void picturesOutsideTheDocumentRootAreRefused()
    {
        QTemporaryDir elsewhere;
        const QString path = elsewhere.filePath("1010001.jpg");
        // With no environment open, a path in a plain temporary directory lies outside the
        // document root, so nothing is written there.
        QVERIFY(!showSTOREDIMAGE(encoded(QSize(8, 8), "BMP"), path, nullptr));
        QVERIFY(!QFileInfo::exists(path));
        TestEnv env;
        env.openBranch();
        // A branch code that climbs two levels must make documentFOLDER throw rather than build a
        // path above the root.
        gKODECAB = "../../tmp";
        QVERIFY_THROWS_EXCEPTION(AppError, documentFOLDER());
    }
};

QTEST_MAIN(TestImageFiles)
#include "tst_imagefiles.moc"
