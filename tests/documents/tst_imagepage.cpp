#include "documents/imagepage.h"
#include "documents/imagereport.h"
#include "shell/filedialog.h"
#include "shell/mdiutama.h"
#include "shell/msgbox.h"
#include "support/olderfile.h"

#include <QBuffer>
#include <QDir>
#include <QImageWriter>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

// The page of the picture viewer, drawn without any window: on an image as
// the preview and a printer get it, and as a PDF file.
class tst_imagepage : public QObject {
    Q_OBJECT

    static QImage solid(const QSize& s, const QColor& c)
    {
        QImage img(s, QImage::Format_RGB32);
        img.fill(c);
        return img;
    }
    static QImage render(const QSize& page, const QString& nopk, const QString& nama, const QImage& picture)
    {
        QImage out(page, QImage::Format_RGB32);
        out.fill(Qt::gray);
        QPainter p(&out);
        ImagePage::draw(p, QRectF(QPointF(0, 0), QSizeF(page)), nopk, nama, picture);
        return out;
    }
    static int darkPixels(const QImage& img, const QRectF& r)
    {
        int n = 0;
        const QRect area = r.toAlignedRect().intersected(img.rect());
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (qGray(img.pixel(x, y)) < 100)
                    ++n;
        return n;
    }

private slots:
    // clang-format off
    void layout_data()
    {
        QTest::addColumn<QSize>("page");
        QTest::addColumn<QSize>("picture");
        // A4 as a screen preview (72 dpi) and as a 1200 dpi printer sees it.
        const QSize screen(595, 842), printer(9921, 14031);
        QTest::newRow("capture, screen") << screen << QSize(352, 288);
        QTest::newRow("capture, printer") << printer << QSize(352, 288);
        QTest::newRow("letter, screen") << screen << QSize(288, 408);
        QTest::newRow("tall strip, printer") << printer << QSize(300, 1600);
        QTest::newRow("wide strip, screen") << screen << QSize(2000, 300);
    }
    // clang-format on
    // The picture stays inside the page's margins below the two lines,
    // fills the room in one direction and keeps its aspect.
    void layout()
    {
        QFETCH(QSize, page);
        QFETCH(QSize, picture);
        const QRectF paper(QPointF(0, 0), QSizeF(page));
        const ImagePage::Layout l = ImagePage::layout(paper, picture);
        const qreal margin = page.width() * 0.05;
        QVERIFY(paper.adjusted(margin, margin, -margin, -margin).contains(l.picture));
        QVERIFY(l.number.bottom() <= l.name.top() + 0.01);
        QVERIFY(l.name.bottom() < l.picture.top());
        QVERIFY(qAbs(l.picture.width() / l.picture.height() - qreal(picture.width()) / picture.height()) <
                0.001 * picture.width() / picture.height());
        const qreal room = paper.width() - 2 * page.width() * 0.08;
        QVERIFY(qFuzzyCompare(l.picture.width(), room) || l.picture.bottom() > paper.height() * 0.9);
    }

    // Drawn on an image: the picture where the layout puts it, the number
    // and the name in their lines, white elsewhere.
    // clang-format off
    void drawnPage_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::newRow("capture") << QSize(352, 288);
        QTest::newRow("tall") << QSize(240, 600);
    }
    // clang-format on
    void drawnPage()
    {
        QFETCH(QSize, picture);
        const QSize a4(827, 1169); // 100 dpi
        const QImage pic = solid(picture, QColor(200, 30, 40));
        const QImage page = render(a4, "010000012", "RATNA SARI", pic);
        const ImagePage::Layout l = ImagePage::layout(QRectF(0, 0, a4.width(), a4.height()), picture);
        QCOMPARE(page.pixelColor(l.picture.center().toPoint()), QColor(200, 30, 40));
        QCOMPARE(page.pixelColor(l.picture.topLeft().toPoint() + QPoint(2, 2)), QColor(200, 30, 40));
        QCOMPARE(page.pixelColor(l.picture.bottomRight().toPoint() - QPoint(2, 2)), QColor(200, 30, 40));
        QCOMPARE(page.pixelColor(l.picture.bottomRight().toPoint() + QPoint(4, 4)), QColor(Qt::white));
        QCOMPARE(page.pixelColor(5, 5), QColor(Qt::white));
        QVERIFY(darkPixels(page, l.number) > 50);
        QVERIFY(darkPixels(page, l.name) > 50);
        // Another number changes the number's line only.
        const QImage other = render(a4, "010000099", "RATNA SARI", pic);
        QVERIFY(other.copy(l.number.toAlignedRect()) != page.copy(l.number.toAlignedRect()));
        QCOMPARE(other.copy(l.name.toAlignedRect()), page.copy(l.name.toAlignedRect()));
    }

    // The PDF: one A4 page holding the picture at its own size.
    void pdf()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("010000012.pdf");
        QVERIFY(ImagePage::writePdf(path, "010000012", "RATNA SARI", solid(QSize(352, 288), Qt::darkGreen)));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray pdf = f.readAll();
        QVERIFY(pdf.startsWith("%PDF-"));
        QCOMPARE(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r"), 1);
        QVERIFY(pdf.contains("/Count 1"));
        const QRegularExpression a4(R"(/MediaBox \[0 0 595(\.0+)? 842(\.0+)?\])");
        QVERIFY(a4.match(QString::fromLatin1(pdf)).hasMatch());
        QVERIFY(pdf.contains("/Width 352") && pdf.contains("/Height 288"));
        const SafeFile::Result missing =
            ImagePage::writePdf(dir.filePath("missing/dir/x.pdf"), "1", "A", solid(QSize(10, 10), Qt::red));
        QVERIFY(!missing);
        QVERIFY2(missing.reason.startsWith("folder tidak ada atau tidak boleh ditulis ("), qPrintable(missing.reason));
    }

    // "Simpan PDF" of the preview over an older file: a full disk, a folder
    // or a link at the name says why with the file's name, and the older
    // file stays whole.
    void previewPdfFailureKeepsTheOlderFile_data()
    {
        QTest::addColumn<QString>("standing");
        QTest::addColumn<QString>("reason");
        QTest::newRow("full disk") << "full"
                                   << "gagal menulis, disk mungkin penuh (";
        QTest::newRow("folder at the name") << "folder"
                                            << "yang dituju adalah folder, bukan file";
        QTest::newRow("link at the name") << "link"
                                          << "yang dituju adalah link ke tempat lain";
    }
    void previewPdfFailureKeepsTheOlderFile()
    {
        QFETCH(QString, standing);
        QFETCH(QString, reason);
        MsgBox::setScripted(true);
        FileDialog::setScripted(true);
        MsgBox::takeShown();
        OlderFile at(standing, "010000012.pdf", "lain.pdf", 4000);
        if (standing == "full" && !at.diskMounted())
            QSKIP(qPrintable(at.skipReason()));
        const QString target = at.target();
        QVERIFY(at.place());

        ImagePreview preview;
        preview.setPage("010000012", "RATNA SARI", solid(QSize(352, 288), Qt::darkGreen));
        FileDialog::queueAnswer(target);
        preview.findChild<QPushButton*>("cmdPDF")->click();

        const auto boxes = MsgBox::takeShown();
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes.at(0).text.startsWith(
                     QStringLiteral("File %1 gagal disimpan: %2").arg(QDir::toNativeSeparators(target), reason)),
                 qPrintable(boxes.at(0).text));
        QCOMPARE(boxes.at(0).icon, MsgBox::Critical);
        if (standing != "folder")
            QCOMPARE(at.now(), at.older);
    }

    // The preview opens in the main window with the whole page and the
    // picture at its own size, placed like every window of the frame; a
    // picture too large for the frame makes it as large as the frame, no more.
    void previewOpensAtThePicturesSize_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<bool>("ownSize");
        QTest::newRow("camera frame") << QSize(352, 288) << QSize(1100, 1000) << true;
        QTest::newRow("upright letter") << QSize(288, 408) << QSize(1100, 1000) << true;
        QTest::newRow("camera frame, small frame") << QSize(352, 288) << QSize(640, 480) << false;
        QTest::newRow("large photo") << QSize(1600, 1200) << QSize(1100, 1000) << false;
    }
    void previewOpensAtThePicturesSize()
    {
        QFETCH(QSize, picture);
        QFETCH(QSize, frame);
        QFETCH(bool, ownSize);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(QImageWriter(&buffer, "png").write(solid(picture, Qt::darkGreen)));

        mdiUTAMA main;
        main.resize(frame);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        ImagePreview* p = showIMAGEREPORT("010000012", "RATNA SARI", bytes);
        auto* sub = qobject_cast<QMdiSubWindow*>(p->parentWidget());
        QVERIFY(sub);
        QCOMPARE(main.area()->activeSubWindow(), sub);
        QVERIFY(!sub->isMaximized());
        const QSize area = main.area()->viewport()->size();
        QCOMPARE(sub->size(), sub->sizeHint().boundedTo(area));
        QCOMPARE(sub->x(), (area.width() - sub->width()) / 2);
        QCOMPARE(sub->y(), (area.height() - sub->height()) / 3);
        // At its own size when the frame has the room, smaller (the whole page in view) when not.
        QTRY_VERIFY2(ownSize ? qAbs(p->pictureScale() - 1.0) < 0.05 : p->pictureScale() > 0 && p->pictureScale() < 0.97,
                     qPrintable(QString::number(p->pictureScale())));
        main.close();
    }

    // Without the main window the preview is a window of its own, within the screen.
    void previewAloneStaysOnTheScreen()
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(QImageWriter(&buffer, "png").write(solid(QSize(352, 288), Qt::darkGreen)));
        ImagePreview* p = showIMAGEREPORT("010000012", "RATNA SARI", bytes);
        QVERIFY(QTest::qWaitForWindowExposed(p));
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY2(screen.contains(p->frameGeometry()),
                 qPrintable(QStringLiteral("%1,%2 %3x%4").arg(p->x()).arg(p->y()).arg(p->width()).arg(p->height())));
        // Centred across the screen (the frame the platform adds after placing aside).
        QVERIFY(qAbs(p->frameGeometry().center().x() - screen.center().x()) <= 4);
        QVERIFY(p->pictureScale() > 0.3);
        p->close();
    }
};

QTEST_MAIN(tst_imagepage)
#include "tst_imagepage.moc"
