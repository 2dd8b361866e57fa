// Measures the attendance station with the simulated reader on the embedded
// database: touch-to-greeting time by number of enrolled employees,
// statements per touch, and statements sent by an idle station in a minute.
// Run by hand: bench_attendance [--idle]
#include "attendance/formabsen.h"
#include "bench/benchsupport.h"
#include "data/sql.h"
#include "devices/simulatedreader.h"
#include "shell/globals.h"
#include "support/testdb.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTextStream>
#include <algorithm>

namespace {
// Shared by both measurement paths in main, which flush it after each table row.
QTextStream out(stdout);

struct Touch {
    // Stays -1 when the answer came but the user label was still empty, or no answer came at all.
    double toGreetingMs;
    double rearmMs;
    qint64 statements;
};

Touch touchOnce(formABSEN& w, SimulatedReader* sim, const QString& identity)
{
    // Cleared first, so non-empty text at the answer can only come from this touch.
    auto* user = w.findChild<QLabel*>(QStringLiteral("lblUSER"));
    user->clear();
    QElapsedTimer t;
    double greeted = -1;
    // Connected before the spy, so the time is taken as soon as the answer is emitted.
    const auto c = QObject::connect(&w, &formABSEN::touchAnswered, &w, [&] {
        if (!user->text().isEmpty())
            greeted = t.nsecsElapsed() / 1e6;
    });
    QSignalSpy spy(&w, &formABSEN::touchAnswered);
    const qint64 before = statementCount();
    t.start();
    sim->touch(identity);
    // Waits at most ten seconds, and its result is not checked.
    spy.wait(10000);
    // The re-arm runs right after the greeting: read the gallery again.
    QCoreApplication::processEvents();
    // Two passes let the re-arm posted after the greeting run before the clock is read again, so
    // rearmMs is the time after the greeting.
    QCoreApplication::processEvents();
    const double armed = t.nsecsElapsed() / 1e6;
    QObject::disconnect(c);
    return {greeted, armed - greeted, statementCount() - before};
}
} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bool idle = app.arguments().contains(QStringLiteral("--idle"));
    out << "enrolled  touch-to-greeting ms (median of 5, worst case: last in order)  re-arm ms  statements/touch\n";
    for (const int n : {100, 1000, 10000}) {
        TestEnv env;
        env.openBranch();
        enrollSimulated(n);
        auto* sim = new SimulatedReader;
        formABSEN w(nullptr, sim);
        sim->setParent(&w);
        w.show();
        QCoreApplication::processEvents();
        // The identity is built from n-1 padded to six digits, which the header calls the worst
        // case: last in order.
        const QString last = QStringLiteral("7%1:2").arg(n - 1, 6, 10, QLatin1Char('0'));
        QList<double> greet, rearm;
        qint64 statements = 0;
        for (int i = 0; i < 5; ++i) {
            const Touch r = touchOnce(w, sim, last);
            greet << r.toGreetingMs;
            rearm << r.rearmMs;
            // Keeps the statement count of the last of the five touches only.
            statements = r.statements;
        }
        // With five samples sorted, at(2) below is the median.
        std::sort(greet.begin(), greet.end());
        std::sort(rearm.begin(), rearm.end());
        if (n == 100) {
            // A finance employee with user ids here and in branch 102, level looked up.
            const Touch fin = touchOnce(w, sim, QStringLiteral("1010001:1"));
            out << QStringLiteral("finance touch with keys in two branches: %1 statements\n").arg(fin.statements);
        }
        out << QStringLiteral("%1  %2  %3  %4\n")
                   .arg(n, 8)
                   .arg(greet.at(2), 10, 'f', 1)
                   .arg(rearm.at(2), 10, 'f', 1)
                   .arg(statements, 6);
        out.flush();
    }
    if (idle) {
        TestEnv env;
        env.openBranch();
        auto* sim = new SimulatedReader;
        formABSEN w(nullptr, sim);
        sim->setParent(&w);
        w.show();
        QCoreApplication::processEvents();
        const qint64 before = statementCount();
        QElapsedTimer t;
        t.start();
        // qWait keeps the event loop running, so any timers the idle window starts still fire and
        // send their statements.
        while (t.elapsed() < 181000)
            QTest::qWait(100);
        out << QStringLiteral("idle station: %1 statements in %2 s\n")
                   .arg(statementCount() - before)
                   .arg(t.elapsed() / 1000.0, 0, 'f', 1);
    }
    return 0;
}
