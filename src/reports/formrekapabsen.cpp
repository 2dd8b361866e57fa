/*
 * Builds the attendance recap window. A day tab and a month tab read their data through Recap with
 * the server's today and fill RecapModel tables and summary labels; the month tab also fills two
 * charts. An all-branches page takes the tabs' place when cboCABANG picks Recap::kAllBranches.
 * admit sets the user and level, refills the branch choices and closes branch windows a restricted
 * user must not keep. The month is read when its tab first comes forward. A double click on a
 * month row opens the employee dialog, and a branch chosen on the all-branches page opens its own
 * formREKAPABSEN kept in m_branchWindows. CSV, PDF and printing act on the table in front.
 */
#include "reports/formrekapabsen.h"

#include "data/apperror.h"
#include "data/utility.h"
#include "reports/formrekapdetail.h"
#include "reports/recapbranchview.h"
#include "reports/recapcharts.h"
#include "reports/recapmodel.h"
#include "shell/filedialog.h"
#include "shell/globals.h"
#include "shell/installation.h"
#include "shell/msgbox.h"
#include "shell/windowplace.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {
const QString kInfo = QStringLiteral("Informasi");

QTableView* grid(const char* name, QAbstractItemModel* model, QWidget* parent)
{
    // Shared setup for the day and month grids: read-only, whole-row single selection, and a fixed
    // row height of the font height plus 6 pixels.
    auto* g = new RecapGrid(parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setModel(model);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->setDefaultSectionSize(g->fontMetrics().height() + 6);
    g->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    return g;
}

QChartView* chartView(const char* name, QWidget* parent)
{
    auto* v = new QChartView(parent);
    v->setObjectName(QString::fromLatin1(name));
    v->setRenderHint(QPainter::Antialiasing);
    v->setMinimumHeight(180);
    return v;
}

// One line per summary line. The window opens wide enough for the lines; made
// narrower by the user, a line is cut and the tooltip holds it whole (a
// wrapping label is squeezed by the grid below it).
class SummaryLabel : public QLabel {
public:
    explicit SummaryLabel(QWidget* parent) : QLabel(parent)
    {
        setWordWrap(false);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        setTextFormat(Qt::PlainText);
    }
    // A zero minimum width lets the layout narrow the label below its text; the line is then cut
    // and the tooltip keeps it whole.
    QSize minimumSizeHint() const override { return QSize(0, QLabel::minimumSizeHint().height()); }
};

void showSummary(QLabel* l, const QStringList& lines)
{
    l->setText(lines.join(u'\n'));
    l->setToolTip(lines.join(u'\n'));
    // The label is sized to its line count: with a line spacing of 16, three lines give 16 × 3 + 4
    // = 52 pixels, and an empty list still reserves one line.
    l->setFixedHeight(l->fontMetrics().lineSpacing() * int(qMax<qsizetype>(1, lines.size())) + 4);
}

void replaceChart(QChartView* view, QChart* chart)
{
    QChart* old = view->chart();
    // The view takes the new chart but gives up the old one, so the old one is deleted only after
    // the swap; deleting it first would leave the view holding a freed chart.
    view->setChart(chart);
    delete old;
}
} // namespace

formREKAPABSEN::formREKAPABSEN(QWidget* parent, const Recap::Branch& branch) : QWidget(parent), m_branch(branch)
{
    setObjectName(QStringLiteral("formREKAPABSEN"));
    setWindowTitle(QStringLiteral("REKAP ABSEN - ") + (m_branch.name.isEmpty() ? m_branch.code : m_branch.name));
    buildControls();
    // Fills cboCABANG for the default level 2, this branch only, before any login calls admit
    // again.
    admit({}, m_level);
    QDate today;
    try {
        today = getSERVERDATE().date();
    } catch (const AppError& e) {
        MsgBox::show(this, e.description());
    }
    // Without a server date no box is set and nothing is read; the message is all the user sees.
    if (!today.isValid())
        return;
    dtpTANGGAL->setDate(today);
    dtpBULAN->setDate(today);
    // Both date boxes and the all-branches page start on the server's today; only the day is read
    // now, and the month waits for its tab.
    m_branches->setDate(today);
    showDay(today);
}

void formREKAPABSEN::buildControls()
{
    m_dayModel = new RecapModel(this);
    m_monthModel = new RecapModel(this);

    tabREKAP = new QTabWidget(this);
    tabREKAP->setObjectName(QStringLiteral("tabREKAP"));

    auto* dayPage = new QWidget(tabREKAP);
    dtpTANGGAL = new QDateEdit(dayPage);
    dtpTANGGAL->setObjectName(QStringLiteral("dtpTANGGAL"));
    dtpTANGGAL->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    dtpTANGGAL->setCalendarPopup(true);
    cmdHARI = new QPushButton(QStringLiteral("Tampilkan"), dayPage);
    cmdHARI->setObjectName(QStringLiteral("cmdHARI"));
    lblHARI = new SummaryLabel(dayPage);
    lblHARI->setObjectName(QStringLiteral("lblHARI"));
    FLEX_HARI = grid("FLEX_HARI", m_dayModel, dayPage);
    auto* dayBar = new QHBoxLayout;
    dayBar->addWidget(new QLabel(QStringLiteral("Tanggal"), dayPage));
    dayBar->addWidget(dtpTANGGAL);
    dayBar->addWidget(cmdHARI);
    dayBar->addStretch(1);
    auto* dayBox = new QVBoxLayout(dayPage);
    dayBox->addLayout(dayBar);
    dayBox->addWidget(lblHARI);
    dayBox->addWidget(FLEX_HARI, 1);
    tabREKAP->addTab(dayPage, QStringLiteral("HARIAN"));

    auto* monthPage = new QWidget(tabREKAP);
    dtpBULAN = new QDateEdit(monthPage);
    dtpBULAN->setObjectName(QStringLiteral("dtpBULAN"));
    dtpBULAN->setDisplayFormat(QStringLiteral("MM-yyyy"));
    cmdBULAN = new QPushButton(QStringLiteral("Tampilkan"), monthPage);
    cmdBULAN->setObjectName(QStringLiteral("cmdBULAN"));
    lblBULAN = new SummaryLabel(monthPage);
    lblBULAN->setObjectName(QStringLiteral("lblBULAN"));
    FLEX_BULAN = grid("FLEX_BULAN", m_monthModel, monthPage);
    // The month's columns from the start, so the window opens wide enough for them.
    Recap::Table columnsOnly;
    // An empty MonthRecap yields the month's headers and widths without rows, so the grid and
    // window are sized before any data arrives.
    const Recap::Table noMonth = Recap::monthTable(Recap::MonthRecap{});
    columnsOnly.columns = noMonth.columns;
    columnsOnly.widths = noMonth.widths;
    m_monthModel->setTable(columnsOnly);
    sizeColumns(FLEX_BULAN, columnsOnly);
    FLEX_BULAN->setToolTip(QStringLiteral("Klik dua kali untuk melihat absen harian karyawan"));
    chartTELATHARI = chartView("chartTELATHARI", monthPage);
    chartTELATKARYAWAN = chartView("chartTELATKARYAWAN", monthPage);
    // One above the other, each as wide as the window: a month of days
    // along the bottom of the first needs the width.
    auto* charts = new QWidget(monthPage);
    auto* chartBox = new QVBoxLayout(charts);
    chartBox->setContentsMargins(0, 0, 0, 0);
    chartBox->addWidget(chartTELATHARI, 1);
    chartBox->addWidget(chartTELATKARYAWAN, 1);
    // The charts keep the height their names need; a smaller window scrolls them.
    auto* chartScroll = new QScrollArea(monthPage);
    chartScroll->setObjectName(QStringLiteral("scrollCHART"));
    chartScroll->setWidgetResizable(true);
    chartScroll->setFrameShape(QFrame::NoFrame);
    chartScroll->setWidget(charts);
    auto* split = new QSplitter(Qt::Vertical, monthPage);
    split->addWidget(FLEX_BULAN);
    split->addWidget(chartScroll);
    // The grid gets three parts of the height to the charts' two, and neither pane can be
    // collapsed away.
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    split->setChildrenCollapsible(false);
    auto* monthBar = new QHBoxLayout;
    monthBar->addWidget(new QLabel(QStringLiteral("Bulan"), monthPage));
    monthBar->addWidget(dtpBULAN);
    monthBar->addWidget(cmdBULAN);
    monthBar->addStretch(1);
    auto* monthBox = new QVBoxLayout(monthPage);
    monthBox->addLayout(monthBar);
    monthBox->addWidget(lblBULAN);
    monthBox->addWidget(split, 1);
    tabREKAP->addTab(monthPage, QStringLiteral("BULANAN"));

    cmdCSV = new QPushButton(QStringLiteral("Ekspor CSV"), this);
    cmdCSV->setObjectName(QStringLiteral("cmdCSV"));
    cmdPDF = new QPushButton(QStringLiteral("Ekspor PDF"), this);
    cmdPDF->setObjectName(QStringLiteral("cmdPDF"));
    cmdCETAK = new QPushButton(QStringLiteral("Cetak"), this);
    cmdCETAK->setObjectName(QStringLiteral("cmdCETAK"));
    cmdKELUAR = new QPushButton(QStringLiteral("Keluar"), this);
    cmdKELUAR->setObjectName(QStringLiteral("cmdKELUAR"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdCSV);
    buttons->addWidget(cmdPDF);
    buttons->addWidget(cmdCETAK);
    buttons->addStretch(1);
    buttons->addWidget(cmdKELUAR);

    cboCABANG = new QComboBox(this);
    cboCABANG->setObjectName(QStringLiteral("cboCABANG"));
    m_branches = new RecapBranchesPage(this);
    // Hidden until cboCABANG chooses all branches; onBranchChoice swaps it with the tabs.
    m_branches->hide();
    auto* branchBar = new QHBoxLayout;
    branchBar->addWidget(new QLabel(QStringLiteral("Cabang"), this));
    branchBar->addWidget(cboCABANG);
    branchBar->addStretch(1);

    auto* box = new QVBoxLayout(this);
    box->addLayout(branchBar);
    box->addWidget(tabREKAP, 1);
    box->addWidget(m_branches, 1);
    box->addLayout(buttons);
    // activated fires only for the user's own pick, not for setCurrentIndex, so onBranchChoice
    // called from admit does not run twice.
    connect(cboCABANG, &QComboBox::activated, this, &formREKAPABSEN::onBranchChoice);
    connect(m_branches, &RecapBranchesPage::branchChosen, this, &formREKAPABSEN::openBranch);

    connect(tabREKAP, &QTabWidget::currentChanged, this, &formREKAPABSEN::onTab);
    connect(cmdHARI, &QPushButton::clicked, this, &formREKAPABSEN::cmdHARI_Click);
    connect(cmdBULAN, &QPushButton::clicked, this, &formREKAPABSEN::cmdBULAN_Click);
    connect(cmdCSV, &QPushButton::clicked, this, &formREKAPABSEN::cmdCSV_Click);
    connect(cmdPDF, &QPushButton::clicked, this, &formREKAPABSEN::cmdPDF_Click);
    connect(cmdCETAK, &QPushButton::clicked, this, &formREKAPABSEN::cmdCETAK_Click);
    connect(cmdKELUAR, &QPushButton::clicked, this, [this] {
        // Inside an MDI area the sub-window frame is closed so it goes with the form; on its own
        // the form closes itself.
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
            sub->close();
        else
            close();
    });
    connect(FLEX_BULAN, &QTableView::doubleClicked, this, [this](const QModelIndex& i) { openEmployee(i.row()); });
}

void formREKAPABSEN::showDay(const QDate& date)
{
    try {
        // The server date is read on every call and passed as today; on an AppError the message is
        // shown and the grid keeps its previous rows.
        const Recap::DayRecap r = Recap::readDay(date, getSERVERDATE().date(), m_branch);
        const Recap::Table t = Recap::dayTable(r);
        m_dayModel->setTable(t);
        sizeColumns(FLEX_HARI, t);
        showSummary(lblHARI, t.summary);
    } catch (const AppError& e) {
        MsgBox::show(this, e.description());
    }
}

void formREKAPABSEN::showMonth(const QDate& date)
{
    try {
        // m_month and m_chart are kept for the employee detail, export, file naming and the chart
        // page.
        m_month = Recap::readMonth(date, getSERVERDATE().date(), m_branch);
        m_chart = Recap::chartData(m_month);
        const Recap::Table t = Recap::monthTable(m_month);
        m_monthModel->setTable(t);
        sizeColumns(FLEX_BULAN, t);
        showSummary(lblBULAN, t.summary);
        replaceChart(chartTELATHARI, RecapCharts::lateByDay(m_chart));
        replaceChart(chartTELATKARYAWAN, RecapCharts::lateMinutes(m_chart));
        // The second chart's minimum height follows the data, so a long list grows it and the
        // scroll area takes the overflow.
        chartTELATKARYAWAN->setMinimumHeight(RecapCharts::heightFor(m_chart));
        // Set only after every step succeeded, so a failed first read is tried again the next time
        // the tab comes forward.
        m_monthLoaded = true;
    } catch (const AppError& e) {
        MsgBox::show(this, e.description());
    }
}

const Recap::Table& formREKAPABSEN::dayTable() const
{
    return m_dayModel->table();
}

const Recap::Table& formREKAPABSEN::monthTable() const
{
    return m_monthModel->table();
}

void formREKAPABSEN::onTab(int index)
{
    // The month is read the first time its tab comes to the front.
    if (index == MonthView && !m_monthLoaded)
        showMonth(dtpBULAN->date());
}

void formREKAPABSEN::cmdHARI_Click()
{
    showDay(dtpTANGGAL->date());
}

void formREKAPABSEN::cmdBULAN_Click()
{
    showMonth(dtpBULAN->date());
}

void formREKAPABSEN::openEmployee(int row)
{
    const Recap::Table& t = monthTable();
    // A row outside the month table is ignored.
    if (row < 0 || row >= t.rows.size())
        return;
    const QStringList& r = t.rows.at(row);
    // One dialog is reused. With WA_DeleteOnClose it is deleted when closed, and m_detail, a
    // QPointer, turns null so the next double click makes a new one.
    if (!m_detail) {
        m_detail = new formREKAPDETAIL(this);
        m_detail->setAttribute(Qt::WA_DeleteOnClose);
    }
    // Decided before showEmployee runs, so an already open dialog keeps its size and place.
    const bool first = !m_detail->isVisible();
    try {
        const QString nip = r.at(Recap::kMonthNipColumn);
        QDate since;
        // The start date comes from m_month's row with the same NIP; with no break the last such
        // row wins, and no match leaves since invalid.
        for (const Recap::MonthRow& m : std::as_const(m_month.rows))
            if (m.nip == nip)
                since = m.since;
        // Column 1 of the month row supplies the name.
        m_detail->showEmployee(nip, r.at(1), m_month.period, getSERVERDATE().date(), since, m_branch);
    } catch (const AppError& e) {
        MsgBox::show(this, e.description());
        // A failed read leaves the dialog unshown.
        return;
    }
    if (first) {
        QSize size = m_detail->sizeHint();
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            size = size.boundedTo(screen->availableGeometry().size());
        m_detail->resize(size);
        placeCentred(m_detail);
    }
    m_detail->show();
    m_detail->raise();
}

void formREKAPABSEN::admit(const QString& user, int level)
{
    m_user = user;
    m_level = level;
    const QStringList choices = Recap::branchChoices(level, m_branch);
    // A branch's window, opened from the view of all branches, shows that branch only.
    const bool single = m_single || m_branch.code != gKODECAB;
    cboCABANG->clear();
    cboCABANG->addItems(single ? QStringList{m_branch.text()} : choices);
    // The box is only usable when there is a choice to make.
    cboCABANG->setEnabled(cboCABANG->count() > 1);
    // Selects the first choice and shows the matching page.
    onBranchChoice(0);
    // What was opened for a user who saw every branch is not left to the next one.
    if (!Recap::seesAllBranches(level))
        closeBranchWindows();
}

QStringList formREKAPABSEN::branchChoices() const
{
    QStringList out;
    for (int i = 0; i < cboCABANG->count(); ++i)
        out << cboCABANG->itemText(i);
    return out;
}

bool formREKAPABSEN::allBranchesShown() const
{
    return cboCABANG->currentText() == Recap::kAllBranches;
}

void formREKAPABSEN::onBranchChoice(int index)
{
    // admit calls this directly to select an item; for the user's own pick the box is already set.
    cboCABANG->setCurrentIndex(index);
    const bool all = allBranchesShown();
    tabREKAP->setVisible(!all);
    m_branches->setVisible(all);
    // Read when first chosen; Tampilkan reads again.
    if (all && m_branches->recap().period.first.isNull())
        m_branches->showBranches(m_branches->date(), true);
}

void formREKAPABSEN::openBranch(const Recap::Branch& branch, const QDate& month)
{
    if (!Recap::seesAllBranches(m_level))
        return;
    // operator[] inserts an empty QPointer for an unseen code, and the reference lets the new
    // window be stored in place; a closed window turns it null and a new one is made.
    QPointer<formREKAPABSEN>& w = m_branchWindows[branch.code];
    if (!w) {
        w = new formREKAPABSEN(nullptr, branch);
        w->setAttribute(Qt::WA_DeleteOnClose);
        // m_single makes the admit below offer only this branch.
        w->m_single = true;
        w->admit(m_user, m_level);
        // The branch window closes when this window is destroyed.
        connect(this, &QObject::destroyed, w, &QWidget::close);
        // In an MDI area the new window joins the same area, its sub window also deleted on close;
        // otherwise it stays top-level.
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()); sub && sub->mdiArea())
            sub->mdiArea()->addSubWindow(w)->setAttribute(Qt::WA_DeleteOnClose);
    }
    // New and existing windows alike jump to the chosen month and read it again.
    w->dtpBULAN->setDate(month);
    w->tabREKAP->setCurrentIndex(MonthView);
    w->showMonth(month);
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget()))
        sub->show();
    w->show();
    w->raise();
}

void formREKAPABSEN::closeBranchWindows()
{
    // Entries whose window was already deleted are null and skipped.
    for (const QPointer<formREKAPABSEN>& w : std::as_const(m_branchWindows)) {
        if (!w)
            continue;
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget()))
            sub->close();
        else
            w->close();
    }
    // Clearing drops every entry, so later choices create fresh windows.
    m_branchWindows.clear();
}

const Recap::Table* formREKAPABSEN::tableToExport()
{
    // The all-branches page wins over the tabs; among the tabs, the one in front decides.
    const Recap::Table& t = allBranchesShown()                      ? m_branches->table()
                            : tabREKAP->currentIndex() == MonthView ? monthTable()
                                                                    : dayTable();
    if (t.isEmpty()) {
        MsgBox::show(this, QStringLiteral("Tidak ada data untuk diekspor."), kInfo, MsgBox::Information);
        return nullptr;
    }
    // The pointer refers to a model's table and stays valid until that model is given a new table.
    return &t;
}

QString formREKAPABSEN::proposedFile(const QString& suffix) const
{
    const bool all = allBranchesShown();
    const Recap::Period& p = all ? m_branches->recap().period : m_month.period;
    const bool month = all ? !p.isDay() : tabREKAP->currentIndex() == MonthView;
    // A month uses yyyy-MM of the period last read. A day on the tabs uses dtpTANGGAL's current
    // date, not the date last read. For example, the month tab of branch code C1 proposes
    // REKAP_ABSEN_C1_yyyy-MM.csv with the month filled in.
    const QString when = month ? p.first.toString(QStringLiteral("yyyy-MM"))
                         : all ? p.first.toString(QStringLiteral("yyyy-MM-dd"))
                               : dtpTANGGAL->date().toString(QStringLiteral("yyyy-MM-dd"));
    const QString name =
        QStringLiteral("REKAP_ABSEN_%1_%2.%3").arg(all ? QStringLiteral("SEMUA") : m_branch.code, when, suffix);
    const QString root = Installation::current().documentRoot;
    // Without a document root the bare file name is proposed.
    return root.isEmpty() ? name : QDir(root).filePath(name);
}

Recap::PagePainter formREKAPABSEN::extraPage() const
{
    if (allBranchesShown())
        return m_branches->extraPage();
    // The day tab has no chart page.
    if (tabREKAP->currentIndex() != MonthView)
        return {};
    // The chart data is copied into the painter, so a later reload cannot change a page already
    // requested.
    const Recap::ChartData c = m_chart;
    return [c](QPainter& p, const QRectF& area) { RecapCharts::paint(p, area, c); };
}

namespace {
// The chosen name with the format's suffix when the user typed none.
QString withSuffix(const QString& path, const QString& suffix)
{
    // For example, "rekap" becomes "rekap.csv" while "rekap.txt" is kept as typed.
    return QFileInfo(path).suffix().isEmpty() ? path + u'.' + suffix : path;
}
} // namespace

void formREKAPABSEN::cmdCSV_Click()
{
    const Recap::Table* t = tableToExport();
    if (!t)
        return;
    QString path = FileDialog::getSaveFileName(this, QStringLiteral("Simpan CSV"), proposedFile(QStringLiteral("csv")),
                                               QStringLiteral("CSV (*.csv)"));
    // An empty path ends the export without a message.
    if (path.isEmpty())
        return;
    path = withSuffix(path, QStringLiteral("csv"));
    try {
        Recap::writeCsv(*t, path);
    } catch (const AppError& e) {
        MsgBox::show(this, e.description(), QStringLiteral("Error"), MsgBox::Critical);
        // After a failure no success message follows.
        return;
    }
    MsgBox::show(this, QStringLiteral("Data tersimpan di ") + QDir::toNativeSeparators(path), kInfo,
                 MsgBox::Information);
}

void formREKAPABSEN::cmdPDF_Click()
{
    const Recap::Table* t = tableToExport();
    if (!t)
        return;
    QString path = FileDialog::getSaveFileName(this, QStringLiteral("Simpan PDF"), proposedFile(QStringLiteral("pdf")),
                                               QStringLiteral("PDF (*.pdf)"));
    if (path.isEmpty())
        return;
    path = withSuffix(path, QStringLiteral("pdf"));
    try {
        Recap::writePdf(*t, path, extraPage());
    } catch (const AppError& e) {
        MsgBox::show(this, e.description(), QStringLiteral("Error"), MsgBox::Critical);
        return;
    }
    MsgBox::show(this, QStringLiteral("Data tersimpan di ") + QDir::toNativeSeparators(path), kInfo,
                 MsgBox::Information);
}

void formREKAPABSEN::cmdCETAK_Click()
{
    const Recap::Table* t = tableToExport();
    if (!t)
        return;
    QPrinter printer(QPrinter::HighResolution);
    // The printer's document name joins the table's title and period.
    printer.setDocName(t->title + QStringLiteral(" - ") + t->period);
    QPrintDialog dialog(&printer, this);
    // Cancelling the print dialog prints nothing.
    if (dialog.exec() != QDialog::Accepted)
        return;
    try {
        // Printing errors are reported; success shows no message.
        Recap::paintTable(&printer, *t, extraPage());
    } catch (const AppError& e) {
        MsgBox::show(this, e.description(), QStringLiteral("Error"), MsgBox::Critical);
    }
}
