/*
 * Tests the recap exports. writeCsv and writePdf write a Table to a file, and csvField prepares a
 * single CSV cell. CSV output is read back with parseCsv, and PDF output is read through PdfText's
 * page text and word positions. The failure tests make the write fail: a missing folder, a file
 * standing as the parent, a file size limit, or the setups OlderFile places over an older export.
 * Each then checks the AppError text and that the folder's entries are unchanged. sample builds a
 * monthly Table with as many rows as asked.
 */
#include "data/apperror.h"
#include "pdftext.h"
#include "reports/recapexport.h"
#include "reports/recaptable.h"
#include "support/olderfile.h"
#include "support/smalldisk.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>
#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/resource.h>
#endif

using namespace Recap;

namespace {
// Reads CSV as a spreadsheet does (RFC 4180): quoted fields may hold commas,
// doubled quotes and line breaks.
QList<QStringList> parseCsv(const QString& text)
{
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    // A small state machine: quoted says whether the scan is inside double quotes.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            // Inside quotes a doubled quote stands for one quote, and the second is skipped.
            if (c == u'"' && i + 1 < text.size() && text.at(i + 1) == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                // A closing quote only ends the quoting; the field goes on until a comma or a line
                // end.
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            row << field;
            field.clear();
        } else if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') {
            row << field;
            rows << row;
            row.clear();
            field.clear();
            ++i;
        } else {
            field += c;
        }
    }
    // Keeps a last record that has no final CR LF; text ending in CR LF adds no empty record.
    if (!field.isEmpty() || !row.isEmpty())
        rows << (row << field);
    return rows;
}

// Nips are "10" followed by the zero-padded number, so i = 7 gives "1000007". Every fifth row is
// marked.
Table sample(int employees)
{
    Table t;
    t.title = QStringLiteral("REKAP ABSEN BULANAN");
    t.branch = QStringLiteral("101 - CABANG JAKARTA TIMUR");
    t.period = QStringLiteral("Desember 2026");
    t.summary << QStringLiteral("HARI KERJA : 7    KARYAWAN : %1").arg(employees);
    t.columns = {"NIP", "NAMA", "HADIR", "HARI TELAT", "TOTAL TELAT", "TANPA JAM PULANG", "TIDAK HADIR", "KETERANGAN"};
    t.widths = {11, 30, 7, 8, 9, 10, 9, 12};
    for (int i = 1; i <= employees; ++i) {
        t.rows << QStringList{QStringLiteral("10%1").arg(i, 5, 10, QChar(u'0')),
                              QStringLiteral("KARYAWAN NOMOR %1").arg(i),
                              "7",
                              "1",
                              "0:15",
                              "0",
                              "0",
                              ""};
        t.marked << (i % 5 == 0);
    }
    return t;
}

QStringList entries(const QString& dir)
{
    // Hidden entries are listed too, so a leftover temporary file cannot go unseen.
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}
} // namespace

class tst_recapexport : public QObject {
    Q_OBJECT
private slots:
    void csvRoundTrip()
    {
        QTemporaryDir dir;
        Table t;
        t.columns = {"NIP", "NAMA", "KETERANGAN"};
        // The cells cover a comma, embedded and whole-cell quotes, LF and CR LF, text outside
        // Latin-1, an empty cell and outer spaces.
        const QList<QStringList> rows = {
            {"1010001", "RAHAYU, SITI", "IN/OUT"},
            {"1010002", "ANDI \"BOY\" SAPUTRA", "\"IN\""},
            {"1010003", "BARIS\nKEDUA", "CR\r\nLF"},
            {"1010004", "王小明", "Şükrü Ñoño Ψ"},
            {"1010005", "", " spasi "},
        };
        t.rows = rows;
        const QString file = dir.filePath("rekap.csv");
        writeCsv(t, file);
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // The file starts with the UTF-8 byte order mark and ends records with CR LF. A field is
        // quoted only when it needs to be: "RAHAYU, SITI" is quoted, IN/OUT is not.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"
                                 "NIP,NAMA,KETERANGAN\r\n1010001,\"RAHAYU, SITI\",IN/OUT\r\n"));
        // Drops the three bytes of the byte order mark before parsing.
        QList<QStringList> back = parseCsv(QString::fromUtf8(bytes.mid(3)));
        QCOMPARE(back.takeFirst(), t.columns);
        QCOMPARE(back, rows);
        // Only the export remains in the folder.
        QCOMPARE(entries(dir.path()), QStringList{"rekap.csv"});
    }

    void failedExportLeavesNothing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("pdf");
        QTest::addColumn<QString>("reason");
        const QString folder = "folder tidak ada atau tidak boleh ditulis", full = "gagal menulis, disk mungkin penuh";
        // Three ways to fail, each for CSV and PDF, give six rows. The missing folder and the file
        // in place of a folder share one reason.
        for (const auto& [how, reason] : {std::pair{"folder missing", folder}, std::pair{"parent is a file", folder},
                                          std::pair{"disk full", full}}) {
            QTest::newRow(qPrintable(QStringLiteral("%1, CSV").arg(how)))
                << QString::fromLatin1(how) << false << reason;
            QTest::newRow(qPrintable(QStringLiteral("%1, PDF").arg(how))) << QString::fromLatin1(how) << true << reason;
        }
    }
    void failedExportLeavesNothing()
    {
        QFETCH(QString, how);
        QFETCH(bool, pdf);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        QString target = dir.filePath(pdf ? "rekap.pdf" : "rekap.csv");
        if (how == "folder missing")
            target = dir.filePath(pdf ? "TIDAKADA/rekap.pdf" : "TIDAKADA/rekap.csv");
        if (how == "parent is a file") {
            // An empty file named BERKAS makes BERKAS/rekap.* a path whose parent is not a folder.
            QFile block(dir.filePath("BERKAS"));
            QVERIFY(block.open(QIODevice::WriteOnly));
            block.close();
            target = dir.filePath(pdf ? "BERKAS/rekap.pdf" : "BERKAS/rekap.csv");
        }
        const QStringList before = entries(dir.path());
        // 3000 rows give far more than the 20000-byte limit below, so the writes fail part way.
        const Table t = sample(3000);
        QString message;
        {
#ifdef Q_OS_LINUX
            // A file size limit fails the writes part way, as a full disk does.
            rlimit old{};
            getrlimit(RLIMIT_FSIZE, &old);
            // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of ending
            // the test process.
            const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
            if (how == "disk full") {
                rlimit small = old;
                small.rlim_cur = 20000;
                setrlimit(RLIMIT_FSIZE, &small);
            }
#else
            if (how == "disk full")
                QSKIP("needs a file size limit");
#endif
            try {
                if (pdf)
                    writePdf(t, target);
                else
                    writeCsv(t, target);
            } catch (const AppError& e) {
                message = e.description();
            }
#ifdef Q_OS_LINUX
            // The old limit and handler are restored right after the write, before any check.
            setrlimit(RLIMIT_FSIZE, &old);
            std::signal(SIGXFSZ, oldHandler);
#endif
        }
        // Only the start is compared: "File <native path> gagal disimpan: <reason>" may be
        // followed by more detail.
        QVERIFY2(message.startsWith(
                     QStringLiteral("File %1 gagal disimpan: %2").arg(QDir::toNativeSeparators(target), reason)),
                 qPrintable(message));
        // Neither the target nor any temporary file may stay behind.
        QVERIFY(!QFile::exists(target));
        QCOMPARE(entries(dir.path()), before);
    }

    // Over an older export: a full disk (the usual branch recap is far
    // under a write buffer), a folder or a link at the name. The reason
    // comes first, and the older file stays whole.
    void failedExportKeepsTheOlderFile_data()
    {
        QTest::addColumn<QString>("standing");
        QTest::addColumn<bool>("pdf");
        QTest::addColumn<QString>("reason");
        for (const bool pdf : {false, true}) {
            const char* kind = pdf ? "PDF" : "CSV";
            // The full-disk reason ends in "(", so the message must go on with a detail in
            // parentheses.
            QTest::addRow("full disk, %s", kind) << "full" << pdf << "gagal menulis, disk mungkin penuh (";
            QTest::addRow("folder at the name, %s", kind) << "folder" << pdf << "yang dituju adalah folder, bukan file";
            QTest::addRow("link at the name, %s", kind) << "link" << pdf << "yang dituju adalah link ke tempat lain";
        }
    }
    void failedExportKeepsTheOlderFile()
    {
        QFETCH(QString, standing);
        QFETCH(bool, pdf);
        QFETCH(QString, reason);
        OlderFile at(standing, pdf ? "rekap.pdf" : "rekap.csv", "lain.txt", 2000);
        // The full-disk case needs a small disk that OlderFile may not have mounted; the test is
        // skipped with its reason.
        if (standing == "full" && !at.diskMounted())
            QSKIP(qPrintable(at.skipReason()));
        const QString dir = at.dir();
        const QString target = at.target();
        QVERIFY(at.place());
        const QStringList before = entries(dir);
        QString message;
        try {
            if (pdf)
                writePdf(sample(3), target);
            else
                writeCsv(sample(40), target);
        } catch (const AppError& e) {
            message = e.description();
        }
        QVERIFY2(message.startsWith(
                     QStringLiteral("File %1 gagal disimpan: %2").arg(QDir::toNativeSeparators(target), reason)),
                 qPrintable(message));
        // No temporary file may remain next to the older export.
        QCOMPARE(entries(dir), before);
        // With a folder at the name there is no older file content to compare.
        if (standing != "folder")
            QCOMPARE(at.now(), at.older);
    }

    // Cells a spreadsheet would run as formulas reach it as text.
    void csvGuardsFormulas_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("field");
        // A cell starting with =, +, -, @, a tab or a CR gets a leading apostrophe. If the cell
        // also holds a quote, comma or CR, it is then quoted, with inner quotes doubled.
        QTest::newRow("equals") << "=HYPERLINK(\"http://x\")"
                                << "\"'=HYPERLINK(\"\"http://x\"\")\"";
        QTest::newRow("plus") << "+62 812"
                              << "'+62 812";
        QTest::newRow("minus") << "-2+3"
                               << "'-2+3";
        QTest::newRow("at") << "@SUM(A1)"
                            << "'@SUM(A1)";
        QTest::newRow("tab first") << "\t=1+1"
                                   << "'\t=1+1";
        QTest::newRow("carriage return first") << "\r=1+1"
                                               << "\"'\r=1+1\"";
        // Signs inside a cell, and cells starting with a digit such as "0:15", are left as they
        // are.
        QTest::newRow("inside only") << "A=B-C"
                                     << "A=B-C";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("time") << "0:15"
                              << "0:15";
        // The apostrophe comes first, then the comma makes the field quoted.
        QTest::newRow("comma") << "-1,5"
                               << "\"'-1,5\"";
    }
    void csvGuardsFormulas()
    {
        QFETCH(QString, cell);
        QFETCH(QString, field);
        QCOMPARE(csvField(cell), field);
    }

    void pdfPages()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("rekap.pdf");
        // 150 rows need at least four pages.
        const Table t = sample(150);
        // The drawing callback gets an area on the last page only, as the GRAFIK UJI checks show.
        writePdf(t, file, [](QPainter& p, const QRectF& area) { p.drawText(area, Qt::AlignCenter, "GRAFIK UJI"); });
        const int pages = PdfText::pages(file);
        QVERIFY2(pages >= 4, qPrintable(QString::number(pages)));
        QString all;
        for (int n = 1; n <= pages; ++n) {
            const QString text = PdfText::page(file, n);
            // The title, branch and period head every page.
            for (const char* line :
                 {"REKAP ABSEN BULANAN", "CABANG : 101 - CABANG JAKARTA TIMUR", "PERIODE : Desember 2026"})
                QVERIFY2(text.contains(QLatin1String(line)),
                         qPrintable(QStringLiteral("page %1: %2").arg(n).arg(line)));
            QVERIFY2(text.contains(QStringLiteral("Halaman %1 dari %2").arg(n).arg(pages)), qPrintable(text));
            // The column headers on every page of rows; the summary on the first only.
            QCOMPARE(text.contains(QLatin1String("KETERANGAN")), n < pages);
            QCOMPARE(text.contains(QLatin1String("HARI KERJA : 7")), n == 1);
            QCOMPARE(text.contains(QLatin1String("GRAFIK UJI")), n == pages);
            all += text;
        }
        for (const QStringList& row : t.rows) {
            QVERIFY2(all.contains(row.at(0)), qPrintable(row.at(0)));
            // The name is checked with a trailing space so that "KARYAWAN NOMOR 1" cannot be found
            // inside "KARYAWAN NOMOR 10".
            QVERIFY2(all.contains(row.at(1) + u' '), qPrintable(row.at(1)));
        }
    }

    void longNameWraps()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("rekap.pdf");
        Table t = sample(2);
        const QString spaced = QStringLiteral("RADEN MAS PANJI GUSTI BENDORO PANGERAN HARYO SURYO KUSUMO "
                                              "WIJOYO ADININGRAT HAMENGKU NEGORO SEPULUH SEBELAS DUA BELAS");
        // Ninety W's with no space can only be broken inside the word.
        const QString solid = QString(90, u'W');
        t.rows[0][1] = spaced;
        t.rows[1][1] = solid;
        writePdf(t, file);
        double width = 0;
        const QList<PdfText::Word> words = PdfText::words(file, &width);
        QVERIFY(width > 500);
        QSet<int> spacedLines;
        QString solidText;
        for (const PdfText::Word& w : words) {
            // No word may reach within 30 units of the page's right edge.
            QVERIFY2(w.xMax <= width - 30, qPrintable(QStringLiteral("%1 ends at %2").arg(w.text).arg(w.xMax)));
            if (spaced.split(u' ').contains(w.text))
                spacedLines << int(w.yMin);
            if (w.text.startsWith(u'W') && w.text.count(u'W') == w.text.size())
                solidText += w.text;
        }
        QVERIFY2(spacedLines.size() >= 3, qPrintable(QString::number(spacedLines.size())));
        // The pieces of the unbroken name, put back together, give all 90 letters.
        QCOMPARE(solidText, solid);
        QCOMPARE(PdfText::pages(file), 1);
    }

    // The headers of the recap's three tables: a header breaks between its
    // words, never inside one ("ABSENDI" stays whole in its narrow column).
    void headersKeepTheirWords_data()
    {
        QTest::addColumn<int>("which");
        QTest::newRow("day") << 0;
        QTest::newRow("month") << 1;
        QTest::newRow("employee") << 2;
    }
    void headersKeepTheirWords()
    {
        QFETCH(int, which);
        const Period p = monthPeriod(QDate(2026, 12, 1));
        // Empty recaps supply each table's headers. One row of "1" per column then gives writePdf
        // something to lay out.
        Table t = which == 0   ? dayTable(DayRecap{})
                  : which == 1 ? monthTable(MonthRecap{})
                               : employeeTable("1010001", "ANI", p, p.first, {});
        t.rows = {QStringList(t.columns.size(), QStringLiteral("1"))};
        t.marked = {false};
        QTemporaryDir dir;
        const QString file = dir.filePath("rekap.pdf");
        writePdf(t, file);
        QStringList words;
        for (const PdfText::Word& w : PdfText::words(file))
            words << w.text;
        // Every word of every header must come out whole from the PDF.
        for (const QString& header : t.columns)
            for (const QString& word : header.split(u' '))
                QVERIFY2(words.contains(word), qPrintable(word + QStringLiteral(" in ") + words.join(u' ')));
    }
};

QTEST_MAIN(tst_recapexport)
#include "tst_recapexport.moc"
