// Measures the libfprint backend on the library's virtual storage reader:
// identify time against galleries of 10, 100 and 1,000 stored prints
// (median), the longest stall of the user-interface thread during those
// touches, and the size of a stored 352 x 288 capture.
#include "devices/cameratestpattern.h"
#include "devices/capturesession.h"
#include "devices/fprint_reader.h"
#include "devices/picturefiles.h"
#include "devices/virtualreaderctl.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <thread>

static const bool kNoGlib = qputenv("QT_NO_GLIB", "1");

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Q_UNUSED(kNoGlib);
    QTemporaryDir dir;
    const QString sock = dir.filePath("vfp");
    VirtualReader::useSocket(sock);
    FprintReader reader;
    QSignalSpy plugged(&reader, &FingerReader::plugged);
    if (!reader.isPlugged() && !plugged.wait(5000)) {
        std::printf("virtual reader did not appear\n");
        return 1;
    }
    VirtualReader::send(sock, "SET_ENROLL_STAGES 1");

    QSignalSpy enrolled(&reader, &FingerReader::enrolled);
    reader.enroll();
    VirtualReader::send(sock, "SCAN bench0000");
    if (!enrolled.wait(5000) || !enrolled.at(0).at(0).value<EnrollResult>().ok) {
        std::printf("enrollment failed\n");
        return 1;
    }
    const QByteArray base = enrolled.at(0).at(0).value<EnrollResult>().templ;
    std::printf("stored print: %lld bytes (template text %lld characters)\n", qlonglong(base.size()),
                qlonglong(base.size() * 2));

    // Prints of other fingers: the same record with another id of equal length.
    auto printFor = [&](int n) {
        QByteArray p = base;
        p.replace("bench0000", QByteArray("bench") + QByteArray::number(n).rightJustified(4, '0'));
        return p;
    };

    // The UI thread's longest gap between 1 ms ticks while touches run.
    QElapsedTimer gapClock;
    qint64 worstGap = 0, last = 0;
    qint64 ticks = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = gapClock.elapsed();
        ++ticks;
        worstGap = std::max(worstGap, now - last);
        last = now;
    });

    for (int size : {10, 100, 1000}) {
        QList<QByteArray> gallery;
        for (int i = 1; i < size; ++i)
            gallery << printFor(i);
        gallery << base; // the touching finger is the last entry: the whole gallery is searched
        if (!FprintReader::isValidTemplate(gallery.first())) {
            std::printf("made-up print is not valid\n");
            return 1;
        }
        QList<double> times;
        worstGap = 0;
        ticks = 0;
        gapClock.start();
        last = 0;
        ticker.start();
        for (int run = 0; run < 7; ++run) {
            QSignalSpy identified(&reader, &FingerReader::identified);
            QElapsedTimer t;
            t.start();
            reader.identify(gallery);
            // The finger is put on from another thread, so the UI thread only waits.
            std::thread finger([&] { VirtualReader::send(sock, "SCAN bench0000"); });
            const bool answered = identified.wait(30000);
            finger.join();
            if (!answered) {
                std::printf("no answer\n");
                return 1;
            }
            times << t.nsecsElapsed() / 1e6;
            const auto r = identified.at(0).at(0).value<IdentifyResult>();
            if (r.outcome != IdentifyResult::Match || r.index != size - 1) {
                std::printf("wrong answer: outcome %d index %d\n", int(r.outcome), r.index);
                return 1;
            }
        }
        ticker.stop();
        std::sort(times.begin(), times.end());
        std::printf("gallery %5d: identify median %.1f ms (min %.1f, max %.1f, 7 touches); "
                    "longest UI-thread gap between 1 ms ticks %lld ms (%lld ticks)\n",
                    size, times.at(times.size() / 2), times.first(), times.last(), worstGap, ticks);
    }

    // A stored capture: one test-pattern frame as the capture saves it.
    TestPatternCamera cam;
    cam.open(QSize(352, 288));
    const QImage frame = cam.currentFrame();
    const QString jpg = dir.filePath("frame.jpg");
    if (const SafeFile::Result r = savePictureFile(frame, jpg); !r)
        std::printf("frame not written: %s\n", qPrintable(r.reason));
    QByteArray bmp;
    QBuffer b(&bmp);
    b.open(QIODevice::WriteOnly);
    frame.convertToFormat(QImage::Format_RGB888).save(&b, "BMP");
    std::printf("352 x 288 capture: JPEG q90 %lld bytes; the same frame as 24-bit BMP %lld bytes\n",
                qlonglong(QFileInfo(jpg).size()), qlonglong(bmp.size()));
    return 0;
}
