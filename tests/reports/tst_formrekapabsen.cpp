/*
 * Drives the attendance recap window through the main MDI frame against the fixed December 2026
 * fixture: who may open it from the menu, the day and month grids with their counts, the two
 * lateness charts, the per-employee detail, CSV and PDF export, and printing. One TestEnv and its
 * data serve the whole run. init builds a fresh frame for each test, and cleanup destroys it and
 * flushes deferred deletes so no window carries over. File dialogs are scripted: answers are
 * queued before a click, and the questions asked are taken back afterwards, as are the message
 * boxes shown. PDFs are judged by the text poppler extracts from them.
 */
#include "app/program.h"
#include "data/sql.h"
#include "login/formlogin.h"
#include "pdftext.h"
#include "recapfixture.h"
#include "reports/formrekapabsen.h"
#include "reports/recapcharts.h"
#include "shell/filedialog.h"
#include "shell/globals.h"
#include "shell/installation.h"
#include "shell/mdiutama.h"
#include "shell/msgbox.h"
#include "shell/scramble.h"
#include "support/testdb.h"

#include <QAction>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChartView>
#include <QDateEdit>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QHeaderView>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrinter>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {
// Login stamps in the GENERATE table's nmkomputer format. kToday falls on the fixture clock's date
// and kYesterday on the day before, which the access rows expect to be refused for want of a
// fingerprint.
const QString kToday = QStringLiteral("08-12-2026 07:55:10");
const QString kYesterday = QStringLiteral("07-12-2026 07:50:00");
// Chosen apart from the real levels and from -1, so access() can tell it from both and bind a NULL
// instead.
constexpr int kNullLevel = -99; // a TBLUSER row whose level is NULL

// Keeps only the message texts, so comparisons ignore captions and icons unless a test checks
// those separately.
QStringList texts(const QList<MsgBox::Shown>& shown)
{
    QStringList t;
    for (const MsgBox::Shown& s : shown)
        t << s.text;
    return t;
}

// What a grid shows, row by row.
QList<QStringList> gridRows(QTableView* g)
{
    QList<QStringList> rows;
    const QAbstractItemModel* m = g->model();
    // Reads each cell through the model's display data, so the strings are what the cells show; a
    // cell with no data comes back as an empty string.
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < m->columnCount(); ++c)
            row << m->index(r, c).data().toString();
        rows << row;
    }
    return rows;
}

// The texts a chart view draws (titles, axis labels).
QStringList drawnTexts(QChartView* v)
{
    QStringList out;
    // Walks every item in the scene, so axis labels count only once the chart has created them as
    // text items; callers poll with QTRY for that reason.
    for (QGraphicsItem* i : v->scene()->items())
        if (auto* t = dynamic_cast<QGraphicsTextItem*>(i))
            out << t->toPlainText();
    return out;
}

// True when a grid shows every column and `rows` rows whole.
bool showsWhole(QTableView* g, int rows)
{
    // The header length is the summed width of all columns. Rows are measured with the default
    // section height, so individually resized rows are not taken into account.
    return g->horizontalHeader()->length() <= g->viewport()->width() &&
           rows * g->verticalHeader()->defaultSectionSize() <= g->viewport()->height();
}

// True when every line of a label fits its width.
bool fitsWhole(QLabel* l)
{
    // Measures each line with the label's own font against its contents rect, so frame and margins
    // are excluded; word wrap is not considered.
    for (const QString& line : l->text().split(u'\n'))
        if (l->fontMetrics().horizontalAdvance(line) > l->contentsRect().width())
            return false;
    return true;
}

QList<qreal> values(const QBarSet* set)
{
    QList<qreal> v;
    for (int i = 0; i < set->count(); ++i)
        v << set->at(i);
    return v;
}
} // namespace

class tst_formrekapabsen : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<mdiUTAMA> main;

    // Used with scrambleTEXT to write the test passwords into the user tables.
    static QString key() { return Installation::current().scrambleKey; }

    formREKAPABSEN* openRecap()
    {
        // showWindow returns the module's widget, which sits in an MDI sub-window. Resizing that
        // parent to the whole viewport lays the grids and charts out at the frame's full size. A
        // null result is passed back for the caller's QVERIFY.
        auto* w = qobject_cast<formREKAPABSEN*>(main->showWindow(QStringLiteral("formREKAPABSEN")));
        if (w)
            w->parentWidget()->resize(main->area()->viewport()->size());
        return w;
    }
    template <typename T>
    static T* child(QWidget* w, const char* name)
    {
        return w->findChild<T*>(QString::fromLatin1(name));
    }
    static void click(QWidget* w, const char* button)
    {
        QTest::mouseClick(child<QPushButton>(w, button), Qt::LeftButton);
    }
    QString shownModule() const
    {
        // Returns empty when no sub-window is active or it is hidden. This is how the access test
        // tells whether a module ended up on screen.
        QMdiSubWindow* sub = main->area()->activeSubWindow();
        return sub && sub->widget() && sub->isVisible() ? sub->widget()->objectName() : QString();
    }

private slots:
    void initTestCase()
    {
        // The clock is pinned to 8 December 2026 10:00, so the recap opens on that date and month.
        env = std::make_unique<TestEnv>(TestEnv::Demo, RecapFixture::kClock);
        env->openBranch();
        RecapFixture::fill();
        registerWindows();
        FileDialog::setScripted(true);
    }
    void init()
    {
        // Discards messages left over from earlier tests, so each comparison sees only its own.
        MsgBox::takeShown();
        FileDialog::setScripted(true);
        main = std::make_unique<mdiUTAMA>();
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));
    }
    void cleanup()
    {
        // Destroying the frame schedules child windows for deferred deletion. Flushing
        // DeferredDelete right away removes them before the next test builds a new frame.
        main.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void cleanupTestCase() { env.reset(); }

    void access_data()
    {
        QTest::addColumn<int>("level");       // TBLUSER level, -1: not there
        QTest::addColumn<int>("hoLevel");     // TBLUSER2 ilevel, -1: not there
        QTest::addColumn<QString>("stamp");   // GENERATE nmkomputer, empty: no row
        QTest::addColumn<QString>("typed");   // password
        QTest::addColumn<QString>("outcome"); // the window opened, or the message shown
        // The three outcomes are: the recap opens, the rights message, or the fingerprint message.
        // Branch levels 0 and 1 and head-office levels 0 and 2 get in with their own passwords.
        // Level 2 needs today's stamp and enters with the attendance copy's password. Levels 3 to
        // 5, a NULL level and head-office 3 are refused.
        const QString open = "formREKAPABSEN";
        const QString noRight = "Anda tidak punya hak akses untuk buka program REKAP ABSEN...!";
        const QString noFinger = "User Name : TESTER belum melakukan finger !!!";
        // Branch password "branch", attendance copy "copy", head office "office".
        QTest::newRow("level 0") << 0 << -1 << ""
                                 << "branch" << open;
        QTest::newRow("level 1") << 1 << -1 << ""
                                 << "branch" << open;
        QTest::newRow("level 2, today") << 2 << -1 << kToday << "copy" << open;
        QTest::newRow("level 2, yesterday") << 2 << -1 << kYesterday << "" << noFinger;
        QTest::newRow("level 2, no attendance") << 2 << -1 << ""
                                                << "" << noFinger;
        QTest::newRow("level 3, today") << 3 << -1 << kToday << "copy" << noRight;
        QTest::newRow("level 3, no attendance") << 3 << -1 << ""
                                                << "" << noFinger;
        QTest::newRow("level 4, today") << 4 << -1 << kToday << "copy" << noRight;
        QTest::newRow("level 5, today") << 5 << -1 << kToday << "copy" << noRight;
        QTest::newRow("level NULL, today") << kNullLevel << -1 << kToday << "copy" << noRight;
        QTest::newRow("head office 0") << -1 << 0 << ""
                                       << "office" << open;
        QTest::newRow("head office 2") << -1 << 2 << ""
                                       << "office" << open;
        QTest::newRow("head office 3") << -1 << 3 << ""
                                       << "office" << noRight;
    }
    void access()
    {
        QFETCH(int, level);
        QFETCH(int, hoLevel);
        QFETCH(QString, stamp);
        QFETCH(QString, typed);
        QFETCH(QString, outcome);
        // Each row starts from empty user tables, so only the rows this case inserts decide the
        // outcome.
        for (const char* t : {"DELETE FROM TBLUSER", "DELETE FROM GENERATE"})
            TestEnv::exec(cnAR, t);
        TestEnv::exec(cnUSER, "DELETE FROM TBLUSER2");
        const QString name = QStringLiteral("TESTER");
        // kNullLevel is written as an invalid QVariant, which binds SQL NULL.
        if (level != -1)
            TestEnv::exec(cnAR,
                          "INSERT INTO TBLUSER (namauser, password, level, accAPPLCS, accBPKB) VALUES (?, ?, ?, 1, 1)",
                          {name, scrambleTEXT("branch", key()), level == kNullLevel ? QVariant() : QVariant(level)});
        if (hoLevel != -1)
            TestEnv::exec(cnUSER, "INSERT INTO TBLUSER2 (userid, password, ilevel) VALUES (?, ?, ?)",
                          {name, scrambleTEXT("office", key()), hoLevel});
        // The GENERATE row carries the stamp in nmkomputer along with the attendance copy's
        // password. With an empty stamp, no row is written at all.
        if (!stamp.isEmpty())
            TestEnv::exec(cnAR,
                          "INSERT INTO GENERATE (userid, password, mykey, nmkomputer, status, tgl_in) "
                          "VALUES (?, ?, 'ab123CDEFG', ?, 'IN', '2026-12-01 07:00:00')",
                          {name, scrambleTEXT("copy", key()), stamp});

        // The menu item must exist, read REKAP ABSEN and be enabled before the login is reached.
        // The login it opens carries nBAG 2.
        QAction* item = main->findChild<QAction*>("mnuMENU_5");
        QVERIFY(item);
        QCOMPARE(item->text(), QStringLiteral("REKAP ABSEN"));
        QVERIFY(item->isEnabled());
        item->trigger();
        auto* login = qobject_cast<formLOGIN*>(main->window(QStringLiteral("formLOGIN")));
        QVERIFY(login);
        QCOMPARE(login->property("nBAG").toInt(), 2);
        login->activateWindow();
        QLineEdit* user = child<QLineEdit>(login, "txtUSERID");
        user->setFocus();
        QTest::keyClicks(user, name);
        QTest::keyClick(user, Qt::Key_Return);
        // The fingerprint check happens as soon as the user name is confirmed with Return. The
        // message is shown, no password is typed, and the login stays the active window.
        if (outcome == "User Name : TESTER belum melakukan finger !!!") {
            QCOMPARE(texts(MsgBox::takeShown()), QStringList{outcome});
            QCOMPARE(shownModule(), QStringLiteral("formLOGIN"));
            return;
        }
        QTest::keyClicks(child<QLineEdit>(login, "txtPASSWORD"), typed);
        click(login, "cmdOK");
        // Flushes the login's deferred deletion, so the active sub-window is whatever module
        // replaced it, if any.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const QList<MsgBox::Shown> shown = MsgBox::takeShown();
        // On success no message appears, the recap is active and status panel 9 shows the user. On
        // refusal a single information box captioned TAMVIRA appears and no module is left active.
        if (outcome == "formREKAPABSEN") {
            QCOMPARE(texts(shown), QStringList{});
            QCOMPARE(shownModule(), outcome);
            QCOMPARE(main->panelText(9), name);
        } else {
            QCOMPARE(texts(shown), QStringList{outcome});
            QCOMPARE(shown.first().caption, QStringLiteral("TAMVIRA"));
            QCOMPARE(shown.first().icon, MsgBox::Information);
            QCOMPARE(shownModule(), QString());
        }
    }

    void dayView()
    {
        formREKAPABSEN* w = openRecap();
        QVERIFY(w);
        // Opens on the server date.
        QCOMPARE(child<QDateEdit>(w, "dtpTANGGAL")->date(), QDate(2026, 12, 8));
        // On 8 December only ANI has a row at branch 101. BUDI, CICI and the cross-branch EKO have
        // none, giving HADIR 1 and TIDAK HADIR 3. DODI is inactive, and FIFI, GITA and HADI are on
        // other branches' lists, so none of them is listed.
        QCOMPARE(child<QLabel>(w, "lblHARI")->text(),
                 QStringLiteral("HADIR : 1    TELAT : 0    TIDAK HADIR : 3    TANPA JAM PULANG : 0"));
        QCOMPARE(gridRows(child<QTableView>(w, "FLEX_HARI")),
                 (QList<QStringList>{{"1010001", "ANI", "07:45:00", "", "17:00:00", "IN/OUT", "", "101"},
                                     {"1010002", "BUDI", "", "", "", "TIDAK HADIR", "", ""},
                                     {"1010003", "CICI", "", "", "", "TIDAK HADIR", "", ""},
                                     {"9000001", "EKO", "", "", "", "TIDAK HADIR", "", ""}}));
        // Row 3 is EKO, absent, and carries a background colour. Row 0 is ANI, present, and
        // carries none.
        QVERIFY(child<QTableView>(w, "FLEX_HARI")->model()->index(3, 0).data(Qt::BackgroundRole).isValid());
        QVERIFY(!child<QTableView>(w, "FLEX_HARI")->model()->index(0, 0).data(Qt::BackgroundRole).isValid());

        // A day without rows: an empty view that says so, and nothing to export.
        child<QDateEdit>(w, "dtpTANGGAL")->setDate(QDate(2026, 12, 13));
        click(w, "cmdHARI");
        QCOMPARE(child<QLabel>(w, "lblHARI")->text(), QStringLiteral("Tidak ada data absen untuk tanggal 13-12-2026."));
        QCOMPARE(child<QTableView>(w, "FLEX_HARI")->model()->rowCount(), 0);
        // With nothing to export, the message comes before any file dialog, so no question is
        // recorded.
        click(w, "cmdCSV");
        QCOMPARE(texts(MsgBox::takeShown()), QStringList{"Tidak ada data untuk diekspor."});
        QVERIFY(FileDialog::takeAsked().isEmpty());
    }

    void monthViewAndChart()
    {
        formREKAPABSEN* w = openRecap();
        child<QTabWidget>(w, "tabREKAP")->setCurrentIndex(formREKAPABSEN::MonthView);
        QTableView* grid = child<QTableView>(w, "FLEX_BULAN");
        const QList<QStringList> rows = gridRows(grid);
        // Six rows, matching the six names the month PDF is checked for below.
        QCOMPARE(rows.size(), 6);
        // BUDI's only well-formed lateness is 08:30 on the 7th: one day late, 8:30 in total. His
        // NULL and "8:5" TELAT values are not counted. They are the fixture's only two TELAT
        // values that are NULL or not in hh:mm form, matching the warning's count of 2.
        QCOMPARE(rows.at(1), (QStringList{"1010002", "BUDI", "5", "1", "8:30", "1", "2", ""}));
        QVERIFY(child<QLabel>(w, "lblBULAN")->text().contains("Peringatan: 2 nilai TELAT"));

        // The lateness chart: each bar is an employee's TOTAL TELAT of the grid, most late on top.
        QChart* people = child<QChartView>(w, "chartTELATKARYAWAN")->chart();
        QVERIFY(people);
        auto* hseries = qobject_cast<QHorizontalBarSeries*>(people->series().value(0));
        QVERIFY(hseries);
        // A horizontal bar chart draws its first category at the bottom, so ascending minutes put
        // the most late on top. EKO has 5, FIFI 10, ANI 15 + 90 + 20 = 125, and BUDI 8:30 = 510.
        const QList<qreal> minutes = values(hseries->barSets().first());
        const QStringList names = qobject_cast<QBarCategoryAxis*>(people->axes(Qt::Vertical).value(0))->categories();
        QCOMPARE(names, (QStringList{"EKO", "FIFI", "ANI", "BUDI"}));
        for (int i = 0; i < names.size(); ++i) {
            const auto row =
                std::find_if(rows.begin(), rows.end(), [&](const QStringList& r) { return r.at(1) == names.at(i); });
            QVERIFY(row != rows.end());
            // Converts the grid's h:mm text to minutes, e.g. 8:30 gives 8 * 60 + 30 = 510, which
            // must equal that name's bar.
            const QStringList hm = row->at(4).split(u':');
            QCOMPARE(minutes.at(i), qreal(hm.at(0).toInt() * 60 + hm.at(1).toInt()));
        }
        // The days chart: its late arrivals add up to the grid's days late.
        QChart* days = child<QChartView>(w, "chartTELATHARI")->chart();
        auto* vseries = qobject_cast<QBarSeries*>(days->series().value(0));
        QVERIFY(vseries);
        const QList<qreal> perDay = values(vseries->barSets().first());
        // Late arrivals per day: the 1st EKO, the 2nd ANI, the 3rd ANI and FIFI, the 6th ANI, the
        // 7th BUDI. BUDI's 00:00 on the 4th and "8:5" on the 2nd add nothing, and GITA and HADI
        // belong to other branches. The total is 6.
        QCOMPARE(perDay, (QList<qreal>{1, 1, 2, 0, 0, 1, 1, 0}));
        int lateDays = 0;
        for (const QStringList& r : rows)
            lateDays += r.at(3).toInt();
        QCOMPARE(std::accumulate(perDay.begin(), perDay.end(), qreal(0)), qreal(lateDays));
        // The 6th is a Sunday but still appears because ANI was late on it. The days run up to the
        // clock's 8th.
        QCOMPARE(qobject_cast<QBarCategoryAxis*>(days->axes(Qt::Horizontal).value(0))->categories(),
                 (QStringList{"01", "02", "03", "04", "05", "06", "07", "08"}));

        // A double click opens that employee's days.
        const QModelIndex cici = grid->model()->index(2, 1);
        QCOMPARE(cici.data().toString(), QStringLiteral("CICI"));
        // Waits until the tab shows the grid and the cell's centre lies inside the viewport, so
        // the clicks land on that cell.
        QTRY_VERIFY(grid->isVisible() && grid->viewport()->rect().contains(grid->visualRect(cici).center()));
        // An item view takes a double-click only after a press on the same cell.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cici).center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cici).center());
        // detail() returns the window the double click opened. Its eight rows are 1 to 8 December,
        // with the Sunday shown as LIBUR rather than as an absence.
        formREKAPDETAIL* detail = w->detail();
        QVERIFY(detail);
        QVERIFY(detail->isVisible());
        QCOMPARE(detail->windowTitle(), QStringLiteral("Absen CICI (1010003) - Desember 2026"));
        const QList<QStringList> daysOf = gridRows(child<QTableView>(detail, "FLEX_DETAIL"));
        QCOMPARE(daysOf.size(), 8);
        QCOMPARE(daysOf.at(5), (QStringList{"06-12-2026", "Minggu", "", "", "", "LIBUR", "", ""}));
        QCOMPARE(daysOf.at(6), (QStringList{"07-12-2026", "Senin", "", "", "", "TIDAK HADIR", "", ""}));
    }

    void exports()
    {
        QTemporaryDir dir;
        formREKAPABSEN* w = openRecap();
        child<QDateEdit>(w, "dtpTANGGAL")->setDate(QDate(2026, 12, 3));
        click(w, "cmdHARI");

        // CSV of the day: the name typed without a suffix gets one.
        FileDialog::queueAnswer(dir.filePath("harian"));
        click(w, "cmdCSV");
        const QList<FileDialog::Asked> asked = FileDialog::takeAsked();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().caption, QStringLiteral("Simpan CSV"));
        // The proposed name carries the branch and the chosen day, under the installation's
        // document root.
        QCOMPARE(asked.first().proposed,
                 QDir(Installation::current().documentRoot).filePath("REKAP_ABSEN_101_2026-12-03.csv"));
        const QString csv = dir.filePath("harian.csv");
        // The success message names the file with native separators and the appended .csv suffix.
        QCOMPARE(texts(MsgBox::takeShown()), QStringList{"Data tersimpan di " + QDir::toNativeSeparators(csv)});
        QFile f(csv);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // mid(3) skips the UTF-8 byte-order mark at the start of the file; lines end in CRLF.
        QStringList lines = QString::fromUtf8(f.readAll().mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QCOMPARE(lines.takeFirst(), QStringLiteral("NIP,NAMA,JAM,JAM_IN,JAM_OUT,KETERANGAN,TELAT,ABSENDI"));
        QStringList shown;
        for (const QStringList& r : gridRows(child<QTableView>(w, "FLEX_HARI")))
            shown << r.join(u',');
        // Each line must be the grid row joined with commas. That equality holds only because no
        // cell on this day needs quoting.
        QCOMPARE(lines, shown);

        // Cancelled: nothing written, nothing said.
        FileDialog::queueAnswer(QString());
        click(w, "cmdPDF");
        QCOMPARE(FileDialog::takeAsked().size(), 1);
        QVERIFY(MsgBox::takeShown().isEmpty());
        // The directory still holds only the CSV written above.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"harian.csv"});

        // A folder that is not there: the failure is said and no file appears.
        const QString lost = dir.filePath("TIDAKADA/harian.pdf");
        FileDialog::queueAnswer(lost);
        click(w, "cmdPDF");
        const QList<MsgBox::Shown> failed = MsgBox::takeShown();
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed.first().caption, QStringLiteral("Error"));
        QCOMPARE(failed.first().icon, MsgBox::Critical);
        QVERIFY2(failed.first().text.startsWith("File " + QDir::toNativeSeparators(lost) +
                                                " gagal disimpan: folder tidak ada atau tidak boleh ditulis"),
                 qPrintable(failed.first().text));
        // The dialog was still asked exactly once, and no file was left at the unreachable path.
        QVERIFY(!QFile::exists(lost));
        QCOMPARE(FileDialog::takeAsked().size(), 1);

        // PDF of the month: every employee, and the charts on the last page.
        child<QTabWidget>(w, "tabREKAP")->setCurrentIndex(formREKAPABSEN::MonthView);
        // Setting RECAP_KEEP_PDF writes the month PDF to that path instead of the temporary
        // directory, so it outlives the run for inspection.
        const QString pdf = qEnvironmentVariableIsSet("RECAP_KEEP_PDF") ? qEnvironmentVariable("RECAP_KEEP_PDF")
                                                                        : dir.filePath("bulanan.pdf");
        FileDialog::queueAnswer(pdf);
        click(w, "cmdPDF");
        QCOMPARE(FileDialog::takeAsked().first().proposed,
                 QDir(Installation::current().documentRoot).filePath("REKAP_ABSEN_101_2026-12.pdf"));
        QCOMPARE(texts(MsgBox::takeShown()), QStringList{"Data tersimpan di " + QDir::toNativeSeparators(pdf)});
        // Two pages: the six employees fit on the first with its header and page footer, and the
        // charts take the last.
        QCOMPARE(PdfText::pages(pdf), 2);
        const QString first = PdfText::page(pdf, 1);
        QVERIFY(first.contains("CABANG : 101 - CABANG JAKARTA TIMUR"));
        QVERIFY(first.contains("PERIODE : Desember 2026"));
        for (const char* name : {"ANI", "BUDI", "CICI", "DODI", "EKO", "FIFI"})
            QVERIFY2(first.contains(name), name);
        QVERIFY(first.contains("Halaman 1 dari 2"));
        const QString last = PdfText::page(pdf, 2);
        QVERIFY2(last.contains("Karyawan terlambat per hari kerja"), qPrintable(last));
        QVERIFY2(last.contains("Total telat per karyawan (menit)"), qPrintable(last));
        QVERIFY(last.contains("Halaman 2 dari 2"));
    }

    void printerGetsTheSamePages()
    {
        // Printing paints the same pages on the printer's device: A4, the charts last.
        QTemporaryDir dir;
        formREKAPABSEN* w = openRecap();
        child<QTabWidget>(w, "tabREKAP")->setCurrentIndex(formREKAPABSEN::MonthView);
        // Prints to a PDF file so the pages can be read back with poppler. The callback receives a
        // painter and a rectangle and paints the charts from chartData there. The page count
        // paintTable returns must agree with what pdfinfo reads.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath("cetak.pdf"));
        const Recap::ChartData chart = w->chartData();
        const int pages = Recap::paintTable(&printer, w->monthTable(),
                                            [&](QPainter& p, const QRectF& r) { RecapCharts::paint(p, r, chart); });
        QCOMPARE(pages, 2);
        QCOMPARE(PdfText::pages(dir.filePath("cetak.pdf")), 2);
        QVERIFY(PdfText::page(dir.filePath("cetak.pdf"), 1).contains("9000002"));
        QVERIFY(PdfText::page(dir.filePath("cetak.pdf"), 2).contains("Karyawan terlambat per hari kerja"));
        // pdfinfo prints the page size with its name in parentheses, so "(A4)" confirms the paper
        // size.
        QVERIFY(PdfText::run("pdfinfo", {dir.filePath("cetak.pdf")}).contains("(A4)"));
    }

    // Opened from the menu, the window shows its counts and every column:
    // at the size it asks for, within the frame, centred with its top at a
    // third of the free height.
    void opensShowingItsContent()
    {
        // The frame is sized before the window opens, so the window's placement is worked out
        // within this area.
        main->resize(1280, 900);
        QCoreApplication::processEvents();
        auto* w = qobject_cast<formREKAPABSEN*>(main->showWindow(QStringLiteral("formREKAPABSEN")));
        QVERIFY(w);
        auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
        const QSize area = main->area()->viewport()->size();
        QVERIFY(!sub->isMaximized());
        // The sub-window takes its size hint, except that each dimension is cut to the area's size
        // where the area is smaller.
        QCOMPARE(sub->size(), sub->sizeHint().boundedTo(area));
        // Example: with a free width of 1000 and a window 700 wide, x is 150; with a free height
        // of 600 and a window 450 high, y is 50.
        QCOMPARE(sub->pos(), QPoint((area.width() - sub->width()) / 2, (area.height() - sub->height()) / 3));
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // Four rows is the day view's count on 8 December. QTRY waits for the layout to settle
        // after the window is exposed.
        QTRY_VERIFY(showsWhole(child<QTableView>(w, "FLEX_HARI"), 4));
        // On failure, the message carries the window's width.
        QVERIFY2(fitsWhole(child<QLabel>(w, "lblHARI")), qPrintable(QString::number(w->width())));
        child<QTabWidget>(w, "tabREKAP")->setCurrentIndex(formREKAPABSEN::MonthView);
        QTRY_VERIFY(child<QTableView>(w, "FLEX_BULAN")->isVisible());
        QTableView* month = child<QTableView>(w, "FLEX_BULAN");
        // Only the width is checked for the month grid.
        QVERIFY(month->horizontalHeader()->length() <= month->viewport()->width());
        QVERIFY(fitsWhole(child<QLabel>(w, "lblBULAN")));
    }

    // The lateness chart names every employee whole on its axis, with twenty
    // employees late, maximised or as the window opens.
    void chartNamesAreWhole_data()
    {
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<bool>("maximised");
        QTest::newRow("1280x900, maximised") << QSize(1280, 900) << true;
        QTest::newRow("1024x720, maximised") << QSize(1024, 720) << true;
        QTest::newRow("1280x900, as it opens") << QSize(1280, 900) << false;
    }
    void chartNamesAreWhole()
    {
        QFETCH(QSize, frame);
        QFETCH(bool, maximised);
        // The scope guard deletes the twenty added employees and their rows when the test returns,
        // including after a failed check, so later tests see the fixture alone.
        const auto remove = qScopeGuard([] {
            TestEnv::exec(cnUSER, "DELETE FROM ABSENKARYAWAN WHERE NIP LIKE '1019%'");
            TestEnv::exec(cnUSER, "DELETE FROM DATAKARYAWAN WHERE nip LIKE '1019%'");
        });
        // The forty inserts run in one transaction, as the fixture's own fill does.
        inTransaction(cnUSER, [] {
            for (int i = 1; i <= 20; ++i) {
                // NIPs 1019001 to 1019020, all under the 1019 prefix the guard deletes.
                const QString nip = QStringLiteral("1019%1").arg(i, 3, 10, QChar(u'0'));
                const QString name = QStringLiteral("KARYAWAN TELAT NOMOR %1").arg(i);
                RecapFixture::employee("DATAKARYAWAN", nip, name, "101");
                // All rows fall in October. Employee i arrives on day 5 + i % 20, so 1 to 19 land
                // on the 6th to the 24th and 20 lands on the 5th. Each is late by 00:11 to 00:30.
                RecapFixture::row(nip, name, 5 + i % 20, "08:30:00", "17:00:00", "IN/OUT",
                                  QStringLiteral("00:%1").arg(10 + i, 2, 10, QChar(u'0')), "101", "101", 10);
            }
        });
        main->resize(frame);
        QCoreApplication::processEvents();
        auto* w = qobject_cast<formREKAPABSEN*>(main->showWindow(QStringLiteral("formREKAPABSEN")));
        QVERIFY(w);
        // Rows that are not maximised keep the size the window opens at.
        if (maximised)
            w->parentWidget()->showMaximized();
        child<QTabWidget>(w, "tabREKAP")->setCurrentIndex(formREKAPABSEN::MonthView);
        // The month picker moves to October, where the added rows are, away from the clock's
        // December.
        child<QDateEdit>(w, "dtpBULAN")->setDate(QDate(2026, 10, 1));
        click(w, "cmdBULAN");
        QChartView* v = child<QChartView>(w, "chartTELATKARYAWAN");
        const QStringList names =
            qobject_cast<QBarCategoryAxis*>(v->chart()->axes(Qt::Vertical).value(0))->categories();
        QCOMPARE(names.size(), 20);
        QVERIFY(QTest::qWaitForWindowExposed(v));
        // Names are matched against drawn text items, so a label cut short or left out fails the
        // check. The failure message lists what was drawn.
        QTRY_VERIFY2(
            std::all_of(names.begin(), names.end(), [&](const QString& n) { return drawnTexts(v).contains(n); }),
            qPrintable(drawnTexts(v).join(u'|')));
        // So are the days of the month on the other chart.
        QChartView* byDay = child<QChartView>(w, "chartTELATHARI");
        // October 2026 begins on a Thursday, so its Sundays are the 4th, 11th, 18th and 25th. The
        // late days run from the 5th to the 24th, which takes in the 11th and the 18th. The whole
        // month lies before the clock.
        const QStringList days =
            qobject_cast<QBarCategoryAxis*>(byDay->chart()->axes(Qt::Horizontal).value(0))->categories();
        QCOMPARE(days.size(), 29); // October's 27 working days and two Sundays someone was late on
        QTRY_VERIFY2(
            std::all_of(days.begin(), days.end(), [&](const QString& d) { return drawnTexts(byDay).contains(d); }),
            qPrintable(drawnTexts(byDay).join(u'|')));
    }
};

// Creates the application that widget tests need and runs the private slots in declaration order.
QTEST_MAIN(tst_formrekapabsen)
#include "tst_formrekapabsen.moc"
