// Time and statements of the BPKB release window: leaving the number box
// until the stage is shown (five stored pictures, as captures and as 2 MB
// legacy BMPs), Simpan, and a double click until the preview shows.
#include "data/sql.h"
#include "devices/capturesession.h"
#include "devices/imagefiles.h"
#include "documents/fakecamera.h"
#include "documents/formbpkb.h"
#include "documents/imagereport.h"
#include "shell/globals.h"
#include "shell/msgbox.h"
#include "support/testdb.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <memory>

namespace {
// Each measurement runs this many times. report() prints the element at index size/2 of the sorted
// times, so with 15 runs that is the eighth fastest (index 7).
const int kRuns = 15;

// One measurement: the time of every run in milliseconds, and the statement count of the last run
// only, because each loop assigns that count rather than adding to it.
struct Sample {
    QList<double> ms;
    qint64 statements = 0;
};

// Takes the sample by value, so sorting leaves the caller's list as it was. It needs at least one
// run, because s.ms[size/2], first() and last() are not valid on an empty list.
void report(const char* label, Sample s)
{
    std::sort(s.ms.begin(), s.ms.end());
    std::printf("%-52s median %7.2f ms  range %7.2f - %7.2f ms  %lld statements\n", label, s.ms[s.ms.size() / 2],
                s.ms.first(), s.ms.last(), static_cast<long long>(s.statements));
}

// A legacy upload: about 2 MB of uncompressed bitmap.
QByteArray legacyBmp(const QColor& colour)
{
    // 1024 x 683 pixels at 3 bytes each is 2,098,176 bytes of pixel data. A row is 3072 bytes,
    // already a multiple of four, so the BMP is that plus its header, about 2 MB.
    QImage img(1024, 683, QImage::Format_RGB888);
    img.fill(colour);
    // The ellipse gives the picture content beyond one flat colour. The temporary QPainter ends
    // with this statement, so painting is finished before the image is saved.
    QPainter(&img).drawEllipse(200, 100, 600, 450);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "BMP");
    return bytes;
}

struct Bench {
    TestEnv env{TestEnv::Demo, QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9))};
    CameraLog cam;
    // Held by pointer because the window can only be built after the branch is opened in the
    // constructor body.
    std::unique_ptr<formBPKB> w;

    Bench()
    {
        env.openBranch();
        // The cameras are fakes that log to cam, so captures need no device.
        w = std::make_unique<formBPKB>(nullptr, fakeCameras(&cam));
        w->setAdmittedUser(QStringLiteral("BUDI"));
        w->show();
        // QTest key and mouse events go to the active window. If it never becomes active, the runs
        // still go ahead with a note printed.
        if (!QTest::qWaitForWindowActive(w.get()))
            std::printf("  (window not active)\n");
    }
    QLineEdit* number() const { return w->findChild<QLineEdit*>(QStringLiteral("txtNOPK")); }
    QPushButton* button(const QString& name) const { return w->findChild<QPushButton*>(name); }
    // Clearing first means every entry starts from an empty form. The Return key in the number box
    // is what runs the check.
    void enter(const QString& nopk)
    {
        w->cmdCLEAR_Click();
        number()->setText(nopk);
        number()->setFocus();
        QTest::keyClick(number(), Qt::Key_Return);
    }
    Sample check(const QString& nopk)
    {
        // The clear, text and focus happen before the counter and timer start, so only the work
        // done by the Return key is measured.
        Sample s;
        for (int i = 0; i < kRuns; ++i) {
            w->cmdCLEAR_Click();
            number()->setText(nopk);
            number()->setFocus();
            const qint64 before = statementCount();
            QElapsedTimer t;
            t.start();
            QTest::keyClick(number(), Qt::Key_Return);
            // Dividing nanoseconds by 1e6 keeps fractions of a millisecond: 1,234,567 ns becomes
            // 1.234567 ms.
            s.ms << t.nsecsElapsed() / 1e6;
            s.statements = statementCount() - before;
        }
        return s;
    }
    void takePhoto(int k)
    {
        button(QStringLiteral("cmdSTART%1").arg(k))->click();
        // Emitting the frame timer's timeout signal directly delivers a frame at once, so the save
        // that follows has a picture without waiting for the timer.
        QMetaObject::invokeMethod(w->capture()->frameTimer(), "timeout");
        button(QStringLiteral("cmdSAVE%1").arg(k))->click();
    }
    // Simpan after fresh captures of slots 1-4, or of the stored pictures only.
    Sample simpan(const QString& nopk, bool capture)
    {
        Sample s;
        // Drains the messages shown before the loop, so value(0) below is this run's message only.
        MsgBox::takeShown();
        for (int i = 0; i < kRuns; ++i) {
            enter(nopk);
            // Set after enter(), because enter() clears the form.
            w->findChild<QLineEdit*>(QStringLiteral("txtPOSKO"))->setText(QStringLiteral("A01"));
            if (capture)
                for (int k = 1; k <= 4; ++k)
                    takePhoto(k);
            const qint64 before = statementCount();
            QElapsedTimer t;
            t.start();
            button(QStringLiteral("cmdSIMPAN"))->click();
            s.ms << t.nsecsElapsed() / 1e6;
            s.statements = statementCount() - before;
            // value(0) gives a default entry with empty text when nothing was shown, so a missing
            // message is printed as an empty reason.
            const QString said = MsgBox::takeShown().value(0).text;
            if (said != QStringLiteral("DATA TELAH DISIMPAN"))
                std::printf("  (Simpan: %s)\n", qPrintable(said));
        }
        return s;
    }
    Sample preview(const QString& nopk, int k)
    {
        Sample s;
        // The record is loaded once, and every run double-clicks the same picture.
        enter(nopk);
        auto* picture = w->findChild<QLabel*>(QStringLiteral("Image%1").arg(k));
        for (int i = 0; i < kRuns; ++i) {
            const qint64 before = statementCount();
            QElapsedTimer t;
            t.start();
            QTest::mouseDClick(picture, Qt::LeftButton);
            // Until the page is on the screen, not only generated.
            for (QWidget* p : QApplication::allWidgets())
                if (qobject_cast<ImagePreview*>(p))
                    p->grab();
            s.ms << t.nsecsElapsed() / 1e6;
            s.statements = statementCount() - before;
        }
        return s;
    }
};
} // namespace

int main(int argc, char** argv)
{
    // Must be set before QApplication is built, since the platform plugin is chosen then. The
    // offscreen platform needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Bench b;
    // Each check reports the median time and the statements of its last run. The three numbers are
    // picked to give the three states the labels name.
    report("check, five stored captures (collected)", b.check(QStringLiteral("010000022")));
    report("check, new request, nothing stored", b.check(QStringLiteral("010000011")));
    report("check, refused (unpaid)", b.check(QStringLiteral("010000017")));

    // The same contract with 2 MB legacy bitmaps in every picture column.
    const QString nopk = QStringLiteral("010000022");
    // hue += 60 inside the argument gives the five columns hues 60, 120, 180, 240 and 300, so
    // every stored bitmap is different.
    int hue = 0;
    for (const char* column : {"WAJAH", "KTP", "TANDATANGAN", "SK", "WAJAH2"})
        TestEnv::exec(cnAR, QStringLiteral("UPDATE PPBPKB SET %1 = ? WHERE NOPK = ?").arg(QString::fromLatin1(column)),
                      {legacyBmp(QColor::fromHsv(hue += 60, 200, 200)), nopk});
    report("check, five stored 2 MB BMPs (collected)", b.check(nopk));

    report("Simpan, first save then repeats, four captures", b.simpan(QStringLiteral("010000011"), true));
    // Without this row gone, the contract would no longer be a request, and its Simpan runs would
    // not save it again.
    TestEnv::exec(cnAR, "DELETE FROM BPKBKELUAR WHERE NOPK = ?", {nopk}); // a request again
    report("Simpan, repeat with four stored 2 MB BMPs", b.simpan(nopk, false));

    // The same picture slot on two contracts, one holding a BMP and the other a capture, so the
    // two times compare the stored formats.
    report("double click to preview, 2 MB BMP", b.preview(nopk, 1));
    report("double click to preview, capture", b.preview(QStringLiteral("010000012"), 1));
    return 0;
}
