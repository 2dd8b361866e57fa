/*
 * Re-enrolls, through libfprint's virtual image reader, each finger in the user database whose
 * template still carries the simulated reader's prefix. simulatedFingers collects those fingers.
 * enrollDemoPrints then checks the progress callback before each finger and waits for the reader
 * to report itself plugged. It feeds a synthetic impression each time the reader signals
 * awaitingFinger, while a worker thread draws the next finger's impressions. waitFor runs a local
 * event loop that any reader signal rearms, so only a silent reader times out. Each finger's
 * template is written to the database as soon as that finger finishes.
 */
#include "app/demoenroll.h"

#include "data/apperror.h"
#include "data/demodb.h"
#include "data/logcategories.h"
#include "data/sql.h"
#include "devices/backends.h"
#include "devices/simulatedreader.h"
#include "shell/globals.h"
#ifdef HAVE_LIBFPRINT
#include "app/demofingers.h"
#include "devices/fprint_reader.h"
#include "devices/virtualimage.h"
#endif

#include <QDebug>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <future>
#include <memory>
#include <optional>

namespace {

// One finger to enroll: the table and column holding its template, the employee's nip and the
// finger number (1 or 2). identity() trims the nip, so nip " 0042" with finger 2 gives "0042:2",
// the name the synthetic print is seeded from.
struct DemoFinger {
    QString table;
    QString column;
    QString nip;
    int finger = 0;
    QString identity() const { return QStringLiteral("%1:%2").arg(nip.trimmed()).arg(finger); }
};

// The employee tables and the columns of their two fingers.
const QString kTables[] = {QStringLiteral("DATAKARYAWAN"), QStringLiteral("DATAKARYAWAN2")};
const QString kFingerColumns[] = {QStringLiteral("finger1"), QStringLiteral("finger2")};

// Fingers come back table by table, ascending by nip within a table, with finger1 before finger2.
// A finger is kept when its decoded template starts with the simulated reader's template for an
// empty identity, which serves as the prefix.
QList<DemoFinger> simulatedFingers(const QString& dataDir)
{
    QList<DemoFinger> found;
    const QByteArray prefix = SimulatedReader::templateFor({});
    DemoDb::writeDatabase(dataDir, kUserDatabase, [&](const Connection& cn) {
        for (const QString& table : kTables) {
            QSqlQuery q = runQuery(cn, QStringLiteral("SELECT nip, %1, %2 FROM %3 ORDER BY nip")
                                           .arg(kFingerColumns[0], kFingerColumns[1], table));
            // Column 0 is the nip and columns 1 and 2 are the two templates, so value(1 + f)
            // belongs to finger f + 1.
            while (q.next())
                for (int f = 0; f < 2; ++f)
                    if (decodeFINGER(q.value(1 + f).toString()).startsWith(prefix))
                        found.append({table, kFingerColumns[f], q.value(0).toString(), f + 1});
        }
    });
    return found;
}

#ifdef HAVE_LIBFPRINT
// Runs the event loop until done() holds or the reader has been silent too long.
template <typename Done>
bool waitFor(FprintReader* reader, Done done, int silentMs)
{
    // The loop is entered only if done() is still false, which covers a condition met before any
    // signal. The final done() is the only way to tell a finished wait from a timeout.
    QEventLoop loop;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, &loop, &QEventLoop::quit);
    // Any word from the reader shows it is still working.
    auto alive = [&] {
        if (done())
            loop.quit();
        else
            watchdog.start(silentMs);
    };
    // The links are cut after the loop because alive holds the stack's loop and watchdog by
    // reference and must not fire once they are gone.
    const QList<QMetaObject::Connection> links = {
        QObject::connect(reader, &FingerReader::plugged, &loop, alive),
        QObject::connect(reader, &FingerReader::enrolled, &loop, alive),
        QObject::connect(reader, &FingerReader::enrollProgress, &loop, alive),
        QObject::connect(reader, &FprintReader::awaitingFinger, &loop, alive)};
    if (!done()) {
        watchdog.start(silentMs);
        loop.exec();
    }
    for (const auto& c : links)
        QObject::disconnect(c);
    return done();
}
#endif

} // namespace

int enrollDemoPrints(const QString& dataDir, const DemoEnrollProgress& progress)
{
    const QList<DemoFinger> fingers = simulatedFingers(dataDir);
    if (fingers.isEmpty())
        return 0;
    // stopped latches: once progress refuses, goOn keeps returning false without asking again. An
    // empty progress function never stops the run.
    bool stopped = false;
    // Asked before each finger and polled while the reader works on one.
    auto goOn = [&](int done) {
        if (!stopped && progress && !progress(done, int(fingers.size())))
            stopped = true;
        return !stopped;
    };
    // The first check, with 0 done, happens before any reader is created.
    if (!goOn(0))
        return -1;
#ifndef HAVE_LIBFPRINT
    // Reached only when simulated fingers remain; with none left the function has already returned
    // 0.
    throw AppError(QStringLiteral("This program was built without libfprint: no virtual image reader."));
#else
    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<FingerReader> made(createFingerReader(QStringLiteral("virtual-image")));
    auto* reader = qobject_cast<FprintReader*>(made.get());
    if (!reader || !reader->isUsable())
        throw AppError(QStringLiteral("libfprint cannot run here: no virtual image reader."));
    // Allows up to 10 s of silence for the reader to report itself plugged.
    if (!waitFor(
            reader, [reader] { return reader->isPlugged(); }, 10000))
        throw AppError(QStringLiteral("libfprint did not find its virtual image reader."));
    VirtualImage::TouchFeeder* feeder = VirtualImage::TouchFeeder::of(reader);
    qCInfo(lcDemo).noquote()
        << QStringLiteral("enrolling %1 fingers through libfprint's virtual image reader...").arg(fingers.size());

    // The next finger's impressions are drawn while libfprint scans this one's.
    auto draw = [](const QString& identity) {
        return std::async(std::launch::async, [identity] {
            std::vector<SynthPrint::Picture> touches;
            for (int n = 0; n < DemoPrints::kEnrollTouches; ++n)
                touches.push_back(DemoPrints::impression(identity, n));
            return touches;
        });
    };
    // The first finger's touches are drawn before the loop, and each later finger's while the
    // previous one is being enrolled. drawing.get() blocks until they are ready.
    std::future<std::vector<SynthPrint::Picture>> drawing = draw(fingers.first().identity());
    for (int i = 0; i < fingers.size(); ++i) {
        const DemoFinger& f = fingers[i];
        const std::vector<SynthPrint::Picture> touches = drawing.get();
        if (i + 1 < fingers.size())
            drawing = draw(fingers[i + 1].identity());
        // Each time the reader asks, the next impression; a refused one is simply followed by another.
        int n = 0;
        std::optional<EnrollResult> result;
        // n counts the impressions handed over. The first kEnrollTouches (5) come from the
        // prepared set, and n 5 to 14 are drawn on demand, so up to 10 refusals are absorbed.
        // After that the reader waits unanswered until the 20 s watchdog ends it.
        const auto next = QObject::connect(reader, &FprintReader::awaitingFinger, reader, [&] {
            if (n < DemoPrints::kEnrollTouches)
                feeder->touch(touches[std::size_t(n++)]);
            else if (n < 3 * DemoPrints::kEnrollTouches)
                feeder->touch(DemoPrints::impression(f.identity(), n++));
        });
        const auto end =
            QObject::connect(reader, &FingerReader::enrolled, reader, [&](const EnrollResult& r) { result = r; });
        reader->enroll();
        // goOn(i) is polled on each reader signal, so a cancel takes effect at the next signal and
        // not at once.
        const bool finished = waitFor(
            reader, [&] { return result.has_value() || !goOn(i); }, 20000);
        QObject::disconnect(next);
        QObject::disconnect(end);
        // A stop is checked before failure, so a cancel during a slow scan is reported as a stop
        // and never as an error.
        if (stopped) {
            reader->cancel();
            qCInfo(lcDemo).noquote()
                << QStringLiteral("enrollment stopped, %1 of %2 fingers enrolled").arg(i).arg(fingers.size());
            return -1;
        }
        // finished is false after 20 s of silence; result is then empty, hence the "no answer"
        // text.
        if (!finished || !result->ok) {
            reader->cancel();
            throw AppError(QStringLiteral("The virtual image reader could not enroll the demo finger %1: %2")
                               .arg(f.identity(), finished ? result->error : QStringLiteral("no answer")));
        }
        // Kept at once: a stop after this finger leaves it enrolled.
        DemoDb::writeDatabase(dataDir, kUserDatabase, [&](const Connection& cn) {
            execSQL(cn, QStringLiteral("UPDATE %1 SET %2 = ? WHERE nip = ?").arg(f.table, f.column),
                    {encodeFINGER(result->templ), f.nip});
        });
        // A stop reported after the last finger is ignored because every finger is already stored,
        // so the full count is returned.
        if (!goOn(i + 1) && i + 1 < fingers.size())
            return -1;
    }
    qCInfo(lcDemo).noquote()
        << QStringLiteral("%1 fingers enrolled in %2 s").arg(fingers.size()).arg(clock.elapsed() / 1000.0, 0, 'f', 1);
    return int(fingers.size());
#endif
}
