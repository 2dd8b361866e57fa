// The same work on the embedded database and on the PostgreSQL test server
// (through the ODBC driver), in one run: touch-to-greeting at the
// attendance station and statements per touch, a login from the user name
// to the module, opening the browse window on 1,000 codes, and temporary
// numbers drawn by two workstations at once. Run by hand,
// with the server's variables exported (see README), e.g.
//   set -a; . DIR/env; set +a; ./bench_engines [runs]
// Without them only the embedded engine is measured.
#include "app/program.h"
#include "attendance/formabsen.h"
#include "attendance/galleryrefresh.h"
#include "data/apperror.h"
#include "data/browsedriver.h"
#include "data/dialect.h"
#include "data/mdlbrowse.h"
#include "data/serverclock.h"
#include "data/sql.h"
#include "devices/simulatedreader.h"
#include "employee/temporarynumber.h"
#include "login/formlogin.h"
#include "shell/globals.h"
#include "shell/installation.h"
#include "shell/mdiutama.h"
#include "shell/msgbox.h"
#include "shell/scramble.h"
#include "support/testdb.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSemaphore>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QTextStream>
#include <QThread>
#include <algorithm>
#include <memory>

namespace {
// Shared by all measurements. measure() flushes it after each engine.
QTextStream out(stdout);

// Sorts a copy and takes the median at index size/2, with one decimal. The list must not be empty.
QString spread(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return QStringLiteral("median %1 ms (%2 .. %3, n=%4)")
        .arg(v.at(v.size() / 2), 0, 'f', 1)
        .arg(v.first(), 0, 'f', 1)
        .arg(v.last(), 0, 'f', 1)
        .arg(v.size());
}

// Touch to greeting of one identity, and the statements of the whole touch.
void touches(const QString& identity, const QString& label, int runs)
{
    // A new environment and station per identity, so the two identities measured share no gallery
    // state.
    TestEnv env;
    env.openBranch();
    auto* sim = new SimulatedReader;
    formABSEN w(nullptr, sim);
    // Parented to the window, so Qt deletes the reader with it.
    sim->setParent(&w);
    w.show();
    // The station arms its reader once the gallery read off its thread is back.
    const auto settled = [&w] {
        // qWaitFor polls for up to 20 s until the refresher exists and is idle. It returns false
        // on timeout.
        return QTest::qWaitFor([&w] { return w.galleryRefresher() && !w.galleryRefresher()->isBusy(); }, 20000);
    };
    if (!settled()) {
        out << "  " << label << ": the gallery was not read\n";
        return;
    }
    auto* user = w.findChild<QLabel*>(QStringLiteral("lblUSER"));
    QList<double> ms;
    qint64 statements = 0;
    for (int i = 0; i < runs; ++i) {
        // Cleared so that this run's greeting can be told from the text left by the previous one.
        user->clear();
        QElapsedTimer t;
        double greeted = -1;
        // Connected per run and disconnected at the end of the run, so handlers do not pile up.
        // The time is taken only when the label has text on the answer.
        const auto c = QObject::connect(&w, &formABSEN::touchAnswered, &w, [&] {
            if (!user->text().isEmpty())
                greeted = t.nsecsElapsed() / 1e6;
        });
        QSignalSpy spy(&w, &formABSEN::touchAnswered);
        const qint64 before = statementCount();
        t.start();
        sim->touch(identity);
        spy.wait(10000);
        QCoreApplication::processEvents(); // the re-arm that follows the greeting
        QCoreApplication::processEvents();
        settled();
        QObject::disconnect(c);
        // Taken after the wait for settling, so the count includes the reader's re-arm.
        statements = statementCount() - before;
        // A run with no greeting ends the measurement for this identity, and no timing line is
        // printed for it.
        if (greeted < 0) {
            out << "  " << label << ": no greeting\n";
            return;
        }
        ms << greeted;
    }
    out << "  touch-to-greeting, " << label << ": " << spread(ms) << ", " << statements
        << " statements per touch (re-arm included)\n";
}

void logins(int runs)
{
    QList<double> ms;
    qint64 statements = 0;
    for (int i = 0; i < runs; ++i) {
        TestEnv env;
        env.openBranch();
        // The stored password is what scrambleTEXT gives for the typed text with this
        // installation's key, so the login below has a matching user row.
        TestEnv::exec(cnAR, "INSERT INTO GENERATE (userid, password, mykey, nmkomputer, status) VALUES (?, ?, ?, ?, ?)",
                      {QStringLiteral("SITI"),
                       scrambleTEXT(QStringLiteral("siti"), Installation::current().scrambleKey),
                       QStringLiteral("ab123CDEFG"), QStringLiteral("14-12-2026 07:55:10"), QStringLiteral("IN")});
        registerWindows();
        // The module is registered as a bare QWidget carrying the expected object name, so the
        // check after login can recognise it.
        mdiUTAMA::registerWindow(QStringLiteral("formCS"), [] {
            auto* w = new QWidget;
            w->setObjectName(QStringLiteral("formCS"));
            return w;
        });
        mdiUTAMA main;
        main.show();
        main.mnuMENU_Click(1);
        QWidget* w = main.window(QStringLiteral("formLOGIN"));
        auto* user = w->findChild<QLineEdit*>(QStringLiteral("txtUSERID"));
        auto* pass = w->findChild<QLineEdit*>(QStringLiteral("txtPASSWORD"));
        user->setFocus();
        const qint64 before = statementCount();
        QElapsedTimer t;
        t.start();
        QTest::keyClicks(user, QStringLiteral("SITI"));
        QTest::keyClick(user, Qt::Key_Return);
        QTest::keyClicks(pass, QStringLiteral("siti"));
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
        const double took = t.nsecsElapsed() / 1e6;
        // The count covers typing, the Return key in the user name and the OK click.
        statements = statementCount() - before;
        QMdiSubWindow* sub = main.area()->activeSubWindow();
        // Success needs formCS as the active subwindow and no message box shown. takeShown also
        // empties the list of shown messages.
        if (!sub || !sub->widget() || sub->widget()->objectName() != QStringLiteral("formCS") ||
            !MsgBox::takeShown().isEmpty()) {
            out << "  login: the module did not open\n";
            return;
        }
        ms << took;
        // Frees the objects scheduled with deleteLater in this run before the next run builds its
        // own windows.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    out << "  login (user name to module): " << spread(ms) << ", " << statements << " statements\n";
}

void browseOpen(int runs)
{
    TestEnv env;
    env.openBranch();
    // The table is refilled with exactly 1,000 codes, K0001 to K1000, in one transaction.
    inTransaction(cnAR, [&] {
        execSQL(cnAR, QStringLiteral("DELETE FROM TBLKOLEKTOR"));
        for (int i = 1; i <= 1000; ++i)
            execSQL(cnAR, QStringLiteral("INSERT INTO TBLKOLEKTOR (kdkolektor, keterangan) VALUES (?, ?)"),
                    {QStringLiteral("K%1").arg(i, 4, 10, QChar(u'0')), QStringLiteral("KOLEKTOR NOMOR %1").arg(i)});
    });
    QList<double> ms;
    qint64 statements = 0;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        double openMs = -1;
        // The driver's callback receives the browse window once it is shown, takes the time there
        // and closes the window so the run can end.
        BrowseDriver d([&](formBROWSE* w) {
            openMs = t.nsecsElapsed() / 1e6;
            w->close();
        });
        const qint64 before = statementCount();
        t.start();
        // A bound "%" lists every code, so the driver should collect all 1,000.
        showBROWSE(12, Dialect::likeBound(QStringLiteral("kdkolektor")), {QStringLiteral("%")});
        statements = statementCount() - before;
        if (d.codes.size() != 1000)
            out << "  browse: listed " << d.codes.size() << " rows\n";
        ms << openMs;
    }
    out << "  browse open on 1,000 codes (query, fill, show): " << spread(ms) << ", " << statements << " statements\n";
}

// Temporary numbers drawn by two workstations at once, each on its own
// connection, in numbers per second of both together.
void temporaryNumbers(int runs)
{
    constexpr int kEach = 200;
    QList<double> rates;
    for (int run = 0; run < runs; ++run) {
        TestEnv env(TestEnv::Empty);
        env.openConnections();
        // ready counts the threads whose connection is open. go holds both threads until then, so
        // the clock starts only once both are connected.
        QSemaphore ready, go;
        QString errors[2];
        QStringList drawn[2];
        std::unique_ptr<QThread> threads[2];
        for (int s = 0; s < 2; ++s) {
            threads[s].reset(QThread::create([&, s] {
                // Each thread gets its own named connection, so the two draw numbers as separate
                // workstations.
                Connection cn(QStringLiteral("bench-workstation-%1").arg(s));
                try {
                    TestEnv::openDatabase(cn, kUserDatabase);
                    ready.release();
                    go.acquire();
                    const QDateTime now = ServerClock::now();
                    for (int i = 0; i < kEach; ++i)
                        drawn[s] << issueTemporaryNumber(cn, QStringLiteral("101"), QStringLiteral("BENCH"), now).nips;
                } catch (const AppError& e) {
                    errors[s] = e.description();
                    // On an error, ready is still released, so the main thread's acquire(2) does
                    // not wait forever.
                    ready.release();
                }
                cn.close();
            }));
            threads[s]->start();
        }
        ready.acquire(2);
        QElapsedTimer t;
        t.start();
        go.release(2);
        for (auto& th : threads)
            th->wait();
        const double seconds = t.nsecsElapsed() / 1e9;
        const QStringList all = drawn[0] + drawn[1];
        // The set collapses duplicates, so any number issued twice, or any missing one, makes the
        // size differ from 400.
        if (!errors[0].isEmpty() || !errors[1].isEmpty() || QSet<QString>(all.begin(), all.end()).size() != 2 * kEach) {
            out << "  temporary numbers: failed (" << errors[0] << errors[1] << ", " << all.size() << " drawn)\n";
            return;
        }
        // For example, 400 numbers in 0.5 s gives 800 numbers per second.
        rates << 2 * kEach / seconds;
    }
    std::sort(rates.begin(), rates.end());
    out << "  temporary numbers, two workstations at once (" << 2 * kEach << " a run): median "
        << QString::number(rates.at(rates.size() / 2), 'f', 0) << " numbers/s ("
        << QString::number(rates.first(), 'f', 0) << " .. " << QString::number(rates.last(), 'f', 0)
        << ", n=" << rates.size() << ")\n";
}

void measure(const QString& engine, int runs)
{
    out << engine << ":\n";
    touches(QStringLiteral("1010001:1"), QStringLiteral("finance, keys in two branches"), runs);
    touches(QStringLiteral("1010003:1"), QStringLiteral("marketing, collector codes"), runs);
    logins(runs);
    browseOpen(runs);
    temporaryNumbers(runs);
    out.flush();
}
} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // At least three runs: "5" stays 5, while "1" or text that is not a number (toInt gives 0)
    // becomes 3.
    const int runs = argc > 1 ? qMax(3, QString::fromLatin1(argv[1]).toInt()) : 15;
    const bool server = !qEnvironmentVariable("TAMVIRA_PG_HOST").isEmpty();
    // Unset so the first measurement uses the default engine. It is set to postgresql only for the
    // second.
    qunsetenv("TAMVIRA_TEST_ENGINE");
    measure(QStringLiteral("embedded (SQLite)"), runs);
    if (!server) {
        out << "PostgreSQL: not measured, no test server named (TAMVIRA_PG_HOST)\n";
        return 0;
    }
    qputenv("TAMVIRA_TEST_ENGINE", "postgresql");
    measure(QStringLiteral("PostgreSQL through ODBC (127.0.0.1)"), runs);
    return 0;
}
