// Measures the station journal and the station around it, on the engine the
// test fixture gives (embedded; PostgreSQL with TAMVIRA_TEST_ENGINE):
//  - from the server's return to an empty journal, 1,000 touches pending;
//  - the longest gap of the window's thread (a 5 ms timer's ticks) while
//    the first gallery of 10,000 employees is read, while touches are made
//    with the server away, and while the station reconnects and replays;
//  - the journal's size per 1,000 touches.
// Run by hand: bench_station [runs [drain|gaps]]
#include "attendance/formabsen.h"
#include "attendance/stationjournal.h"
#include "attendance/stationsync.h"
#include "bench/benchsupport.h"
#include "data/sql.h"
#include "devices/simulatedreader.h"
#include "shell/globals.h"
#include "support/testdb.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QSignalSpy>
#include <QTimer>
#include <algorithm>
#include <cstdio>

namespace {
void print(const char* what, const QList<double>& v, const char* unit)
{
    const Summary s = summarise(v);
    std::printf("%-58s median %8.1f %s  range %.1f..%.1f  (%d runs)\n", what, s.median, unit, s.min, s.max,
                int(v.size()));
    std::fflush(stdout);
}

void serverAway(bool away)
{
    if (away)
        setStatementFault([](const Connection& cn) { return cn.database() != StationJournal::kDatabaseName; });
    else
        setStatementFault({});
}

// 1,000 touches journaled while the server was away, then the server back.
void drain(int runs)
{
    QList<double> ms, perTouch, bytes, appendMedian, appendLongest;
    for (int run = 0; run < runs; ++run) {
        TestEnv env;
        env.openBranch();
        const QString file = StationJournal::defaultFile();
        {
            StationJournal j(file, QStringLiteral("bench-journal"));
            QSqlQuery q = runQuery(cnUSER, QStringLiteral("SELECT NIP, NAMAKARYAWAN, USERID, USERID2, DEPT, AOTAGIH1, "
                                                          "AOTAGIH2, AOTAGIH3, CABANG FROM DATAKARYAWAN "
                                                          "WHERE CABANG = '101' AND aktif = '0' ORDER BY NIP"));
            QList<EmployeeRow> staff;
            while (q.next())
                staff << EmployeeRow{q.value(0).toString(), q.value(1).toString(),
                                     q.value(2).toString(), q.value(3).toString(),
                                     q.value(4).toString(), q.value(5).toString(),
                                     q.value(6).toString(), q.value(7).toString(),
                                     q.value(8).toString(), false};
            q.finish();
            QDateTime at(QDate(2026, 12, 14), QTime(6, 0));
            QList<double> appends;
            for (int i = 0; i < 1000; ++i) {
                at = at.addSecs(97 * 60);
                QElapsedTimer a;
                a.start();
                j.append(staff.at(i % staff.size()), at, 0, gKODECAB);
                appends << a.nsecsElapsed() / 1e6;
            }
            const Summary a = summarise(appends);
            appendMedian << a.median;
            appendLongest << a.max;
            const qint64 size = QFileInfo(file).size() + QFileInfo(file + QStringLiteral("-wal")).size();
            bytes << double(size) / 1024.0;
        }
        serverAway(true);
        StationSync sync(file, ServerLogin::program());
        until([&] { return sync.isIdle(); });
        serverAway(false);
        QElapsedTimer t;
        t.start();
        sync.retryNow();
        if (!until([&] { return sync.isIdle() && sync.status().pending == 0; }))
            std::printf("journal not emptied: %d pending\n", sync.status().pending);
        const double elapsed = t.nsecsElapsed() / 1e6;
        ms << elapsed;
        perTouch << elapsed / 1000.0;
    }
    print("server back -> journal empty, 1,000 touches", ms, "ms");
    print("  per touch", perTouch, "ms");
    print("journal file (+ WAL) after 1,000 touches", bytes, "KiB");
    print("one journal write on the window's thread: median of run", appendMedian, "ms");
    print("one journal write on the window's thread: longest of run", appendLongest, "ms");
}

// The station at 10,000 employees: how long its thread is ever kept from its events.
void gaps(int runs)
{
    QList<double> firstRead, offline, reconnect, reread;
    for (int run = 0; run < runs; ++run) {
        TestEnv env;
        env.openBranch();
        enrollSimulated(10000);
        GapWatch watch;
        auto* sim = new SimulatedReader;
        watch.start();
        formABSEN w(nullptr, sim);
        sim->setParent(&w);
        w.show();
        until([&] { return w.galleryRefresher()->current() && !w.galleryRefresher()->isBusy(); });
        firstRead << watch.stop();

        serverAway(true);
        watch.start();
        // Each touch waits for the station to arm the reader again after the
        // last one's answer: a touch before that is not read at all.
        bool answered = false, rearmed = false;
        const auto onAnswer = QObject::connect(sim, &FingerReader::identified, &w, [&] {
            answered = true;
            rearmed = false;
        });
        const auto onArmed = QObject::connect(&w, &formABSEN::armed, &w, [&] { rearmed = true; });
        int unanswered = 0;
        for (int i = 0; i < 20; ++i) {
            answered = false;
            sim->touch(QStringLiteral("7%1:1").arg(i * 37, 6, 10, QLatin1Char('0')));
            if (!until([&] { return answered && rearmed; }, 10000))
                ++unanswered;
        }
        QObject::disconnect(onAnswer);
        QObject::disconnect(onArmed);
        if (unanswered > 0)
            std::printf("%d of 20 touches unanswered or not re-armed within 10 s\n", unanswered);
        until([&] { return w.sync()->isIdle(); });
        offline << watch.stop();

        serverAway(false);
        watch.start();
        w.sync()->retryNow();
        until([&] { return w.sync()->isIdle() && w.sync()->status().pending == 0; });
        reconnect << watch.stop();

        // A re-read after a change to every row.
        execSQL(cnUSER, QStringLiteral("UPDATE DATAKARYAWAN SET namakaryawan = namakaryawan || ' '"));
        watch.start();
        w.galleryRefresher()->request();
        QSignalSpy back(w.galleryRefresher(), &GalleryRefresher::refreshed);
        back.wait(120000);
        until([&] { return !w.galleryRefresher()->isBusy(); });
        reread << watch.stop();
    }
    print("longest UI gap: first gallery read, 10,000 employees", firstRead, "ms");
    print("longest UI gap: 20 touches, server away", offline, "ms");
    print("longest UI gap: reconnect and replay of 20", reconnect, "ms");
    print("longest UI gap: re-read, every row changed", reread, "ms");
}
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    std::printf("engine: %s\n",
                qEnvironmentVariable("TAMVIRA_TEST_ENGINE", QStringLiteral("embedded")).toUtf8().constData());
    const QString part = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    if (part.isEmpty() || part == QStringLiteral("drain"))
        drain(runs);
    if (part.isEmpty() || part == QStringLiteral("gaps"))
        gaps(runs);
    return 0;
}
