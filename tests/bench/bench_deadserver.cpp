// Start-up against a server that accepts the connection and never answers:
// time from Main() to the failure message, per login timeout.
// Usage: bench_deadserver [runs per timeout, default 5]
#include "data/ping.h"
#include "shell/globals.h"
#include "shell/installation.h"
#include "shell/mdlmain.h"
#include "shell/msgbox.h"
#include "shell/tvrparm.h"
#include "support/deadserver.h"
#include "support/testdb.h"

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>

namespace {
// Milliseconds to the message, or -1 when the start-up did not end with one.
qint64 measure(int loginTimeout)
{
    TestEnv env;
    Installation i = Installation::current();
    i.engine = QStringLiteral("sqlserver");
    i.odbcDriver = QStringLiteral("FreeTDS");
    i.loginTimeout = loginTimeout;
    Installation::setCurrent(i);
    DeadServer dead;
    gAPPNAME = QStringLiteral("TEST-BRANCH");
    tvrPARM& p = tvrPARM::instance();
    p.setRParm(SetupKey::SERVER, dead.serverName());
    p.setRParm(SetupKey::DBAR1, QStringLiteral("TAMVIRA_AR"));
    p.setRParm(SetupKey::UID, QStringLiteral("sa"));
    p.setRParm(SetupKey::PWD, QStringLiteral("secret"));
    p.setRParm(SetupKey::COMPLETE, QStringLiteral("1"));
    gAPPNAME.clear();
    // Makes every ping report the server as reachable, so start-up goes on to log in to the silent
    // server.
    Ping::setOverride([](const QString&) { return true; });

    QElapsedTimer t;
    t.start();
    const bool started = Main();
    const qint64 ms = t.elapsed();
    // Clears the override so it does not carry into the next run.
    Ping::setOverride({});
    const QList<MsgBox::Shown> shown = MsgBox::takeShown();
    // A run only counts if start-up failed, showed exactly one message, and the dead server saw at
    // least one connection.
    if (started || shown.size() != 1 || dead.accepted() < 1)
        return -1;
    return ms;
}
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Values below 1, including text that is not a number, become a single run.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    if (!odbcDriverRegistered(QStringLiteral("FreeTDS"))) {
        std::printf("the FreeTDS ODBC driver is not registered (scripts/setup.sh installs it)\n");
        return 1;
    }
    for (const int timeout : {1, 2, 5}) {
        std::vector<qint64> times;
        for (int r = 0; r < runs; ++r)
            times.push_back(measure(timeout));
        std::sort(times.begin(), times.end());
        // After sorting, any -1 comes first, so a negative front means at least one run failed.
        if (times.front() < 0) {
            std::printf("login timeout %d s: a run ended without the message\n", timeout);
            continue;
        }
        // times[size/2] is the median, and front and back give the range.
        std::printf("login timeout %d s: median %lld ms, range %lld-%lld ms over %d runs\n", timeout,
                    times[times.size() / 2], times.front(), times.back(), runs);
    }
    return 0;
}
