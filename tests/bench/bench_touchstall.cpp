// The longest time the station window's thread is kept from its events per
// touch, while another program keeps the same disk busy (large files
// written and synced beside the station's journal). Each touch: the reader
// armed, a finger, the greeting on screen, the station armed again.
// Run by hand: bench_touchstall [touches [file-MiB [sync-every-MiB]]]
#include "attendance/formabsen.h"
#include "bench/benchsupport.h"
#include "devices/simulatedreader.h"
#include "support/simulatedstation.h"
#include "support/testdb.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace {
// Writes files of fileMiB in 1 MiB pieces into folder, syncing every
// syncMiB, until stopped.
class DiskHog {
public:
    DiskHog(const QString& folder, int fileMiB, int syncMiB)
        : m_thread([this, path = QDir(folder).filePath(QStringLiteral("hog.bin")).toStdString(), fileMiB, syncMiB] {
              std::string piece(1 << 20, 'x');
              while (!m_stop) {
                  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
                  if (fd < 0)
                      return;
                  for (int i = 0; i < fileMiB && !m_stop; ++i) {
                      if (::write(fd, piece.data(), piece.size()) < 0)
                          break;
                      if ((i + 1) % syncMiB == 0)
                          ::fdatasync(fd);
                      m_written += 1;
                  }
                  ::close(fd);
                  ::unlink(path.c_str());
              }
          })
    {}
    ~DiskHog()
    {
        m_stop = true;
        m_thread.join();
    }
    int writtenMiB() const { return m_written; }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_written{0};
    std::thread m_thread;
};

// How long a touch or the station is waited for.
constexpr int kWaitMs = 20000;

QString loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).section(u' ', 0, 2) : QString();
}
} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int touches = argc > 1 ? std::max(1, atoi(argv[1])) : 30;
    const int fileMiB = argc > 2 ? std::max(1, atoi(argv[2])) : 256;
    const int syncMiB = argc > 3 ? std::max(1, atoi(argv[3])) : 128;
    TestEnv env;
    env.openBranch();
    SimulatedStation station;
    formABSEN& w = station.w;
    SimulatedReader* sim = station.sim;
    QSignalSpy& armed = station.armed;
    if (!until([&] { return station.ready(); }, kWaitMs)) {
        std::printf("the station never armed\n");
        return 1;
    }
    auto* user = w.findChild<QLabel*>(QStringLiteral("lblUSER"));
    std::printf("load average before: %s\n", qPrintable(loadAverage()));
    QList<double> gaps, greet, idle;
    int lost = 0;
    {
        DiskHog hog(env.dataDir(), fileMiB, syncMiB);
        QThread::msleep(500); // the writer under way
        GapWatch watch;
        const QStringList staff{QStringLiteral("1010001:1"), QStringLiteral("1010003:1"), QStringLiteral("1010002:1")};
        for (int i = 0; i < touches; ++i) {
            user->clear();
            armed.clear();
            QSignalSpy identified(sim, &FingerReader::identified);
            QElapsedTimer t;
            watch.start();
            t.start();
            sim->touch(staff.at(i % staff.size()));
            // Greeted, and the station armed again for the next finger.
            const bool done = until([&] { return !user->text().isEmpty() && !armed.isEmpty(); }, kWaitMs);
            greet << t.nsecsElapsed() / 1e6;
            gaps << watch.stop(GapWatch::Tail::Counted);
            if (!done || identified.isEmpty())
                ++lost;
            // Let the worker send it before the next finger, as a person's pace would.
            until([&] { return w.sync()->isIdle(); }, kWaitMs);
        }
        // The same watch with nobody touching: what the machine's load alone costs the thread.
        for (int i = 0; i < touches; ++i) {
            watch.start();
            until([] { return false; }, int(greet.at(i)) + 50);
            idle << watch.stop(GapWatch::Tail::Counted);
        }
        std::printf("disk writer: %d MiB written during the run, synced every %d MiB\n", hog.writtenMiB(), syncMiB);
    }
    std::sort(gaps.begin(), gaps.end());
    const Summary g = summarise(gaps);
    const Summary h = summarise(greet);
    std::printf("touches %d, unanswered %d\n", touches, lost);
    std::printf("window thread's longest gap per touch: median %.1f ms, p90 %.1f ms, range %.1f..%.1f ms\n", g.median,
                gaps.at(gaps.size() * 9 / 10), g.min, g.max);
    std::sort(idle.begin(), idle.end());
    const Summary n = summarise(idle);
    std::printf("same watch, nobody touching: median %.1f ms, p90 %.1f ms, range %.1f..%.1f ms\n", n.median,
                idle.at(idle.size() * 9 / 10), n.min, n.max);
    std::printf("touch to greeting: median %.1f ms, range %.1f..%.1f ms\n", h.median, h.min, h.max);
    std::printf("load average after: %s\n", qPrintable(loadAverage()));
    return 0;
}
