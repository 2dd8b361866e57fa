// Measures what the log file costs on the station's touch path: touch-to-
// greeting with the file sink and without it, side by side (interleaved, so
// that the machine's load falls on both alike), and the cost of one line.
// Run by hand: bench_logging [touches] 2>/dev/null
#include "attendance/formabsen.h"
#include "bench/benchsupport.h"
#include "data/logcategories.h"
#include "data/logfile.h"
#include "devices/simulatedreader.h"
#include "support/testdb.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <cstdio>

namespace {
void print(const char* what, const QList<double>& v, const char* unit)
{
    const Summary s = summarise(v);
    std::printf("%-44s median %8.3f %s  range %.3f..%.3f  (%d runs)\n", what, s.median, unit, s.min, s.max,
                int(v.size()));
    std::fflush(stdout);
}

double touchOnce(formABSEN& w, SimulatedReader* sim, const QString& identity)
{
    auto* user = w.findChild<QLabel*>(QStringLiteral("lblUSER"));
    user->clear();
    QElapsedTimer t;
    double greeted = -1;
    const auto c = QObject::connect(sim, &FingerReader::identified, &w, [&] {
        if (!user->text().isEmpty())
            greeted = t.nsecsElapsed() / 1e6;
    });
    QSignalSpy spy(sim, &FingerReader::identified);
    t.start();
    sim->touch(identity);
    spy.wait(10000);
    QCoreApplication::processEvents();
    QObject::disconnect(c);
    return greeted;
}
} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int touches = argc > 1 ? std::max(2, atoi(argv[1])) : 40;
    QTemporaryDir logDir;

    TestEnv env;
    env.openBranch();
    enrollSimulated(100);
    auto* sim = new SimulatedReader;
    formABSEN w(nullptr, sim);
    sim->setParent(&w);
    w.show();
    QCoreApplication::processEvents();
    touchOnce(w, sim, QStringLiteral("7000050:1")); // warm

    QList<double> with, without;
    for (int i = 0; i < touches; ++i) {
        const bool sink = i % 2 == 0;
        if (sink)
            LogFile::start(logDir.path());
        else
            LogFile::stop();
        (sink ? with : without) << touchOnce(w, sim, QStringLiteral("7%1:1").arg(i % 100, 6, 10, QLatin1Char('0')));
    }
    LogFile::stop();
    print("touch-to-greeting, log file on", with, "ms");
    print("touch-to-greeting, log file off", without, "ms");

    // One line: the standard error alone, and with the file.
    QList<double> lineOn, lineOff;
    for (int round = 0; round < 10; ++round) {
        for (const bool sink : {true, false}) {
            if (sink)
                LogFile::start(logDir.path());
            QElapsedTimer t;
            t.start();
            for (int i = 0; i < 1000; ++i)
                qCInfo(lcStation, "touch of %d journaled as %d", 7000000 + i, i);
            (sink ? lineOn : lineOff) << t.nsecsElapsed() / 1e3 / 1000;
            LogFile::stop();
        }
    }
    print("one log line, file and standard error", lineOn, "us");
    print("one log line, standard error only", lineOff, "us");
    return 0;
}
