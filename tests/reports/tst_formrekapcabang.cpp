/*
 * Tests the recap window's all-branches view on the shared December fixture: which logins are
 * offered SEMUA CABANG, the per-branch month and day summaries with their chart and sorting,
 * opening one branch's recap in a window of its own, and CSV and PDF export. As in the
 * single-branch tests, one TestEnv serves the whole run and each test gets a fresh main frame.
 * File dialogs are scripted, and recorded messages are taken back after each action. Some tests
 * log in through the menu with login() after tester() rewrites the user tables; others skip the
 * login with admit().
 */
#include "app/program.h"
#include "data/sql.h"
#include "login/formlogin.h"
#include "pdftext.h"
#include "recapfixture.h"
#include "reports/formrekapabsen.h"
#include "reports/recapbranchview.h"
#include "reports/recapexport.h"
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
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {
// A stamp on the fixture clock's date, so a level-2 manager passes the attendance check at login.
const QString kToday = QStringLiteral("08-12-2026 07:55:10");
// The two branch choices in the order the box lists them: the workstation's own branch, then every
// branch.
const QString kOwn = QStringLiteral("101 - CABANG JAKARTA TIMUR");
const QString kAll = QStringLiteral("SEMUA CABANG");

QList<QStringList> gridRows(QTableView* g)
{
    QList<QStringList> rows;
    const QAbstractItemModel* m = g->model();
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < m->columnCount(); ++c)
            row << m->index(r, c).data().toString();
        rows << row;
    }
    return rows;
}

// Picks one column from rows read by gridRows, for instance the branch codes to check a sort
// order.
QStringList column(const QList<QStringList>& rows, int c)
{
    QStringList out;
    for (const QStringList& r : rows)
        out << r.at(c);
    return out;
}

// The chart's categories and bars.
QPair<QStringList, QList<qreal>> bars(QChartView* v)
{
    QPair<QStringList, QList<qreal>> out;
    // Reads the horizontal category axis and the first bar set. Either part stays empty when the
    // chart lacks that axis or series, so a comparison fails rather than crashing.
    const auto axes = v->chart()->axes(Qt::Horizontal);
    if (auto* cats = axes.isEmpty() ? nullptr : qobject_cast<QBarCategoryAxis*>(axes.first()))
        out.first = cats->categories();
    auto* series = qobject_cast<QBarSeries*>(v->chart()->series().value(0));
    if (series && !series->barSets().isEmpty())
        for (int i = 0; i < series->barSets().first()->count(); ++i)
            out.second << series->barSets().first()->at(i);
    return out;
}
} // namespace

// The recap's choice of every branch side by side: who is offered it, the
// view itself, opening one branch from it, and its exports.
class tst_formrekapcabang : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<mdiUTAMA> main;

    static QString key() { return Installation::current().scrambleKey; }
    template <typename T>
    static T* child(QWidget* w, const char* name)
    {
        return w->findChild<T*>(QString::fromLatin1(name));
    }
    static void click(QWidget* w, const char* button)
    {
        QTest::mouseClick(child<QPushButton>(w, button), Qt::LeftButton);
    }
    formREKAPABSEN* openRecap()
    {
        auto* w = qobject_cast<formREKAPABSEN*>(main->showWindow(QStringLiteral("formREKAPABSEN")));
        if (w)
            w->parentWidget()->resize(main->area()->viewport()->size());
        return w;
    }
    // An item view takes a double click only after a press on the same cell.
    static void doubleClick(QTableView* grid, const QModelIndex& i)
    {
        QTRY_VERIFY(grid->isVisible() && grid->viewport()->rect().contains(grid->visualRect(i).center()));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(i).center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(i).center());
    }
    // Chooses "SEMUA CABANG" in the box as a user does.
    static void chooseAll(formREKAPABSEN* w)
    {
        // Key_Down moves the box from its first item, the own branch, to the second. When only one
        // choice is offered the box is disabled, the key changes nothing, and choicesByLevel
        // relies on that.
        auto* box = child<QComboBox>(w, "cboCABANG");
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Down);
    }
    // Logs in through the menu's login as the user TESTER; false when no recap opened.
    formREKAPABSEN* login(const QString& typed)
    {
        main->findChild<QAction*>("mnuMENU_5")->trigger();
        auto* gate = qobject_cast<formLOGIN*>(main->window(QStringLiteral("formLOGIN")));
        if (!gate)
            return nullptr;
        gate->activateWindow();
        QLineEdit* user = child<QLineEdit>(gate, "txtUSERID");
        user->setFocus();
        QTest::keyClicks(user, QStringLiteral("TESTER"));
        // Return confirms the user name before the password field is filled.
        QTest::keyClick(user, Qt::Key_Return);
        QTest::keyClicks(child<QLineEdit>(gate, "txtPASSWORD"), typed);
        click(gate, "cmdOK");
        // Flushes deferred deletion so the login is gone before the recap is looked up. An already
        // open recap window is what comes back, which nextUserOfLowerLevel compares against.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return qobject_cast<formREKAPABSEN*>(main->window(QStringLiteral("formREKAPABSEN")));
    }
    // TESTER at this branch (level >= 0) or at head office (hoLevel >= 0), with today's attendance.
    static void tester(int level, int hoLevel)
    {
        // Clears all three user tables, so each call leaves TESTER with exactly the levels given.
        // The GENERATE row is always written, carrying kToday and the attendance copy's password.
        for (const char* t : {"DELETE FROM TBLUSER", "DELETE FROM GENERATE"})
            TestEnv::exec(cnAR, t);
        TestEnv::exec(cnUSER, "DELETE FROM TBLUSER2");
        if (level >= 0)
            TestEnv::exec(cnAR,
                          "INSERT INTO TBLUSER (namauser, password, level, accAPPLCS, accBPKB) VALUES (?, ?, ?, 1, 1)",
                          {"TESTER", scrambleTEXT("branch", key()), level});
        if (hoLevel >= 0)
            TestEnv::exec(cnUSER, "INSERT INTO TBLUSER2 (userid, password, ilevel) VALUES (?, ?, ?)",
                          {"TESTER", scrambleTEXT("office", key()), hoLevel});
        TestEnv::exec(cnAR,
                      "INSERT INTO GENERATE (userid, password, mykey, nmkomputer, status, tgl_in) "
                      "VALUES (?, ?, 'ab123CDEFG', ?, 'IN', '2026-12-01 07:00:00')",
                      {"TESTER", scrambleTEXT("copy", key()), kToday});
    }

private slots:
    void initTestCase()
    {
        env = std::make_unique<TestEnv>(TestEnv::Demo, RecapFixture::kClock);
        env->openBranch();
        RecapFixture::fill();
        registerWindows();
    }
    void init()
    {
        MsgBox::takeShown();
        FileDialog::setScripted(true);
        main = std::make_unique<mdiUTAMA>();
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));
    }
    void cleanup()
    {
        main.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void cleanupTestCase() { env.reset(); }

    void choicesByLevel_data()
    {
        QTest::addColumn<int>("level");   // TBLUSER level, -1: not there
        QTest::addColumn<int>("hoLevel"); // TBLUSER2 ilevel, -1: not there
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("choices");
        // Branch levels 0 and 1 and head-office level 1 may see every branch; level 2, at a branch
        // or at head office, sees only its own.
        QTest::newRow("0 admin") << 0 << -1 << "branch" << QStringList{kOwn, kAll};
        QTest::newRow("1 regional") << 1 << -1 << "branch" << QStringList{kOwn, kAll};
        QTest::newRow("2 manager") << 2 << -1 << "copy" << QStringList{kOwn};
        QTest::newRow("head office 1") << -1 << 1 << "office" << QStringList{kOwn, kAll};
        QTest::newRow("head office 2") << -1 << 2 << "office" << QStringList{kOwn};
    }
    void choicesByLevel()
    {
        QFETCH(int, level);
        QFETCH(int, hoLevel);
        QFETCH(QString, typed);
        QFETCH(QStringList, choices);
        tester(level, hoLevel);
        formREKAPABSEN* w = login(typed);
        QVERIFY(w);
        QCOMPARE(MsgBox::takeShown().size(), 0);
        auto* box = child<QComboBox>(w, "cboCABANG");
        QCOMPARE(w->branchChoices(), choices);
        QCOMPARE(box->currentText(), kOwn);
        // The box is usable only when there is something to choose.
        QCOMPARE(box->isEnabled(), choices.size() > 1);
        // Choosing every branch swaps the month tabs for the branches page, but only for users
        // offered that choice; the others stay on their own branch's tabs.
        chooseAll(w);
        const bool all = choices.contains(kAll);
        QCOMPARE(w->branchesPage()->isVisible(), all);
        QCOMPARE(child<QTabWidget>(w, "tabREKAP")->isVisible(), !all);
    }

    void nextUserOfLowerLevel()
    {
        // The admin leaves the window on every branch; the manager who logs in next sees his own.
        tester(0, -1);
        formREKAPABSEN* w = login("branch");
        QVERIFY(w);
        chooseAll(w);
        QVERIFY(w->branchesPage()->isVisible());
        auto* grid = child<QTableView>(w, "FLEX_CABANG");
        // Row 2 in the default order is branch 201. Its window is held in a QPointer so its
        // deletion can be observed later.
        doubleClick(grid, grid->model()->index(2, 0));
        QPointer<formREKAPABSEN> other = w->branchWindow("201");
        QVERIFY(other);

        tester(2, -1);
        // The same recap window is reused for the next login, now narrowed to the manager's own
        // branch.
        QCOMPARE(login("copy"), w);
        QCOMPARE(w->branchChoices(), QStringList{kOwn});
        QVERIFY(!w->branchesPage()->isVisible());
        QVERIFY(child<QTabWidget>(w, "tabREKAP")->isVisible());
        // Once deferred deletes are flushed, the branch window the admin opened is gone and the
        // QPointer reads null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!other);
    }

    void allBranches()
    {
        formREKAPABSEN* w = openRecap();
        QVERIFY(w);
        // Gives the window a user and a level directly, skipping the menu's login.
        w->admit("ADMIN", 0);
        // Counts only the SQL statements run by choosing every branch.
        const qint64 before = statementCount();
        chooseAll(w);
        QCOMPARE(statementCount() - before, 2); // the server date, the branches
        auto* grid = child<QTableView>(w, "FLEX_CABANG");
        // One row per branch for the month so far. 101 counts its four active employees across
        // both lists (ANI, BUDI, CICI, EKO), 102 has HADI and 201 has FIFI and GITA. Percentages
        // use a decimal comma.
        const QList<QStringList> month = {
            {"101", "CABANG JAKARTA TIMUR", "4", "17", "6", "10:50", "2", "15", "46,4%"},
            {"102", "CABANG BEKASI", "1", "2", "2", "0:50", "0", "6", "14,3%"},
            {"201", "CABANG MAKASSAR", "2", "3", "2", "0:40", "0", "11", "21,4%"},
        };
        QCOMPARE(gridRows(grid), month);
        auto* chart = child<QChartView>(w, "chartTELATCABANG");
        // The bars are the TELAT column in grid order: 6, 2 and 2.
        QCOMPARE(bars(chart), (QPair<QStringList, QList<qreal>>{{"101", "102", "201"}, {6, 2, 2}}));

        // Sorted by the column clicked: total lateness by its minutes, then the other way.
        QHeaderView* header = grid->horizontalHeader();
        // Clicking five pixels inside the lateness column's header section sorts by it. The first
        // click sorts ascending by minutes: 0:40 = 40, 0:50 = 50, 10:50 = 650, giving 201, 102,
        // 101, and the chart follows the grid's order.
        const QPoint lateness(header->sectionViewportPosition(Recap::bcLateMinutes) + 5, 5);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, lateness);
        QCOMPARE(column(gridRows(grid), 0), (QStringList{"201", "102", "101"}));
        QCOMPARE(bars(chart).first, (QStringList{"201", "102", "101"}));
        // A second click on the same section reverses the order.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, lateness);
        QCOMPARE(column(gridRows(grid), 0), (QStringList{"101", "102", "201"}));

        // A day of them.
        child<QRadioButton>(w, "optHARIAN")->setChecked(true);
        child<QDateEdit>(w, "dtpCABANG")->setDate(QDate(2026, 12, 3));
        click(w, "cmdCABANG");
        QCOMPARE(column(gridRows(grid), 3), (QStringList{"3", "1", "2"})); // still by lateness, descending
        QCOMPARE(column(gridRows(grid), 0), (QStringList{"101", "102", "201"}));
        QCOMPARE(child<QLabel>(w, "lblCABANG")->text(),
                 QStringLiteral("HARI KERJA : 1    CABANG : 3    HADIR : 6    TELAT : 5    TOTAL TELAT : 3:05    "
                                "TIDAK HADIR : 2    % HADIR : 71,4%"));

        // Double click: that branch's month, in a window of its own in the frame.
        const QModelIndex makassar = grid->model()->index(2, 0);
        QCOMPARE(makassar.data().toString(), QStringLiteral("201"));
        doubleClick(grid, makassar);
        formREKAPABSEN* b = w->branchWindow("201");
        QVERIFY(b);
        QVERIFY(b->isVisible());
        QVERIFY(qobject_cast<QMdiSubWindow*>(b->parentWidget()));
        QCOMPARE(b->windowTitle(), QStringLiteral("REKAP ABSEN - CABANG MAKASSAR"));
        QCOMPARE(b->branchChoices(), QStringList{"201 - CABANG MAKASSAR"});
        QCOMPARE(child<QTabWidget>(b, "tabREKAP")->currentIndex(), int(formREKAPABSEN::MonthView));
        QCOMPARE(b->monthTable().branch, QStringLiteral("201 - CABANG MAKASSAR"));
        QCOMPARE(b->monthTable().period, QStringLiteral("Desember 2026"));
        // Branch 201's month lists FIFI and GITA, the two on its lists, whichever branch they
        // clocked in at.
        QCOMPARE(column(b->monthTable().rows, 0), (QStringList{"9000002", "9000003"}));
        QCOMPARE(column(b->monthTable().rows, 6), (QStringList{"5", "6"}));
        // And its employee's days are those of that branch.
        auto* employees = child<QTableView>(b, "FLEX_BULAN");
        // Row 0 is FIFI. Her rows for 3 and 4 December were recorded at branch 101, yet they
        // appear in branch 201's detail with ABSENDI 101.
        doubleClick(employees, employees->model()->index(0, 1));
        QVERIFY(b->detail());
        QCOMPARE(b->detail()->table().branch, QStringLiteral("201 - CABANG MAKASSAR"));
        QCOMPARE(column(b->detail()->table().rows, 5).mid(2, 2), (QStringList{"IN/OUT", "IN/OUT"}));
        QCOMPARE(column(b->detail()->table().rows, 7).mid(2, 2), (QStringList{"101", "101"}));

        // The workstation's own branch opens alike, for that branch alone.
        doubleClick(grid, grid->model()->index(0, 0));
        formREKAPABSEN* own = w->branchWindow("101");
        QVERIFY(own && own != w);
        QCOMPARE(own->branchChoices(), QStringList{kOwn});
        QCOMPARE(MsgBox::takeShown().size(), 0);
    }

    void exports()
    {
        QTemporaryDir dir;
        formREKAPABSEN* w = openRecap();
        w->admit("ADMIN", 0);
        chooseAll(w);
        auto* grid = child<QTableView>(w, "FLEX_CABANG");

        // Answered without a suffix, so .csv is appended.
        FileDialog::queueAnswer(dir.filePath("cabang"));
        click(w, "cmdCSV");
        const QList<FileDialog::Asked> asked = FileDialog::takeAsked();
        QCOMPARE(asked.size(), 1);
        // With every branch chosen, the proposed name uses SEMUA and the month in place of a
        // branch code and day.
        QCOMPARE(asked.first().proposed,
                 QDir(Installation::current().documentRoot).filePath("REKAP_ABSEN_SEMUA_2026-12.csv"));
        const QString csv = dir.filePath("cabang.csv");
        QCOMPARE(MsgBox::takeShown().value(0).text, "Data tersimpan di " + QDir::toNativeSeparators(csv));
        QFile f(csv);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // The file begins with the UTF-8 byte-order mark, which is skipped before the CRLF lines
        // are split.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        QStringList lines = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QCOMPARE(
            lines.takeFirst(),
            QStringLiteral("KODE,NAMA CABANG,KARYAWAN,HADIR,TELAT,TOTAL TELAT,TANPA JAM PULANG,TIDAK HADIR,% HADIR"));
        QStringList shown;
        for (const QStringList& r : gridRows(grid)) {
            QStringList fields;
            for (const QString& cell : r)
                fields << Recap::csvField(cell);
            shown << fields.join(u',');
        }
        QCOMPARE(lines, shown);
        QCOMPARE(lines.first(), QStringLiteral("101,CABANG JAKARTA TIMUR,4,17,6,10:50,2,15,\"46,4%\""));

        const QString pdf = dir.filePath("cabang.pdf");
        FileDialog::queueAnswer(pdf);
        click(w, "cmdPDF");
        QCOMPARE(FileDialog::takeAsked().first().proposed,
                 QDir(Installation::current().documentRoot).filePath("REKAP_ABSEN_SEMUA_2026-12.pdf"));
        QCOMPARE(MsgBox::takeShown().value(0).text, "Data tersimpan di " + QDir::toNativeSeparators(pdf));
        // Two pages: the three branches on the first, the chart on the second.
        QCOMPARE(PdfText::pages(pdf), 2);
        const QString first = PdfText::page(pdf, 1);
        QVERIFY2(first.contains("REKAP ABSEN BULANAN SEMUA CABANG"), qPrintable(first));
        for (const char* name : {"CABANG JAKARTA TIMUR", "CABANG BEKASI", "CABANG MAKASSAR"})
            QVERIFY2(first.contains(name), name);
        const QString last = PdfText::page(pdf, 2);
        QVERIFY2(last.contains("Karyawan terlambat per cabang"), qPrintable(last));
    }
};

QTEST_MAIN(tst_formrekapcabang)
#include "tst_formrekapcabang.moc"
