// Measures the attendance recap on the embedded database: the month view
// (queries, table, grid, charts) and the day view, with the statements each
// sends, and the PDF and CSV export of the month. Prints medians and ranges;
// not part of the test run. The second form measures every branch side by
// side (on the engine the tests use: TAMVIRA_TEST_ENGINE=postgresql for the
// PostgreSQL test server).
//   bench_reports [employees=10000] [runs=5]
//   bench_reports branches [branches=50] [employees per branch=200] [runs=5]
#include "data/apperror.h"
#include "data/sql.h"
#include "reports/formrekapabsen.h"
#include "reports/recapbranches.h"
#include "reports/recapbranchview.h"
#include "reports/recapcharts.h"
#include "reports/recapexport.h"
#include "reports/recapqueries.h"
#include "reports/recaptable.h"
#include "shell/globals.h"
#include "support/testdb.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>
#include <algorithm>
#include <ctime>

namespace {
// Wall-clock and processor time of one step: on a shared machine the
// first waits for the processor, the second is what the step itself costs.
class Timer {
public:
    // Restarts both clocks. wallMs and cpuMs measure from the latest start, so each measured step
    // needs its own call.
    void start()
    {
        m_wall.start();
        m_cpu = std::clock();
    }
    // QElapsedTimer reports whole nanoseconds, and dividing by 1e6 keeps fractions of a
    // millisecond.
    double wallMs() const { return m_wall.nsecsElapsed() / 1e6; }
    // std::clock counts the processor time of the whole program, so work on any of its threads
    // during the step counts too.
    double cpuMs() const { return double(std::clock() - m_cpu) * 1000.0 / CLOCKS_PER_SEC; }

private:
    QElapsedTimer m_wall;
    std::clock_t m_cpu = 0;
};

// Holds one wall and one processor sample per run for a single step, so every run adds exactly one
// pair.
struct Stats {
    QList<double> wall, cpu;
    void add(const Timer& t)
    {
        wall << t.wallMs();
        cpu << t.cpuMs();
    }
    // Takes the list by value, so sorting leaves the stored samples in run order. It needs at
    // least one sample. The median is the element at size/2: with 5 runs that is the third, and
    // with 4 runs it is the upper of the middle two.
    static QString spread(QList<double> v)
    {
        std::sort(v.begin(), v.end());
        return QStringLiteral("median %1 ms (min %2, max %3)")
            .arg(v.at(v.size() / 2), 0, 'f', 1)
            .arg(v.first(), 0, 'f', 1)
            .arg(v.last(), 0, 'f', 1);
    }
    // Formats both spreads on one line, wall time before processor time.
    QString text() const { return QStringLiteral("wall ") + spread(wall) + QStringLiteral("; cpu ") + spread(cpu); }
};

// employees of the branch, each with a row on every day of December 2026
// (a few absences, some late, some without a clock-out).
void fill(int employees)
{
    // Empties the tables first, so the row count printed afterwards covers only this fill.
    TestEnv::exec(cnUSER, QStringLiteral("DELETE FROM DATAKARYAWAN"));
    TestEnv::exec(cnUSER, QStringLiteral("DELETE FROM DATAKARYAWAN2"));
    TestEnv::exec(cnUSER, QStringLiteral("DELETE FROM ABSENKARYAWAN"));
    // Puts every insert into one transaction, giving one commit rather than one per row.
    inTransaction(cnUSER, [&] {
        QSqlQuery e(cnUSER.db());
        e.prepare(QStringLiteral(
            "INSERT INTO DATAKARYAWAN (cabang, nip, namakaryawan, dept, aktif) VALUES ('101', ?, ?, 'MKT', '0')"));
        QSqlQuery a(cnUSER.db());
        a.prepare(
            QStringLiteral("INSERT INTO ABSENKARYAWAN (CABANG, NIP, NAMAKARYAWAN, TANGGAL, JAM, JAM_OUT, KETERANGAN, "
                           "TELAT, ABSENDI) VALUES ('101', ?, ?, ?, ?, ?, ?, ?, '101')"));
        for (int i = 0; i < employees; ++i) {
            // Builds the NIP from a leading 1 and the index padded to eight digits, so i = 42
            // gives "100000042". Each NIP is unique and has the same length.
            const QString nip = QStringLiteral("1%1").arg(i, 8, 10, QChar(u'0'));
            const QString name = QStringLiteral("KARYAWAN NOMOR %1 BAGIAN %2").arg(i).arg(i % 17);
            e.addBindValue(nip);
            e.addBindValue(name);
            e.exec();
            for (int d = 1; d <= 31; ++d) {
                // Gives a repeatable roll from 0 to 99 for each employee and day. The arithmetic
                // is unsigned, so the product wraps instead of overflowing. For i = 0 and d = 1
                // the roll is 2654435761 % 100 = 61: the employee is present, not late, and 61 %
                // 13 = 9, so the row has a clock-out.
                const int roll = (i * 31 + d) * 2654435761u % 100;
                // A roll of 0 to 4 leaves that day with no row at all, which stands for an
                // absence.
                if (roll < 5)
                    continue;
                // A roll of 85 to 99 is late, with clock-in 08:(roll-70). Roll 90 gives "08:20:00"
                // and TELAT "00:20".
                const bool late = roll >= 85;
                // A roll that is a multiple of 13 has no clock-out: its JAM_OUT is NULL and its
                // KETERANGAN is "IN".
                const bool out = roll % 13 != 0;
                a.addBindValue(nip);
                a.addBindValue(name);
                a.addBindValue(QDate(2026, 12, d).toString(Qt::ISODate));
                a.addBindValue(late ? QStringLiteral("08:%1:00").arg(roll - 70) : QStringLiteral("07:45:00"));
                a.addBindValue(out ? QVariant(QStringLiteral("17:00:00")) : QVariant());
                a.addBindValue(out ? QStringLiteral("IN/OUT") : QStringLiteral("IN"));
                a.addBindValue(late ? QStringLiteral("00:%1").arg(roll - 70) : QStringLiteral(""));
                a.exec();
            }
        }
    });
}
// Branches 5001 on, each with its employees and their December 2026: a row
// on most days, some late, some without a clock-out, a few read at the
// first branch. Filled by the database from a small table of days, so that
// a million rows take seconds on a server too.
void fillBranches(int branches, int perBranch)
{
    // TBLCABANG is emptied too, so only the generated branches exist. That lets the month check
    // compare the table's rows with the branch count.
    for (const char* t : {"DELETE FROM DATAKARYAWAN", "DELETE FROM DATAKARYAWAN2", "DELETE FROM ABSENKARYAWAN",
                          "DELETE FROM TBLCABANG"})
        TestEnv::exec(cnUSER, QString::fromLatin1(t));
    // A table of the 31 days, D for the date and N for the day number. The attendance insert
    // cross-joins it with each branch's employees. It derives R from the NIP's last three digits
    // and N, skips R below 5, marks R of 85 or more late, and leaves multiples of 13 without a
    // clock-out. It sets ABSENDI to 5001 for R = 6.
    execSQL(cnUSER, QStringLiteral("CREATE TABLE BENCHHARI (D date, N int)"));
    inTransaction(cnUSER, [&] {
        for (int d = 1; d <= 31; ++d)
            execSQL(cnUSER, QStringLiteral("INSERT INTO BENCHHARI (D, N) VALUES (?, ?)"),
                    {QDate(2026, 12, d).toString(Qt::ISODate), d});
        QSqlQuery c(cnUSER.db());
        c.prepare(QStringLiteral("INSERT INTO TBLCABANG (kodecab, keterangan, interval) VALUES (?, ?, 0)"));
        // A branch's employees in one statement: a row a round trip takes minutes on a server.
        QStringList values;
        for (int i = 0; i < perBranch; ++i)
            values << QStringLiteral("(?, ?, ?, 'MKT', '0')");
        const QString employees =
            QStringLiteral("INSERT INTO DATAKARYAWAN (cabang, nip, namakaryawan, dept, aktif) VALUES ") +
            values.join(u',');
        for (int b = 0; b < branches; ++b) {
            const QString code = QString::number(5001 + b);
            c.addBindValue(code);
            c.addBindValue(QStringLiteral("CABANG NOMOR %1").arg(b + 1));
            c.exec();
            QVariantList binds;
            for (int i = 0; i < perBranch; ++i)
                binds << code << QString::number(100000000 + b * perBranch + i)
                      << QStringLiteral("KARYAWAN %1 CABANG %2").arg(i).arg(b + 1);
            execSQL(cnUSER, employees, binds);
        }
    });
    // A branch a statement: each stays well inside the server's statement timeout.
    for (int b = 0; b < branches; ++b)
        execSQL(
            cnUSER,
            QStringLiteral(
                "INSERT INTO ABSENKARYAWAN (CABANG, NIP, NAMAKARYAWAN, TANGGAL, JAM, JAM_OUT, KETERANGAN, TELAT, "
                "ABSENDI) SELECT cabang, nip, namakaryawan, D, CASE WHEN R >= 85 THEN '08:25:00' ELSE '07:45:00' END, "
                "CASE WHEN R % 13 = 0 THEN NULL ELSE '17:00:00' END, "
                "CASE WHEN R % 13 = 0 THEN 'IN' ELSE 'IN/OUT' END, CASE WHEN R >= 85 THEN '00:25' ELSE '' END, "
                "CASE WHEN R = 6 THEN '5001' ELSE cabang END FROM (SELECT K.cabang, K.nip, K.namakaryawan, H.D, "
                "((CAST(K.nip AS INTEGER) % 1000) * 31 + H.N) * 37 % 100 AS R FROM DATAKARYAWAN K "
                "CROSS JOIN BENCHHARI H WHERE K.cabang = ?) X WHERE R >= 5"),
            {QString::number(5001 + b)});
    // Dropped only after every branch's insert has read it.
    execSQL(cnUSER, QStringLiteral("DROP TABLE BENCHHARI"));
}

// Returns 1 when no run got through the month step, and 0 otherwise.
int benchBranches(int branches, int perBranch, int runs)
{
    QTextStream out(stdout);
    // The environment gets 31 December 2026 at 18:00, the last day of the filled month.
    TestEnv env(TestEnv::Demo, QDateTime(QDate(2026, 12, 31), QTime(18, 0)));
    env.openBranch();
    Timer t;
    t.start();
    fillBranches(branches, perBranch);
    const QString engine =
        cnUSER.engine() == Engine::PostgreSql ? QStringLiteral("PostgreSQL") : QStringLiteral("embedded");
    out << engine << ": branches " << branches << " x employees " << perBranch << " = " << branches * perBranch
        << ", rows " << TestEnv::scalar(cnUSER, QStringLiteral("SELECT COUNT(*) FROM ABSENKARYAWAN")).toInt()
        << " (filled in " << qRound(t.wallMs()) << " ms), runs " << runs << "\n";
    out.flush();
    const QDate day(2026, 12, 31);
    Stats month, dayStats, view;
    qint64 monthStatements = 0, dayStatements = 0, viewStatements = 0;
    // Each run is guarded on its own. A failure prints and moves on to the next run, but steps
    // finished earlier in that run keep their samples. The statement counts keep the last value
    // measured.
    for (int run = 0; run < runs; ++run)
        try {
            qint64 before = statementCount();
            t.start();
            // The true argument and the output label mark this as the month of every branch, read
            // up to the same day.
            const Recap::BranchRecap r = Recap::readBranches(day, true, day);
            const Recap::Table table = Recap::branchTable(r);
            month.add(t);
            monthStatements = statementCount() - before;
            // The table should have one row per generated branch.
            if (table.rows.size() != branches)
                out << "month shows " << table.rows.size() << " branches!\n";

            before = statementCount();
            t.start();
            // Reads the day before, 30 December, with false in place of the month flag. The result
            // is only used for timing.
            Recap::branchTable(Recap::readBranches(day.addDays(-1), false, day));
            dayStats.add(t);
            dayStatements = statementCount() - before;

            // The window's page: read, sort, grid and chart.
            RecapBranchesPage page;
            // The page is shown before the clock starts, so creating the widget is not part of the
            // measurement.
            page.show();
            before = statementCount();
            t.start();
            page.showBranches(day, true);
            // Lets the page's queued updates and painting run inside the timed span.
            QCoreApplication::processEvents();
            view.add(t);
            viewStatements = statementCount() - before;
        } catch (const AppError& e) {
            out << "run " << run + 1 << " failed after " << qRound(t.wallMs()) << " ms: " << e.description() << "\n";
            out.flush();
        }
    // Empty only when every run threw before its month sample was added.
    if (month.wall.isEmpty())
        return 1;
    out << "month of every branch (query + table): " << month.text() << ", statements " << monthStatements << "\n";
    out << "day of every branch (query + table): " << dayStats.text() << ", statements " << dayStatements << "\n";
    out << "month on the page (server date, query, grid, chart): " << view.text() << ", statements " << viewStatements
        << "\n";
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    // Set before QApplication is built, so the widgets run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Arguments go through toInt, which gives 0 for anything that is not a number.
    if (argc > 1 && QByteArray(argv[1]) == "branches")
        return benchBranches(argc > 2 ? QString::fromLatin1(argv[2]).toInt() : 50,
                             argc > 3 ? QString::fromLatin1(argv[3]).toInt() : 200,
                             argc > 4 ? QString::fromLatin1(argv[4]).toInt() : 5);
    // The first form's arguments are the employee count and then the run count.
    const int employees = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 10000;
    const int runs = argc > 2 ? QString::fromLatin1(argv[2]).toInt() : 5;
    QTextStream out(stdout);

    TestEnv env(TestEnv::Demo, QDateTime(QDate(2026, 12, 31), QTime(18, 0)));
    env.openBranch();
    Timer t;
    t.start();
    fill(employees);
    out << "employees " << employees << ", rows "
        << TestEnv::scalar(cnUSER, QStringLiteral("SELECT COUNT(*) FROM ABSENKARYAWAN")).toInt() << " (filled in "
        << qRound(t.wallMs()) << " ms), runs " << runs << "\n";
    out.flush();

    const QDate day(2026, 12, 31);
    Stats query, monthView, dayView, pdf, csv;
    qint64 monthStatements = 0, dayStatements = 0, tabStatements = 0, pdfBytes = 0, csvBytes = 0;
    int pdfPages = 0;
    QTemporaryDir dir;
    for (int run = 0; run < runs; ++run) {
        // Queries and the table alone.
        qint64 before = statementCount();
        t.start();
        const Recap::MonthRecap month = Recap::readMonth(day, day);
        const Recap::Table table = Recap::monthTable(month);
        // The chart data is computed inside the query timing. The PDF export below reuses it.
        const Recap::ChartData chart = Recap::chartData(month);
        query.add(t);
        monthStatements = statementCount() - before;

        // The window: opening shows the day; the month tab reads, fills the grid and draws the charts.
        before = statementCount();
        t.start();
        // A new window each run, deleted after the month check, so opening costs are measured
        // every time rather than once.
        auto* w = new formREKAPABSEN;
        w->show();
        QCoreApplication::processEvents();
        dayView.add(t);
        dayStatements = statementCount() - before;
        before = statementCount();
        t.start();
        // Switching to the month tab is what triggers the month read, the grid fill and the
        // charts.
        w->findChild<QTabWidget*>(QStringLiteral("tabREKAP"))->setCurrentIndex(formREKAPABSEN::MonthView);
        QCoreApplication::processEvents();
        monthView.add(t);
        tabStatements = statementCount() - before;
        // The month grid should have one row per employee, absences included.
        if (w->monthTable().rows.size() != employees)
            out << "month view shows " << w->monthTable().rows.size() << " rows!\n";
        delete w;

        // Each run overwrites the same files. QTemporaryDir removes the folder when main returns.
        const QString pdfFile = dir.filePath(QStringLiteral("bulan.pdf"));
        t.start();
        // The table is written with a callback that paints the charts into the area it is given.
        // The return value is the page count.
        pdfPages = Recap::writePdf(table, pdfFile,
                                   [&chart](QPainter& p, const QRectF& area) { RecapCharts::paint(p, area, chart); });
        pdf.add(t);
        pdfBytes = QFileInfo(pdfFile).size();
        const QString csvFile = dir.filePath(QStringLiteral("bulan.csv"));
        t.start();
        Recap::writeCsv(table, csvFile);
        csv.add(t);
        csvBytes = QFileInfo(csvFile).size();
        out << "run " << run + 1 << " done\n";
        out.flush();
    }
    out << "month queries + table + chart data: " << query.text() << ", statements " << monthStatements << "\n";
    out << "day view open (window, server date, day queries): " << dayView.text() << ", statements " << dayStatements
        << "\n";
    out << "month view open (tab: queries, grid, charts): " << monthView.text() << ", statements " << tabStatements
        << "\n";
    // Sizes are whole KiB, truncated by integer division.
    out << "PDF export of the month: " << pdf.text() << ", " << pdfPages << " pages, " << pdfBytes / 1024 << " KiB\n";
    out << "CSV export of the month: " << csv.text() << ", " << csvBytes / 1024 << " KiB\n";
    return 0;
}
