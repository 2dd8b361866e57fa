// Measures the browse window over a large code table on the embedded
// database: time to open it (query, fill, show) and time per keystroke in
// its search boxes. Prints medians; not part of the test run.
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
#include <QTableWidget>
#include <QTextStream>
#include <QtTest>
#include <algorithm>

namespace {
double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

// Types text one key at a time and times each key (the find runs inside it).
QList<double> typeTimed(QLineEdit* box, const QString& text)
{
    QList<double> ms;
    for (const QChar c : text) {
        QElapsedTimer t;
        t.start();
        QTest::keyClick(box, c.toLatin1());
        ms << t.nsecsElapsed() / 1e6;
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

    QList<double> open, codeKeys, missKeys, descKeys, sorts;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer t;
        double openMs = 0;
        BrowseDriver d([&](formBROWSE* w) {
            openMs = t.nsecsElapsed() / 1e6;  // the window is up and its loop runs
            auto* code = w->findChild<QLineEdit*>(QStringLiteral("txt_TARGET1"));
            auto* desc = w->findChild<QLineEdit*>(QStringLiteral("txt_TARGET2"));
            codeKeys << typeTimed(code, lastCode);           // the last row: the longest walk
            code->clear();
            missKeys << typeTimed(code, QStringLiteral("Z"));  // no match: every row looked at
            descKeys << typeTimed(desc, QStringLiteral("*WILAYAH 36"));
            QHeaderView* h = w->findChild<QTableWidget*>(QStringLiteral("FLEXI"))->horizontalHeader();
            for (int c : {0, 0, 1}) {
                QElapsedTimer st;
                st.start();
                QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                                  QPoint(h->sectionViewportPosition(c) + 5, h->height() / 2));
                sorts << st.nsecsElapsed() / 1e6;
            }
            w->close();
        });
        t.start();
        showBROWSE(12, all, {QStringLiteral("%")});
        open << openMs;
        if (run == 0) out << "listed " << d.codes.size() << " rows, opened " << d.opened << "\n";
    }
    out << "rows " << rows << ", runs " << runs << "\n";
    out << "open (query + fill + show), median ms: " << median(open) << "  min " << *std::min_element(open.begin(), open.end())
        << "  max " << *std::max_element(open.begin(), open.end()) << "\n";
    out << "keystroke in code search (to the last row), median ms: " << median(codeKeys)
        << "  max " << *std::max_element(codeKeys.begin(), codeKeys.end()) << "\n";
    out << "keystroke in code search (no match), median ms: " << median(missKeys) << "\n";
    out << "keystroke in description search (*...), median ms: " << median(descKeys)
        << "  max " << *std::max_element(descKeys.begin(), descKeys.end()) << "\n";
    out << "header click (sort and re-shade), median ms: " << median(sorts)
        << "  max " << *std::max_element(sorts.begin(), sorts.end()) << "\n";
    return 0;
}
