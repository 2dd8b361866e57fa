// The station's gallery at 10,000 employees with templates of real size (two
// fingers each, prints of five samples enrolled through libfprint's virtual
// image reader), on the embedded database:
//  - the first read (what the station does when it opens, and what it used
//    to do at every arming): time, bytes, memory the decoded gallery holds;
//  - a refresh when nothing changed, and when 10 employees changed: time,
//    statements, bytes received, rows read; with the gallery then kept in
//    the station file, and the bytes written there;
//  - enrolling every employee in one transaction (the change counters'
//    triggers on every row);
//  - the user-interface thread while the refresh runs on its worker.
// Options: --employees N (10000) --changed C (10) --runs R (9) --cache DIR
// (prints made by bench_identify, to skip making new ones) --enroll-only 1
// (stop after enrolling). The engine is the
// tests' (TAMVIRA_TEST_ENGINE).
#include "attendance/galleryrefresh.h"
#include "attendance/gallerysnapshot.h"
#include "attendance/stationjournal.h"
#include "bench/benchsupport.h"
#include "bench/rawimagereader.h"
#include "data/dialect.h"
#include "data/sql.h"
#include "devices/fingerreader.h"
#include "shell/globals.h"
#include "support/testdb.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <malloc.h>

static const bool kNoGlib = qputenv("QT_NO_GLIB", "1");

namespace {

qint64 heapInUse()
{
    const struct mallinfo2 m = mallinfo2();
    return qint64(m.uordblks + m.hblkhd);
}

double mib(qint64 bytes)
{
    return double(bytes) / (1024.0 * 1024.0);
}
} // namespace

int main(int argc, char** argv)
{
    // The demo data paints its pictures: a GUI application, without a screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Q_UNUSED(kNoGlib);
    int employees = 10000, changedPerRun = 10, runs = 9;
    bool enrollOnly = false;
    QString cache;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args.at(i) == "--employees")
            employees = args.at(i + 1).toInt();
        else if (args.at(i) == "--changed")
            changedPerRun = args.at(i + 1).toInt();
        else if (args.at(i) == "--runs")
            runs = args.at(i + 1).toInt();
        else if (args.at(i) == "--cache")
            cache = args.at(i + 1);
        else if (args.at(i) == "--enroll-only")
            enrollOnly = args.at(i + 1) == "1";
    }

    // Prints of real size: from bench_identify's cache, or made here.
    QList<QByteArray> prints;
    for (int f = 0; !cache.isEmpty() && f < 40; ++f) {
        QFile file(QStringLiteral("%1/f%2.enr").arg(cache).arg(f, 5, 10, QLatin1Char('0')));
        if (file.open(QIODevice::ReadOnly))
            prints << file.readAll();
    }
    if (prints.size() < 40) {
        prints.clear();
        QTemporaryDir sockDir;
        RawImageReader raw(sockDir.filePath("vimg"));
        if (!raw.isOpen()) {
            std::printf("virtual image reader did not appear\n");
            return 1;
        }
        for (int f = 0; f < 40; ++f) {
            const SynthPrint::Finger finger = SynthPrint::makeFinger(std::uint64_t(5000 + f));
            std::vector<SynthPrint::Picture> touches;
            for (int n = 0; n < 5; ++n)
                touches.push_back(SynthPrint::makeTouch(finger, SynthPrint::randomTouch(std::uint64_t(5000 + f), n)));
            prints << raw.enroll(touches);
            if (!cache.isEmpty()) {
                QDir().mkpath(cache);
                QFile file(QStringLiteral("%1/f%2.enr").arg(cache).arg(f, 5, 10, QLatin1Char('0')));
                if (file.open(QIODevice::WriteOnly))
                    file.write(prints.last());
            }
        }
    }
    qint64 printBytes = 0;
    for (const QByteArray& p : prints)
        printBytes += p.size();
    std::printf("templates: %lld distinct prints, %.0f bytes each on average (%.0f as template text)\n",
                qlonglong(prints.size()), double(printBytes) / double(prints.size()),
                2.0 * double(printBytes) / double(prints.size()));

    TestEnv env(TestEnv::Demo);
    env.openBranch();
    // A fifth on the cross-branch list, the rest the branch's own.
    const int crossBranch = employees / 5;
    auto hexOf = [&](int n) { return encodeFINGER(prints.at(n % prints.size())); };
    QElapsedTimer enrolling;
    enrolling.start();
    inTransaction(cnUSER, [&] {
        for (int e = 0; e < employees; ++e) {
            const QString nip = QStringLiteral("%1").arg(20000000 + e);
            if (e < crossBranch)
                execSQL(
                    cnUSER,
                    QStringLiteral("INSERT INTO DATAKARYAWAN2 (NIP, NAMAKARYAWAN, USERID, DEPT, FINGER1, FINGER2, "
                                   "CABANG, aktif) VALUES (?, ?, ?, 'FIN', ?, ?, '102', '0')"),
                    {nip, QStringLiteral("PEGAWAI %1").arg(e), QStringLiteral("U%1").arg(e), hexOf(e), hexOf(e + 7)});
            else
                execSQL(
                    cnUSER,
                    QStringLiteral("INSERT INTO DATAKARYAWAN (cabang, nip, namakaryawan, userid, dept, aktif, finger1, "
                                   "finger2) VALUES (?, ?, ?, ?, 'MKT', '0', ?, ?)"),
                    {gKODECAB, nip, QStringLiteral("PEGAWAI %1").arg(e), QStringLiteral("U%1").arg(e), hexOf(e),
                     hexOf(e + 7)});
        }
    });
    const double enrolled = enrolling.nsecsElapsed() / 1e9;
    std::printf("%d employees with two fingers each (%d on the cross-branch list), enrolled in one transaction in "
                "%.2f s, embedded database %.0f MiB\n",
                employees, crossBranch, enrolled,
                mib(QFileInfo(env.dataDir() + QStringLiteral("/VEDAVOZAVAR.sqlite")).size()));
    if (enrollOnly)
        return 0;

    // Read as the station's worker reads: a connection of its own, set up for reading much.
    Connection cn(QStringLiteral("bench-refresh"));
    cn.openLike(cnUSER);
    if (!Dialect::bulkReadSetup(cn.engine()).isEmpty())
        runQuery(cn, Dialect::bulkReadSetup(cn.engine()));

    // 1. The first read, and what the decoded gallery holds.
    QList<double> firstTimes;
    RefreshStats firstStats;
    qint64 held = 0;
    GalleryPtr gallery;
    for (int r = 0; r < 3; ++r) {
        gallery.reset();
        malloc_trim(0);
        const qint64 before = heapInUse();
        QElapsedTimer t;
        t.start();
        gallery = refreshGallery(cn, gKODECAB, nullptr, &firstStats);
        firstTimes << t.nsecsElapsed() / 1e6;
        held = heapInUse() - before;
    }
    // Resident memory of this process: heap and the rest (the embedded
    // database's file is mapped for reading, and counts as file pages).
    QString resident;
    {
        QFile status(QStringLiteral("/proc/self/status"));
        if (status.open(QIODevice::ReadOnly))
            for (const QByteArray& line : status.readAll().split('\n'))
                if (line.startsWith("VmRSS") || line.startsWith("RssAnon") || line.startsWith("RssFile"))
                    resident += QString::fromLatin1(line.simplified()) + QStringLiteral("; ");
    }
    const Summary first = summarise(firstTimes);
    std::printf("first read: median %.0f ms (%.0f..%.0f), the last %.0f ms inside the database; %d statements, "
                "%lld rows, %.1f MiB received; "
                "the decoded gallery holds %.1f MiB (%d prints)\n",
                first.median, first.min, first.max, firstStats.databaseNs / 1e6, firstStats.statements,
                qlonglong(firstStats.fetched), mib(firstStats.bytes), mib(held), gallery->size());
    std::printf("process resident after the first read: %s\n", qPrintable(resident));

    // The station file, holding the gallery as first read.
    StationJournal station(env.dir() + QStringLiteral("/station.journal"), QStringLiteral("bench-station"));
    GallerySnapshotWriter writer(station.connection());
    {
        QElapsedTimer t;
        t.start();
        const SnapshotWrite w = writer.save(*gallery, QDateTime::currentDateTime());
        std::printf("kept in the station file: %.0f ms, %d rows, %.1f MiB written\n", t.nsecsElapsed() / 1e6, w.written,
                    mib(w.bytes));
    }

    // 2. Nothing changed: told by the change counters, and (as on an engine
    // whose schema keeps none) by the signatures of every row.
    QString mark;
    refreshGallery(cn, gKODECAB, gallery, nullptr, nullptr, &mark);
    for (const bool counters : {true, false}) {
        QList<double> sameTimes, sameDb;
        RefreshStats sameStats;
        for (int r = 0; r < runs; ++r) {
            QString m = counters ? mark : QString();
            QElapsedTimer t;
            t.start();
            const GalleryPtr again =
                refreshGallery(cn, gKODECAB, gallery, &sameStats, nullptr, counters ? &m : nullptr);
            sameTimes << t.nsecsElapsed() / 1e6;
            sameDb << sameStats.databaseNs / 1e6;
            if (again != gallery)
                std::printf("  unchanged gallery replaced!\n");
        }
        const Summary same = summarise(sameTimes);
        std::printf("nothing changed, %s: median %.1f ms (%.1f..%.1f, %d runs), of which %.1f ms inside the "
                    "database; %d statements, %d signatures, %d rows, %.1f KiB received\n",
                    counters ? "change counters" : "signatures of every row", same.median, same.min, same.max, runs,
                    summarise(sameDb).median, sameStats.statements, sameStats.signatures, sameStats.fetched,
                    double(sameStats.bytes) / 1024.0);
    }

    // 3. Some employees changed (a finger enrolled again): the refresh, then
    // the station file brought up to date; through the change counters, and
    // through the signatures of every row (SQL Server).
    for (const bool counters : {true, false}) {
        QList<double> refreshTimes, keepTimes, totalTimes, changedDb;
        QList<double> written;
        RefreshStats changedStats;
        SnapshotWrite w;
        QString m;
        gallery = refreshGallery(cn, gKODECAB, gallery, nullptr, nullptr, &m);
        for (int r = 0; r < runs; ++r) {
            for (int c = 0; c < changedPerRun; ++c) {
                const int e =
                    crossBranch + ((counters ? 0 : runs) + r * changedPerRun + c) * 37 % (employees - crossBranch);
                execSQL(cnUSER, QStringLiteral("UPDATE DATAKARYAWAN SET finger1 = ? WHERE nip = ?"),
                        {hexOf(e + r + 1), QStringLiteral("%1").arg(20000000 + e)});
            }
            QElapsedTimer t;
            t.start();
            gallery = refreshGallery(cn, gKODECAB, gallery, &changedStats, nullptr, counters ? &m : nullptr);
            const qint64 refreshed = t.nsecsElapsed();
            w = writer.save(*gallery, QDateTime::currentDateTime());
            const qint64 total = t.nsecsElapsed();
            refreshTimes << refreshed / 1e6;
            keepTimes << (total - refreshed) / 1e6;
            totalTimes << total / 1e6;
            changedDb << changedStats.databaseNs / 1e6;
            written << double(w.bytes);
        }
        const Summary all = summarise(totalTimes), refresh = summarise(refreshTimes), keep = summarise(keepTimes);
        std::printf("%d changed, %s: refresh and station file median %.1f ms (%.1f..%.1f, %d runs) = refresh %.1f ms "
                    "(%.1f..%.1f; %.1f inside the database) + station file %.1f ms (%.1f..%.1f); %d statements, "
                    "%d rows read, %.0f KiB received; station file: %d rows, %.1f KiB written\n",
                    changedPerRun, counters ? "change counters" : "signatures of every row", all.median, all.min,
                    all.max, runs, refresh.median, refresh.min, refresh.max, summarise(changedDb).median, keep.median,
                    keep.min, keep.max, changedStats.statements, changedStats.fetched,
                    double(changedStats.bytes) / 1024.0, w.written + w.removed, summarise(written).median / 1024.0);
    }

    // 4. On the station's worker: the user-interface thread's longest gap
    // between 1 ms ticks while a first read and a refresh run.
    {
        GalleryRefresher refresher(cnUSER, gKODECAB);
        QElapsedTimer clock;
        qint64 last = 0, worst = 0;
        QTimer ticker;
        ticker.setTimerType(Qt::PreciseTimer);
        ticker.setInterval(1);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            const qint64 now = clock.elapsed();
            worst = std::max(worst, now - last);
            last = now;
        });
        for (const char* what : {"first read", "nothing changed"}) {
            QSignalSpy done(&refresher, &GalleryRefresher::refreshed);
            clock.start();
            last = 0;
            worst = 0;
            ticker.start();
            QElapsedTimer t;
            t.start();
            refresher.request();
            if (!done.wait(60000))
                return 1;
            ticker.stop();
            std::printf("on the worker, %s: %.0f ms; longest gap of the user-interface thread %lld ms\n", what,
                        t.nsecsElapsed() / 1e6, worst);
        }
    }
    return 0;
}
