// Identification at scale, libfprint's own matching and ours side by side on
// the same prints: synthetic fingers enrolled through libfprint's virtual
// image reader (five touches each), later touches of them as probes.
//
//  1. touch-to-identify (the touch reaching the reader to the answer) at
//     galleries of 100, 1,000 and 10,000 prints, the touched finger last;
//  2. comparisons per second on one core;
//  3. accuracy: genuine pairs found and impostor pairs accepted by each, on
//     the same pairs, and ours on every pair of the whole set.
//
// Options: --fingers N (501) --probes P (4) --lib-fingers M (100)
// --lib-probes Q (2) --touches T (5) --big-touches B (3) --cache DIR.
// Larger galleries repeat the enrolled prints (every finger but the touched
// one), so libfprint and we compare against exactly the same bytes.
#include "bench/benchsupport.h"
#include "bench/rawimagereader.h"
#include "devices/fingergallery.h"
#include "devices/fprint_reader.h"
#include "devices/minutiaematcher.h"
#include "devices/storedprint.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <thread>

// Runs before main, so QCoreApplication is built without the GLib event loop. The bool only makes
// the call happen.
static const bool kNoGlib = qputenv("QT_NO_GLIB", "1");

namespace {
// Defaults for when an option is absent. --sizes replaces the whole gallery list.
struct Args {
    int fingers = 501, probes = 4, libFingers = 100, libProbes = 2, touches = 5, bigTouches = 3;
    QList<int> sizes{100, 1000, 10000};
    QString cache;
};

// Processor time of the calling thread only, so work on other threads is left out.
double threadSeconds()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Processor time of the whole process, every thread together.
double processSeconds()
{
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The machine is shared: how busy it was when a figure was taken.
QString load()
{
    // The first three fields of /proc/loadavg are the 1, 5 and 15 minute load averages. "?" is
    // returned when the file cannot be read.
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).section(u' ', 0, 2) : QStringLiteral("?");
}

// Fingers are made again from their seed when their touches are needed.
class Fingers {
public:
    // Rebuilds a finger from seed 1000 + f whenever it is missing. Once the cache passes 200
    // entries it is emptied completely, so a returned reference lasts only until a later get()
    // empties it.
    const SynthPrint::Finger& get(int f)
    {
        auto it = m_cache.find(f);
        if (it == m_cache.end()) {
            if (m_cache.size() > 200)
                m_cache.clear();
            it = m_cache.emplace(f, SynthPrint::makeFinger(std::uint64_t(1000 + f))).first;
        }
        return it->second;
    }
    // The same seed gives the same finger each time, and n picks the touch: 0 to 4 for enrollment,
    // 5 and up for probes.
    SynthPrint::Picture touch(int f, int n)
    {
        return SynthPrint::makeTouch(get(f), SynthPrint::randomTouch(std::uint64_t(1000 + f), n));
    }

private:
    std::map<int, SynthPrint::Finger> m_cache;
};

// Returns an empty array when the file cannot be opened, which the cache check treats as a print
// not yet made.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

// Returns no minutiae unless the bytes parse into exactly one sample, the form of a single scan.
std::vector<StoredPrint::Minutia> probeMinutiae(const QByteArray& scanned)
{
    StoredPrint::Print p;
    if (!StoredPrint::parse(scanned.constData(), std::size_t(scanned.size()), p) || p.samples.size() != 1)
        return {};
    return p.samples.front();
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Q_UNUSED(kNoGlib);
    Args a;
    const QStringList args = app.arguments();
    // Reads options in key-value pairs. A lone trailing argument and unknown keys are ignored, and
    // text that is not a number becomes 0.
    for (int i = 1; i + 1 < args.size(); i += 2) {
        const QString k = args.at(i), v = args.at(i + 1);
        if (k == "--fingers")
            a.fingers = v.toInt();
        else if (k == "--probes")
            a.probes = v.toInt();
        else if (k == "--lib-fingers")
            a.libFingers = v.toInt();
        else if (k == "--lib-probes")
            a.libProbes = v.toInt();
        else if (k == "--touches")
            a.touches = v.toInt();
        else if (k == "--big-touches")
            a.bigTouches = v.toInt();
        else if (k == "--cache")
            a.cache = v;
        else if (k == "--sizes") {
            a.sizes.clear();
            for (const QString& s : v.split(u','))
                a.sizes << s.toInt();
        }
    }
    // The libfprint subsets cannot be larger than the set that is made.
    a.libFingers = std::min(a.libFingers, a.fingers);
    a.libProbes = std::min(a.libProbes, a.probes);
    QTemporaryDir dir;
    const QString sock = dir.filePath("vimg");
    // Without --cache, the prints go into the temporary directory and vanish at exit, so every run
    // makes them again.
    if (a.cache.isEmpty())
        a.cache = dir.filePath("data");
    QDir().mkpath(a.cache);
    std::printf("machine: %u hardware threads; matcher uses %d; load average %s\n", std::thread::hardware_concurrency(),
                Matcher::defaultThreads(), qPrintable(load()));
    Fingers fingers;

    // 0. The prints: each finger enrolled from touches 0-4, probes from touches 5 on.
    std::vector<QByteArray> enrolled(std::size_t(a.fingers));
    std::vector<std::vector<QByteArray>> probes(std::size_t(a.fingers), std::vector<QByteArray>(std::size_t(a.probes)));
    {
        std::unique_ptr<RawImageReader> raw;
        QElapsedTimer t;
        t.start();
        int made = 0;
        for (int f = 0; f < a.fingers; ++f) {
            // Finger 42 uses, for example, cache/f00042.enr and cache/f00042_p0.fp3.
            const QString base = QStringLiteral("%1/f%2").arg(a.cache).arg(f, 5, 10, QLatin1Char('0'));
            enrolled[std::size_t(f)] = readFile(base + ".enr");
            bool complete = !enrolled[std::size_t(f)].isEmpty();
            for (int k = 0; k < a.probes; ++k) {
                probes[std::size_t(f)][std::size_t(k)] = readFile(base + QStringLiteral("_p%1.fp3").arg(k));
                complete = complete && !probes[std::size_t(f)][std::size_t(k)].isEmpty();
            }
            // A finger is skipped only when its enrolled print and every probe are already on
            // disk.
            if (complete)
                continue;
            // A new reader is made for the first finger and whenever made % 100 == 99, which is
            // before the 100th, 200th and later fingers made.
            if (!raw || made % 100 == 99)
                raw = std::make_unique<RawImageReader>(sock); // a cool reader
            if (!raw->isOpen()) {
                std::printf("virtual image reader did not appear\n");
                return 1;
            }
            std::vector<SynthPrint::Picture> touches;
            for (int n = 0; n < 5; ++n)
                touches.push_back(fingers.touch(f, n));
            enrolled[std::size_t(f)] = raw->enroll(touches);
            writeFile(base + ".enr", enrolled[std::size_t(f)]);
            for (int k = 0; k < a.probes; ++k) {
                // An identify against an empty gallery is used only to get the scanned bytes of
                // the probe touch.
                const RawImageReader::Identified r = raw->identify({}, fingers.touch(f, 5 + k));
                probes[std::size_t(f)][std::size_t(k)] = r.scanned;
                writeFile(base + QStringLiteral("_p%1.fp3").arg(k), r.scanned);
            }
            if (++made % 50 == 0)
                std::printf("  made %d fingers (%.0f s)\n", made, t.elapsed() / 1000.0), fflush(stdout);
        }
        if (made)
            std::printf("made %d fingers in %.0f s\n", made, t.elapsed() / 1000.0);
    }
    {
        qint64 bytes = 0;
        // lo starts at 1 << 30 so the first sample lowers it. If no print parses, that start value
        // is what gets printed.
        int minutiae = 0, samples = 0, lo = 1 << 30, hi = 0;
        for (const QByteArray& e : enrolled) {
            bytes += e.size();
            StoredPrint::Print p;
            if (!StoredPrint::parse(e.constData(), std::size_t(e.size()), p))
                continue;
            for (const auto& s : p.samples) {
                minutiae += int(s.size());
                ++samples;
                lo = std::min(lo, int(s.size()));
                hi = std::max(hi, int(s.size()));
            }
        }
        std::printf("%d enrolled prints of 5 samples, %.0f bytes each on average (%.0f as template text); "
                    "%d to %d minutiae per sample, %.0f on average\n",
                    a.fingers, double(bytes) / a.fingers, 2.0 * double(bytes) / a.fingers, lo, hi,
                    double(minutiae) / std::max(samples, 1));
    }

    // The galleries: every finger but finger 0, repeated, then finger 0.
    auto galleryBytes = [&](int size) {
        // Size 100 with 501 fingers gives fingers 1 to 99, then finger 0. Size 1,000 wraps after
        // finger 500 (i % 500), and finger 0 is always last at index size - 1. At least two
        // fingers are needed, or the modulo is by zero.
        QList<QByteArray> g;
        for (int i = 0; i < size - 1; ++i)
            g << enrolled[std::size_t(1 + i % (a.fingers - 1))];
        g << enrolled[0];
        return g;
    };
    // Galleries of 10,000 or more use the --big-touches count.
    auto touchesFor = [&](int size) { return size >= 10000 ? a.bigTouches : a.touches; };

    // 1a. libfprint's own identification.
    std::map<int, Summary> libTimes;
    int libGenuine = 0, libFalse = 0, libTouches = 0;
    qint64 libImpostorPairs = 0;
    {
        RawImageReader raw(sock);
        QElapsedTimer active;
        active.start();
        // Estimates 8 ms per print, so a 1,000-print gallery costs 8 s. The reader is reopened if
        // active time plus that estimate would pass 150 s.
        auto keepCool = [&](double nextSeconds) {
            // libfprint stops a reader that worked for three minutes; a fresh one starts cold.
            if (active.elapsed() / 1000.0 + nextSeconds > 150) {
                raw.reopen();
                active.restart();
            }
        };
        for (const int size : a.sizes) {
            std::vector<FpPrint*> gallery;
            for (const QByteArray& b : galleryBytes(size))
                gallery.push_back(RawImageReader::load(b));
            QList<double> times, cpu;
            for (int t = 0; t < touchesFor(size); ++t) {
                keepCool(size * 0.008);
                // Probe touches cycle through 5, 6, ... as t % probes, so touches repeat when
                // there are more touches than probes.
                const SynthPrint::Picture touch = fingers.touch(0, 5 + t % a.probes);
                // Process time counts every thread, including any libfprint works on.
                const double cpu0 = processSeconds();
                const RawImageReader::Identified r = raw.identify(gallery, touch);
                cpu << (processSeconds() - cpu0) * 1000;
                if (r.index != size - 1)
                    std::printf("  libfprint, %d prints: answer %d (expected %d)\n", size, r.index, size - 1);
                times << r.ms;
            }
            for (FpPrint* p : gallery)
                g_object_unref(p);
            libTimes[size] = summarise(times);
            std::printf("libfprint's own matching, %5d prints: median %.0f ms (%.0f..%.0f, %lld touches); processor "
                        "time per touch %.0f ms; load %s\n",
                        size, libTimes[size].median, libTimes[size].min, libTimes[size].max, qlonglong(times.size()),
                        summarise(cpu).median, qPrintable(load()));
            fflush(stdout);
        }
        // Accuracy: each probe against the other fingers' prints, then its own
        // (libfprint stops at the first match; after a false one it goes on
        // from the print after it with the same touch again).
        std::vector<FpPrint*> prints;
        for (int f = 0; f < a.libFingers; ++f)
            prints.push_back(RawImageReader::load(enrolled[std::size_t(f)]));
        for (int f = 0; f < a.libFingers; ++f) {
            for (int k = 0; k < a.libProbes; ++k) {
                std::vector<FpPrint*> order;
                // The probe's own print goes last, so any match before it is a false one.
                for (int g = 0; g < a.libFingers; ++g)
                    if (g != f)
                        order.push_back(prints[std::size_t(g)]);
                order.push_back(prints[std::size_t(f)]);
                // Every probe adds libFingers - 1 impostor pairs, however many identify calls it
                // took.
                libImpostorPairs += a.libFingers - 1;
                const SynthPrint::Picture touch = fingers.touch(f, 5 + k);
                std::size_t from = 0;
                while (from < order.size()) {
                    keepCool(double(order.size() - from) * 0.008);
                    const std::vector<FpPrint*> rest(order.begin() + qsizetype(from), order.end());
                    const RawImageReader::Identified r = raw.identify(rest, touch);
                    ++libTouches;
                    // A negative index means no print matched, so the genuine pair was missed.
                    if (r.index < 0)
                        break;
                    // r.index counts from the start of rest. With from = 10 and index 3, the match
                    // is order[13].
                    const std::size_t at = from + std::size_t(r.index);
                    if (at == order.size() - 1) {
                        ++libGenuine;
                        break;
                    }
                    ++libFalse;
                    // Identification goes on with the same touch from the print after the false
                    // match.
                    from = at + 1;
                }
            }
        }
        for (FpPrint* p : prints)
            g_object_unref(p);
    }

    // 1b. Ours, through the program's reader.
    std::map<int, Summary> ourTimes;
    {
        VirtualImage::useSocket(sock);
        FprintReader reader;
        QSignalSpy plugged(&reader, &FingerReader::plugged);
        if (!reader.isPlugged() && !plugged.wait(5000)) {
            std::printf("the program's reader did not find the virtual image reader\n");
            return 1;
        }
        // Pushes synthetic pictures to the socket the program's reader listens on.
        VirtualImage::Feeder feeder(sock);
        for (const int size : a.sizes) {
            const FingerGalleryPtr gallery = FingerGallery::fromStored(galleryBytes(size));
            QList<double> times, cpu;
            // Two extra touches are made, and the first two are left out of the figures.
            for (int t = 0; t < touchesFor(size) + 2; ++t) {
                const SynthPrint::Picture touch = fingers.touch(0, 5 + t % a.probes);
                QSignalSpy waiting(&reader, &FprintReader::awaitingFinger);
                QSignalSpy done(&reader, &FingerReader::identified);
                reader.identify(gallery);
                // Waits until the reader asks for a finger before starting the clock, so the time
                // runs from the touch. isEmpty is checked first in case the signal already
                // arrived.
                if (waiting.isEmpty() && !waiting.wait(10000))
                    return 1;
                QElapsedTimer clock;
                clock.start();
                const double cpu0 = processSeconds();
                feeder.send(touch);
                // The answer may already be in the spy after send(), so wait() is called only when
                // it is not.
                if (done.isEmpty() && !done.wait(60000))
                    return 1;
                const double ms = clock.nsecsElapsed() / 1e6;
                if (t >= 2)
                    cpu << (processSeconds() - cpu0) * 1000;
                const auto r = done.at(0).at(0).value<IdentifyResult>();
                if (r.outcome != IdentifyResult::Match || r.index != size - 1)
                    std::printf("  ours, %d prints: outcome %d answer %d (expected %d)\n", size, int(r.outcome),
                                r.index, size - 1);
                if (t >= 2)
                    times << ms; // the first two warm the caches
            }
            ourTimes[size] = summarise(times);
            std::printf("our matching,             %5d prints: median %.0f ms (%.0f..%.0f, %lld touches); processor "
                        "time per touch %.0f ms (all threads); load %s\n",
                        size, ourTimes[size].median, ourTimes[size].min, ourTimes[size].max, qlonglong(times.size()),
                        summarise(cpu).median, qPrintable(load()));
            fflush(stdout);
        }
    }

    // 2. Comparisons per second on one core (thread time, and wall time).
    std::vector<FingerGallery::EntryPtr> entries;
    // One decoded entry for every enrolled print, the gallery both the speed and the accuracy
    // tests compare against.
    for (const QByteArray& e : enrolled)
        entries.push_back(FingerGallery::Entry::decode(e));
    double perCoreCpu = 0, perCoreWall = 0;
    {
        Matcher::Comparer c;
        std::vector<Matcher::Probe> sample;
        // Up to 20 probes, the first probe of each finger.
        for (int f = 0; f < std::min(a.fingers, 20); ++f)
            sample.emplace_back(probeMinutiae(probes[std::size_t(f)][0]));
        qint64 n = 0;
        // Each score is added into a volatile sink, so the compiler cannot drop the comparisons.
        volatile int sink = 0;
        QElapsedTimer wall;
        wall.start();
        const double cpu0 = threadSeconds();
        for (const auto& p : sample)
            for (const auto& e : entries)
                for (int s = 0; s < e->sampleCount(); ++s, ++n)
                    sink = sink + c.score(p, e->sample(s));
        // n counts single-sample comparisons, not whole prints.
        perCoreCpu = double(n) / (threadSeconds() - cpu0);
        perCoreWall = double(n) / (wall.nsecsElapsed() / 1e9);
        // With 20 probes, 501 prints and 5 samples each, n = 50,100 and this gives 5.0, so a whole
        // print costs perCoreCpu / 5 per second.
        const double samplesPerPrint = double(n) / double(sample.size() * entries.size());
        std::printf("comparisons per second on one core: %.0f of a probe with one sample by thread time (%.0f by "
                    "wall time), so %.0f with a whole print of %.1f samples; %lld comparisons; load %s\n",
                    perCoreCpu, perCoreWall, perCoreCpu / samplesPerPrint, samplesPerPrint, qlonglong(n),
                    qPrintable(load()));
    }

    // 3. Our accuracy: every probe against every print, a print matching
    // when one of its samples pairs enough minutiae.
    const int threshold = Matcher::kDefaultThreshold;
    // Each thread keeps its own tally, and the tallies are merged after the joins, so no counter
    // is shared between threads.
    struct Tally {
        qint64 genuine = 0, genuineFound = 0, impostor = 0, falseAccepts = 0;
        int worstImpostor = 0;
        std::map<int, int> genuineScores;
    };
    auto tally = [&](int nFingers, int nProbes) {
        const int threads = Matcher::defaultThreads();
        std::vector<Tally> parts(static_cast<std::size_t>(threads));
        std::vector<std::thread> pool;
        for (int w = 0; w < threads; ++w)
            pool.emplace_back([&, w] {
                Matcher::Comparer c;
                Tally& t = parts[std::size_t(w)];
                // Fingers are dealt round robin: thread w takes w, w + threads and so on.
                for (int f = w; f < nFingers; f += threads)
                    for (int k = 0; k < nProbes; ++k) {
                        const Matcher::Probe p(probeMinutiae(probes[std::size_t(f)][std::size_t(k)]));
                        for (int g = 0; g < nFingers; ++g) {
                            const FingerGallery::Entry& e = *entries[std::size_t(g)];
                            // A print's score is the best score over its samples.
                            int best = 0;
                            for (int s = 0; s < e.sampleCount(); ++s)
                                best = std::max(best, c.score(p, e.sample(s)));
                            if (g == f) {
                                ++t.genuine;
                                // The comparison adds 1 when the pair reaches the threshold and 0
                                // when it does not.
                                t.genuineFound += best >= threshold;
                                ++t.genuineScores[best];
                            } else {
                                ++t.impostor;
                                t.falseAccepts += best >= threshold;
                                t.worstImpostor = std::max(t.worstImpostor, best);
                            }
                        }
                    }
            });
        for (auto& th : pool)
            th.join();
        Tally all;
        for (const Tally& t : parts) {
            all.genuine += t.genuine;
            all.genuineFound += t.genuineFound;
            all.impostor += t.impostor;
            all.falseAccepts += t.falseAccepts;
            all.worstImpostor = std::max(all.worstImpostor, t.worstImpostor);
            for (const auto& [s, n] : t.genuineScores)
                all.genuineScores[s] += n;
        }
        return all;
    };
    QElapsedTimer accuracyClock;
    accuracyClock.start();
    // The first tally uses the same subset as libfprint, for a direct comparison. The second
    // covers every pair. The accuracy time covers both.
    const Tally same = tally(a.libFingers, a.libProbes);
    const Tally whole = tally(a.fingers, a.probes);
    const double accuracySeconds = accuracyClock.elapsed() / 1000.0;

    std::printf("\n== touch-to-identify, the touched finger last in the gallery ==\n");
    std::printf("%8s | %28s | %28s | %s\n", "prints", "libfprint's own: median (range)", "ours: median (range)",
                "libfprint / ours");
    for (const int size : a.sizes)
        std::printf("%8d | %12.0f ms (%5.0f..%5.0f) | %12.1f ms (%5.1f..%5.1f) | %.0f x\n", size, libTimes[size].median,
                    libTimes[size].min, libTimes[size].max, ourTimes[size].median, ourTimes[size].min,
                    ourTimes[size].max, libTimes[size].median / std::max(ourTimes[size].median, 0.001));
    std::printf("\n== accuracy on the same pairs (%d fingers, %d probes each; our threshold: score %d) ==\n",
                a.libFingers, a.libProbes, threshold);
    std::printf("%16s | %22s | %26s\n", "", "genuine pairs found", "impostor pairs accepted");
    std::printf("%16s | %10d of %9lld | %12d of %11lld\n", "libfprint's own", libGenuine, qlonglong(same.genuine),
                libFalse, qlonglong(libImpostorPairs));
    std::printf("%16s | %10lld of %9lld | %12lld of %11lld\n", "ours", qlonglong(same.genuineFound),
                qlonglong(same.genuine), qlonglong(same.falseAccepts), qlonglong(same.impostor));
    std::printf("(libfprint needed %d touches for this: one per probe, one more after each false match)\n", libTouches);
    std::printf("\n== ours on every pair (%d fingers, %d probes each) ==\n", a.fingers, a.probes);
    std::printf("genuine pairs found %lld of %lld; impostor pairs accepted %lld of %lld; highest impostor score %d "
                "(threshold %d); %.0f s on %d threads\n",
                qlonglong(whole.genuineFound), qlonglong(whole.genuine), qlonglong(whole.falseAccepts),
                qlonglong(whole.impostor), whole.worstImpostor, threshold, accuracySeconds, Matcher::defaultThreads());
    std::printf("lowest genuine scores (score: pairs):");
    int shown = 0;
    // std::map keeps scores in ascending order, so the first 12 printed are the lowest genuine
    // scores. " ..." is printed even when there are fewer.
    for (const auto& [s, n] : whole.genuineScores)
        if (shown++ < 12)
            std::printf(" %d:%d", s, n);
    std::printf(" ...\n");
    return 0;
}
