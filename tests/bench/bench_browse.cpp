// Measures the browse window over a large code table on the embedded
// database: time to open it (query, fill, show), per keystroke in its search
// boxes and per header click, each with the redraw it causes. Prints medians
// and ranges; not part of the test run. Arguments: rows, runs.
#include "data/browsedriver.h"
#include "data/dialect.h"
#include "data/mdlbrowse.h"
#include "data/sql.h"
#include "shell/globals.h"
#include "support/testdb.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QTextStream>
#include <QtTest>
#include <algorithm>
#include <ctime>

namespace {
// Processor time used by the process so far: on a shared machine the wall
// clock also counts other people's work.
double cpuMs()
{
    return double(std::clock()) * 1000.0 / CLOCKS_PER_SEC;
}

// "median m (min a, max b)" of a list of milliseconds.
QString stats(QList<double> v)
{
    if (v.isEmpty())
        return QStringLiteral("none");
    std::sort(v.begin(), v.end());
    return QStringLiteral("median %1 (min %2, max %3, n %4)")
        .arg(v.at(v.size() / 2), 0, 'f', 2)
        .arg(v.first(), 0, 'f', 2)
        .arg(v.last(), 0, 'f', 2)
        .arg(v.size());
}

// Milliseconds of one user action and the redraw it posts.
template <typename Action>
double timed(Action action)
{
    QElapsedTimer t;
    t.start();
    action();
    QCoreApplication::processEvents();
    return t.nsecsElapsed() / 1e6;
}

// Types text one key at a time and times each key (the find runs inside it).
QList<double> typeTimed(QLineEdit* box, const QString& text)
{
    QList<double> ms;
    for (const QChar c : text)
        ms << timed([&] { QTest::keyClick(box, c.toLatin1()); });
    return ms;
}
// Times one key several times over, taking it back after each.
QList<double> missTimed(QLineEdit* box, const QString& key)
{
    QList<double> ms;
    for (int i = 0; i < 5; ++i) {
        ms << typeTimed(box, key);
        QTest::keyClick(box, Qt::Key_Backspace);
    }
    return ms;
}
} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 5000;
    const int runs = argc > 2 ? QString::fromLatin1(argv[2]).toInt() : 7;
    QTextStream out(stdout);

    TestEnv env;
    env.openBranch();
    inTransaction(cnAR, [&] {
        execSQL(cnAR, QStringLiteral("DELETE FROM TBLKOLEKTOR"));
        for (int i = 1; i <= rows; ++i)
            execSQL(cnAR, QStringLiteral("INSERT INTO TBLKOLEKTOR (kdkolektor, keterangan) VALUES (?, ?)"),
                    {QStringLiteral("K%1").arg(i, 4, 10, QChar(u'0')),
                     QStringLiteral("KOLEKTOR NOMOR %1 WILAYAH %2").arg(i).arg(i % 37)});
    });
    const QString all = Dialect::likeBound(QStringLiteral("kdkolektor"));
    const QString lastCode = QStringLiteral("K%1").arg(rows, 4, 10, QChar(u'0'));

    QList<double> open, openCpu, codeKeys, missKeys, descKeys, descMissKeys, sorts;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer t;
        double openMs = 0, cpuAtStart = 0;
        BrowseDriver d([&](formBROWSE* w) {
            QCoreApplication::processEvents(); // its first paint, if still pending
            openMs = t.nsecsElapsed() / 1e6;   // the window is up and its loop runs
            openCpu << cpuMs() - cpuAtStart;
            auto* code = w->findChild<QLineEdit*>(QStringLiteral("txt_TARGET1"));
            auto* desc = w->findChild<QLineEdit*>(QStringLiteral("txt_TARGET2"));
            codeKeys << typeTimed(code, lastCode); // the last row: the longest walk
            code->clear();
            // A key that matches no row: every row is looked at.
            missKeys << missTimed(code, QStringLiteral("Z"));
            descKeys << typeTimed(desc, QStringLiteral("*WILAYAH 36"));
            desc->clear();
            QTest::keyClicks(desc, QStringLiteral("*WILAYAH 9"));
            descMissKeys << missTimed(desc, QStringLiteral("9"));
            QHeaderView* h = w->findChild<QTableView*>(QStringLiteral("FLEXI"))->horizontalHeader();
            for (int c : {0, 0, 1})
                sorts << timed([&] {
                    QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                                      QPoint(h->sectionViewportPosition(c) + 5, h->height() / 2));
                });
            w->close();
        });
        cpuAtStart = cpuMs();
        t.start();
        showBROWSE(12, all, {QStringLiteral("%")});
        open << openMs;
        if (run == 0)
            out << "listed " << d.codes.size() << " rows, opened " << d.opened << "\n";
    }
    out << "rows " << rows << ", runs " << runs << "\n";
    out << "open (query + fill + show):            " << stats(open) << "\n";
    out << "open, processor time of the process:   " << stats(openCpu) << "\n";
    out << "key in code search (to the last row):  " << stats(codeKeys) << "\n";
    out << "key in code search, no match:          " << stats(missKeys) << "\n";
    out << "key in description search (*...):     " << stats(descKeys) << "\n";
    out << "key in description search, no match:   " << stats(descMissKeys) << "\n";
    out << "header click (sort):                   " << stats(sorts) << "\n";
    return 0;
}
