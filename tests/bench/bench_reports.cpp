// Measures the attendance recap on the embedded database: the month view
// (queries, table, grid, charts) and the day view, with the statements each
// sends, and the PDF and CSV export of the month. Prints medians and ranges;
// not part of the test run.
//   bench_reports [employees=10000] [runs=5]
#include "data/sql.h"
#include "reports/formrekapabsen.h"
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
    void start()
    {
        m_wall.start();
        m_cpu = std::clock();
    }
    double wallMs() const { return m_wall.nsecsElapsed() / 1e6; }
    double cpuMs() const { return double(std::clock() - m_cpu) * 1000.0 / CLOCKS_PER_SEC; }

private:
    QElapsedTimer m_wall;
    std::clock_t m_cpu = 0;
};

struct Stats {
    QList<double> wall, cpu;
    void add(const Timer& t)
    {
        wall << t.wallMs();
        cpu << t.cpuMs();
    }
    static QString spread(QList<double> v)
    {
        std::sort(v.begin(), v.end());
        return QStringLiteral("median %1 ms (min %2, max %3)")
            .arg(v.at(v.size() / 2), 0, 'f', 1)
            .arg(v.first(), 0, 'f', 1)
            .arg(v.last(), 0, 'f', 1);
    }
    QString text() const { return QStringLiteral("wall ") + spread(wall) + QStringLiteral("; cpu ") + spread(cpu); }
};

// employees of the branch, each with a row on every day of December 2026
// (a few absences, some late, some without a clock-out).
void fill(int employees)
{
    TestEnv::exec(cnUSER, QStringLiteral("DELETE FROM DATAKARYAWAN"));
    TestEnv::exec(cnUSER, QStringLiteral("DELETE FROM DATAKARYAWAN2"));
    TestEnv::exec(cnUSER, QStringLiteral("DELETE FROM ABSENKARYAWAN"));
    inTransaction(cnUSER, [&] {
        QSqlQuery e(cnUSER.db());
        e.prepare(QStringLiteral(
            "INSERT INTO DATAKARYAWAN (cabang, nip, namakaryawan, dept, aktif) VALUES ('101', ?, ?, 'MKT', '0')"));
        QSqlQuery a(cnUSER.db());
        a.prepare(
            QStringLiteral("INSERT INTO ABSENKARYAWAN (CABANG, NIP, NAMAKARYAWAN, TANGGAL, JAM, JAM_OUT, KETERANGAN, "
                           "TELAT, ABSENDI) VALUES ('101', ?, ?, ?, ?, ?, ?, ?, '101')"));
        for (int i = 0; i < employees; ++i) {
            const QString nip = QStringLiteral("1%1").arg(i, 8, 10, QChar(u'0'));
            const QString name = QStringLiteral("KARYAWAN NOMOR %1 BAGIAN %2").arg(i).arg(i % 17);
            e.addBindValue(nip);
            e.addBindValue(name);
            e.exec();
            for (int d = 1; d <= 31; ++d) {
                const int roll = (i * 31 + d) * 2654435761u % 100;
                if (roll < 5)
                    continue;
                const bool late = roll >= 85;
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
} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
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
        const Recap::ChartData chart = Recap::chartData(month);
        query.add(t);
        monthStatements = statementCount() - before;

        // The window: opening shows the day; the month tab reads, fills the grid and draws the charts.
        before = statementCount();
        t.start();
        auto* w = new formREKAPABSEN;
        w->show();
        QCoreApplication::processEvents();
        dayView.add(t);
        dayStatements = statementCount() - before;
        before = statementCount();
        t.start();
        w->findChild<QTabWidget*>(QStringLiteral("tabREKAP"))->setCurrentIndex(formREKAPABSEN::MonthView);
        QCoreApplication::processEvents();
        monthView.add(t);
        tabStatements = statementCount() - before;
        if (w->monthTable().rows.size() != employees)
            out << "month view shows " << w->monthTable().rows.size() << " rows!\n";
        delete w;

        const QString pdfFile = dir.filePath(QStringLiteral("bulan.pdf"));
        t.start();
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
    out << "PDF export of the month: " << pdf.text() << ", " << pdfPages << " pages, " << pdfBytes / 1024 << " KiB\n";
    out << "CSV export of the month: " << csv.text() << ", " << csvBytes / 1024 << " KiB\n";
    return 0;
}
