#include "devices/backends.h"
#include "devices/cameratestpattern.h"
#include "devices/capturesession.h"
#include "devices/imagefiles.h"
#include "shell/msgbox.h"

#include "support/testdb.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

// A camera whose every frame has a colour of its own, so a test can tell
// which frame ended up where.
class CountingCamera : public Camera {
public:
    explicit CountingCamera(bool works, QObject* p) : Camera(p), m_works(works) {}
    bool open(const QSize& s) override
    {
        m_size = s;
        m_open = m_works;
        return m_open;
    }
    QImage currentFrame() override
    {
        if (!m_open)
            return {};
        QImage img(m_size, QImage::Format_RGB32);
        img.fill(QColor::fromHsv((m_frame++ * 37) % 360, 255, 255));
        return img;
    }
    void release() override { m_open = false; }
    bool isOpen() const override { return m_open; }
    QString description() const override { return "counting"; }
    int m_frame = 0;

private:
    bool m_works;
    bool m_open = false;
    QSize m_size;
};

// A camera that gives one fixed frame, in whatever form a driver hands it over.
class FrameCamera : public Camera {
public:
    FrameCamera(const QImage& frame, QObject* p) : Camera(p), m_frame(frame) {}
    bool open(const QSize&) override { return m_open = true; }
    QImage currentFrame() override { return m_open ? m_frame : QImage(); }
    void release() override { m_open = false; }
    bool isOpen() const override { return m_open; }
    QString description() const override { return "frame"; }

private:
    QImage m_frame;
    bool m_open = false;
};

struct Slot {
    QLabel picture;
    QPushButton start, save, stop;
};

// A frame of grey blocks with gentle colour ramps, which JPEG keeps close
// everywhere (its colour is stored at half resolution, so no sharp colour
// edges), the right edge and the last rows included.
QImage rampFrame(const QSize& size, QImage::Format format)
{
    QImage img(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const int grey = ((x / 16 + y / 16) % 2) ? 170 : 70;
            img.setPixel(x, y, qRgb(grey + x * 40 / size.width(), grey + y * 40 / size.height(), grey));
        }
    return img.convertToFormat(format);
}

// The largest and the mean difference of one colour channel between two
// pictures of one size, and the mean over the last `edge` columns.
struct Difference {
    int largest = 0;
    double mean = 0, meanAtRightEdge = 0;
};
Difference difference(const QImage& a, const QImage& b, int edge = 8)
{
    Difference d;
    qint64 sum = 0, edgeSum = 0, edgeCount = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            for (int c : {qAbs(qRed(p) - qRed(q)), qAbs(qGreen(p) - qGreen(q)), qAbs(qBlue(p) - qBlue(q))}) {
                d.largest = qMax(d.largest, c);
                sum += c;
                if (x >= a.width() - edge) {
                    edgeSum += c;
                    ++edgeCount;
                }
            }
        }
    d.mean = double(sum) / (3.0 * a.width() * a.height());
    d.meanAtRightEdge = double(edgeSum) / qMax<qint64>(1, edgeCount);
    return d;
}

class TestCaptureSession : public QObject {
    Q_OBJECT
    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<DocDir> m_docs;
    int m_opened = 0;
    bool m_cameraWorks = true;

    CameraFactory factory()
    {
        return [this](QObject* p) {
            ++m_opened;
            return new CountingCamera(m_cameraWorks, p);
        };
    }
    static QColor pixel(const QImage& img) { return img.isNull() ? QColor() : img.pixelColor(5, 5); }

private slots:
    void init()
    {
        m_env = std::make_unique<TestEnv>(TestEnv::Empty);
        m_docs = std::make_unique<DocDir>();
        m_opened = 0;
        m_cameraWorks = true;
    }

    void startTwiceOpensOneCamera()
    {
        CaptureSession s(nullptr, factory());
        Slot a;
        s.addSlot(&a.picture, &a.start, &a.save, &a.stop, [] { return QString("1010001"); });
        QTest::mouseClick(&a.start, Qt::LeftButton);
        s.START();
        QCOMPARE(m_opened, 1);
        QVERIFY(s.isCapturing());
        QVERIFY(!a.start.isEnabled());
        QVERIFY(a.save.isEnabled() && a.stop.isEnabled());
        QTRY_VERIFY(hasPicture(&a.picture));
        QCOMPARE(a.picture.pixmap().size(), QSize(352, 288));
    }

    void saveWritesThePictureOnScreen()
    {
        CaptureSession s(nullptr, factory());
        s.sFOLDER = m_docs->path() + "/";
        Slot a;
        s.addSlot(&a.picture, &a.start, &a.save, &a.stop, [] { return QString("1010001"); });
        a.start.click();
        auto* cam = static_cast<CountingCamera*>(s.camera());
        QTRY_VERIFY(cam->m_frame >= 2);
        const QColor shown = pixel(pictureOf(&a.picture));
        a.save.click();
        QVERIFY(!s.isCapturing());
        QTest::qWait(250); // no frame replaces the frozen one
        QCOMPARE(pixel(pictureOf(&a.picture)), shown);
        const QString file = m_docs->filePath("1010001.jpg");
        const QImage saved(file);
        QCOMPARE(saved.size(), QSize(352, 288));
        QVERIFY(qAbs(pixel(saved).hue() - shown.hue()) <= 4); // JPEG keeps the colour, near enough
        QVERIFY(a.start.isEnabled());
        QVERIFY(!a.save.isEnabled() && !a.stop.isEnabled());

        // A second capture of the same name replaces the file.
        const QByteArray first = [&] {
            QFile f(file);
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        a.start.click();
        QTRY_VERIFY(pixel(pictureOf(&a.picture)) != shown);
        a.save.click();
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll() != first);
        QCOMPARE(m_opened, 2);
    }

    void stopEmptiesPicture()
    {
        CaptureSession s(nullptr, factory());
        s.sFOLDER = m_docs->path() + "/";
        Slot a;
        s.addSlot(&a.picture, &a.start, &a.save, &a.stop, [] { return QString("S1"); });
        a.start.click();
        QTRY_VERIFY(hasPicture(&a.picture));
        a.stop.click();
        QVERIFY(!hasPicture(&a.picture));
        QVERIFY(!s.isCapturing());
        QVERIFY(a.start.isEnabled() && !a.save.isEnabled() && !a.stop.isEnabled());
        QVERIFY(!QFile::exists(m_docs->filePath("S1.jpg")));
    }

    // A frame that cannot be written is told and stays frozen with SAVE PICT
    // on; once the way is clear, SAVE PICT writes that same frame. A name
    // that is no plain file name writes nothing anywhere.
    void unwritableFrameIsToldAndKept_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("standing");
        QTest::addColumn<QString>("message");
        QTest::newRow("folder at the file") << "1010001"
                                            << "folder"
                                            << "yang dituju adalah folder, bukan file";
        QTest::newRow("link at the file") << "1010001"
                                          << "link"
                                          << "yang dituju adalah link ke tempat lain, file tidak ditulis lewat link";
        QTest::newRow("name with a sub folder")
            << "PICT/ESCAPED3"
            << ""
            << "Nama file gambar \"PICT/ESCAPED3.jpg\" ditolak: bukan nama file biasa.";
        QTest::newRow("name climbing out") << "../ESCAPED4"
                                           << ""
                                           << "Nama file gambar \"../ESCAPED4.jpg\" ditolak: bukan nama file biasa.";
    }
    void unwritableFrameIsToldAndKept()
    {
        QFETCH(QString, name);
        QFETCH(QString, standing);
        QFETCH(QString, message);
        QVERIFY(QDir(m_docs->path()).mkdir("PICT"));
        QTemporaryDir elsewhere;
        const QString file = m_docs->filePath(name + ".jpg");
        if (standing == "folder")
            QVERIFY(QDir(m_docs->path()).mkdir(name + ".jpg"));
        if (standing == "link")
            QVERIFY(QFile::link(elsewhere.filePath("outside.jpg"), file));
        CaptureSession s(nullptr, factory());
        s.sFOLDER = m_docs->path() + "/";
        Slot a;
        s.addSlot(&a.picture, &a.start, &a.save, &a.stop, [&] { return name; });
        QSignalSpy saved(&s, &CaptureSession::saved);
        MsgBox::takeShown();
        a.start.click();
        QTRY_VERIFY(hasPicture(&a.picture));
        const qint64 frame = a.picture.pixmap().cacheKey();
        a.save.click();

        QCOMPARE(saved.count(), 1);
        QCOMPARE(saved.at(0).at(1).toBool(), false);
        const auto boxes = MsgBox::takeShown();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.at(0).text,
                 standing.isEmpty()
                     ? message
                     : QStringLiteral("File %1 tidak dapat ditulis: %2").arg(QDir::toNativeSeparators(file), message));
        QVERIFY(s.isUnsaved(0));
        QVERIFY(!s.isCapturing());
        QTest::qWait(250);
        QCOMPARE(a.picture.pixmap().cacheKey(), frame);
        QVERIFY(a.save.isEnabled() && a.stop.isEnabled() && !a.start.isEnabled());
        // Nothing anywhere but the scratch folders of the test.
        QCOMPARE(QDir(m_docs->path() + "/PICT").entryList(QDir::Files | QDir::Hidden), QStringList());
        QCOMPARE(QDir(elsewhere.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
        QVERIFY(!QFile::exists(m_docs->path() + "/../ESCAPED4.jpg"));
        if (standing.isEmpty())
            return;

        // The way cleared, the same frame is saved.
        QVERIFY(standing == "folder" ? QDir(m_docs->path()).rmdir(name + ".jpg") : QFile::remove(file));
        a.save.click();
        QCOMPARE(saved.count(), 2);
        QCOMPARE(saved.at(1).at(1).toBool(), true);
        QVERIFY(!s.isUnsaved(0));
        QVERIFY(QFileInfo(file).isFile() && !QFileInfo(file).isSymLink());
        QCOMPARE(QImage(file).size(), QSize(352, 288));
        QVERIFY(a.start.isEnabled() && !a.save.isEnabled() && !a.stop.isEnabled());
        QCOMPARE(MsgBox::takeShown().size(), 0);
    }

    // Starting slot 2 leaves slot 1's frozen picture as it is.
    void timerFillsOnlyEnabledSlots()
    {
        CaptureSession s(nullptr, factory());
        s.sFOLDER = m_docs->path() + "/";
        Slot one, two, five;
        s.addSlot(&one.picture, &one.start, &one.save, &one.stop, [] { return QString("0010000001WS"); });
        s.addSlot(&two.picture, &two.start, &two.save, &two.stop, [] { return QString("0010000001KS"); });
        s.addSlot(
            &five.picture, &five.start, &five.save, &five.stop, [] { return QString("0010000001AS"); }, 1);
        for (Slot* idle : {&two, &five}) { // as the window leaves idle slots
            idle->save.setEnabled(false);
            idle->stop.setEnabled(false);
        }
        one.start.click();
        QTRY_VERIFY(hasPicture(&one.picture));
        QVERIFY(!two.start.isEnabled()); // one capture at a time among slots 1-4
        QVERIFY(five.start.isEnabled()); // slot 5 is apart
        one.save.click();
        const qint64 frozen = one.picture.pixmap().cacheKey();
        two.start.click();
        QTRY_VERIFY(hasPicture(&two.picture));
        QTest::qWait(250);
        QCOMPARE(one.picture.pixmap().cacheKey(), frozen);
        QVERIFY(!hasPicture(&five.picture));
        QCOMPARE(s.sPICTNAME, QString("0010000001KS"));
    }

    void emptyNameIgnoresStart()
    {
        CaptureSession s(nullptr, factory());
        Slot a;
        s.addSlot(&a.picture, &a.start, &a.save, &a.stop, [] { return QString(); });
        a.start.click();
        QCOMPARE(m_opened, 0);
        QVERIFY(!s.isCapturing());
        QVERIFY(a.start.isEnabled());
    }

    // A camera that cannot be opened: nothing shows, nothing is written, and
    // the buttons still work.
    void noCameraLeavesButtonsUsable()
    {
        m_cameraWorks = false;
        CaptureSession s(nullptr, factory());
        s.sFOLDER = m_docs->path() + "/";
        Slot a;
        s.addSlot(&a.picture, &a.start, &a.save, &a.stop, [] { return QString("NOCAM"); });
        QSignalSpy saved(&s, &CaptureSession::saved);
        a.start.click();
        QTest::qWait(250);
        QVERIFY(!hasPicture(&a.picture));
        a.save.click();
        QCOMPARE(saved.count(), 1);
        QCOMPARE(saved.at(0).at(1).toBool(), false);
        QVERIFY(!QFile::exists(m_docs->filePath("NOCAM.jpg")));
        QVERIFY(a.start.isEnabled());
        a.start.click();
        QCOMPARE(m_opened, 2);
        a.stop.click();
        QVERIFY(a.start.isEnabled());
    }

    // The stored file is the frozen frame: decoded, it matches the frame to
    // JPEG's tolerance everywhere, its right edge included, whatever the
    // frame's width and row padding.
    void storedPictureIsTheFrame_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("format");
        QTest::newRow("352x288 RGB32") << QSize(352, 288) << int(QImage::Format_RGB32);
        QTest::newRow("351x287 RGB888, padded rows") << QSize(351, 287) << int(QImage::Format_RGB888);
        QTest::newRow("353x289 RGB32") << QSize(353, 289) << int(QImage::Format_RGB32);
        QTest::newRow("175x143 grey, padded rows") << QSize(175, 143) << int(QImage::Format_Grayscale8);
        QTest::newRow("641x479 ARGB32") << QSize(641, 479) << int(QImage::Format_ARGB32);
    }
    void storedPictureIsTheFrame()
    {
        QFETCH(QSize, size);
        QFETCH(int, format);
        const QImage frame = rampFrame(size, QImage::Format(format));
        CaptureSession s(nullptr, [&](QObject* p) { return new FrameCamera(frame, p); });
        s.sFOLDER = m_docs->path() + "/";
        Slot a;
        s.addSlot(&a.picture, &a.start, &a.save, &a.stop, [] { return QString("010000011W"); });
        a.start.click();
        QMetaObject::invokeMethod(s.frameTimer(), "timeout");
        a.save.click();
        QFile f(m_docs->filePath("010000011W.jpg"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QImage stored = decodePicture(f.readAll());
        QCOMPARE(stored.size(), size);
        const Difference d = difference(stored, frame.convertToFormat(QImage::Format_RGB32));
        QVERIFY2(d.largest <= 48 && d.mean <= 3 && d.meanAtRightEdge <= 4,
                 qPrintable(QStringLiteral("largest %1, mean %2, right edge %3")
                                .arg(d.largest)
                                .arg(d.mean)
                                .arg(d.meanAtRightEdge)));
    }

    // Every pixel of a test-pattern frame is painted: a fresh image holds
    // whatever memory it was given (here filled with a colour no bar has, as
    // a freed frame would leave it), and none of it may show.
    void testPatternPaintsEveryPixel_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("352x288") << QSize(352, 288);
        QTest::newRow("351x287") << QSize(351, 287);
        QTest::newRow("320x240") << QSize(320, 240);
        QTest::newRow("161x121") << QSize(161, 121);
    }
    void testPatternPaintsEveryPixel()
    {
        QFETCH(QSize, size);
        const QList<QRgb> bars = {qRgb(255, 255, 255), qRgb(255, 255, 0), qRgb(0, 255, 255), qRgb(0, 255, 0),
                                  qRgb(255, 0, 255),   qRgb(255, 0, 0),   qRgb(0, 0, 255),   qRgb(0, 0, 0)};
        TestPatternCamera cam;
        QVERIFY(cam.open(size));
        for (int round = 0; round < 8; ++round) {
            {
                QImage stale(size, QImage::Format_RGB32);
                stale.fill(qRgb(1, 2, 3));
            }
            const QImage frame = cam.currentFrame();
            QCOMPARE(frame.size(), size);
            // Above the stamp's band only bar colours, from the left edge to the right.
            for (int y = 0; y < size.height() - 40; y += 7)
                for (int x = 0; x < size.width(); ++x)
                    QVERIFY2(bars.contains(frame.pixel(x, y) | 0xff000000u),
                             qPrintable(QStringLiteral("round %1, pixel %2,%3 is %4")
                                            .arg(round)
                                            .arg(x)
                                            .arg(y)
                                            .arg(frame.pixel(x, y), 8, 16)));
            QTest::qWait(23); // the bars move on
        }
    }

    void testPatternMovesAndIsStamped()
    {
        std::unique_ptr<Camera> cam(createCamera("testpattern"));
        QVERIFY(cam->open());
        const QImage a = cam->currentFrame();
        QTest::qWait(60);
        const QImage b = cam->currentFrame();
        QCOMPARE(a.size(), QSize(352, 288));
        QVERIFY(a != b);
        cam->release();
        QVERIFY(cam->currentFrame().isNull());
        // Without a camera on the machine the automatic choice says it uses the pattern.
        if (!hasCameraDevice()) {
            std::unique_ptr<Camera> fallback(createCamera("qt"));
            QVERIFY(fallback->description().contains("no camera found"));
        }
    }
};

QTEST_MAIN(TestCaptureSession)
#include "tst_capturesession.moc"
