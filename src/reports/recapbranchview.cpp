/*
 * Shows every branch's recap in a sortable grid, with a bar chart of late arrivals beneath it.
 * RecapBranchModel keeps the BranchRecap, sorts its rows in place and rebuilds its table from
 * them, so the grid, CSV and PDF share the on-screen order. The page reads through
 * Recap::readBranches when the button is clicked, and on every model reset it redraws the chart
 * from the model's rows. A double click emits branchChosen, and extraPage hands the printer a
 * painter that draws the same chart.
 */
#include "reports/recapbranchview.h"

#include "data/apperror.h"
#include "data/utility.h"
#include "shell/msgbox.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDateEdit>
#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>
#include <QValueAxis>

void RecapBranchModel::setRecap(const Recap::BranchRecap& r)
{
    m_recap = r;
    // A new recap is sorted by the remembered column and order before its table is built, so
    // reading again keeps the user's sort.
    Recap::sortBranches(m_recap.rows, m_column, m_order);
    setTable(Recap::branchTable(m_recap));
}

void RecapBranchModel::sort(int column, Qt::SortOrder order)
{
    // A column outside the enum, such as -1 when the header has no sort column, leaves the rows as
    // they are.
    if (column < 0 || column >= Recap::bcColumns)
        return;
    m_column = column;
    m_order = order;
    setRecap(m_recap);
}

namespace RecapCharts {
QChart* lateByBranch(const QList<QPair<QString, int>>& bars)
{
    auto* set = new QBarSet(QStringLiteral("Terlambat"));
    set->setObjectName(QStringLiteral("setTELATCABANG"));
    QStringList codes;
    int top = 0;
    for (const auto& [code, late] : bars) {
        *set << late;
        codes << code;
        top = qMax(top, late);
    }
    auto* series = new QBarSeries;
    series->append(set);
    auto* chart = new QChart;
    chart->setTitle(QStringLiteral("Karyawan terlambat per cabang"));
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->hide();
    chart->addSeries(series);
    auto* cats = new QBarCategoryAxis;
    cats->append(codes);
    auto* values = new QValueAxis;
    // The value axis reaches at least 1, so an all-zero chart still has a scale; a top of 3 gives
    // 0 to 3 with four ticks, and there are never more than six ticks.
    values->setRange(0, qMax(1, top));
    values->setLabelFormat(QStringLiteral("%d"));
    values->setTickCount(qMin(qMax(1, top), 5) + 1);
    chart->addAxis(cats, Qt::AlignBottom);
    chart->addAxis(values, Qt::AlignLeft);
    series->attachAxis(cats);
    series->attachAxis(values);
    return chart;
}
} // namespace RecapCharts

RecapBranchesPage::RecapBranchesPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("RecapBranchesPage"));
    m_model = new RecapBranchModel(this);
    optHARIAN = new QRadioButton(QStringLiteral("Harian"), this);
    optHARIAN->setObjectName(QStringLiteral("optHARIAN"));
    optBULANAN = new QRadioButton(QStringLiteral("Bulanan"), this);
    optBULANAN->setObjectName(QStringLiteral("optBULANAN"));
    optBULANAN->setChecked(true);
    dtpCABANG = new QDateEdit(this);
    dtpCABANG->setObjectName(QStringLiteral("dtpCABANG"));
    dtpCABANG->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    dtpCABANG->setCalendarPopup(true);
    cmdCABANG = new QPushButton(QStringLiteral("Tampilkan"), this);
    cmdCABANG->setObjectName(QStringLiteral("cmdCABANG"));
    lblCABANG = new QLabel(this);
    lblCABANG->setObjectName(QStringLiteral("lblCABANG"));
    lblCABANG->setTextFormat(Qt::PlainText);
    lblCABANG->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);

    FLEX_CABANG = new QTableView(this);
    FLEX_CABANG->setObjectName(QStringLiteral("FLEX_CABANG"));
    FLEX_CABANG->setModel(m_model);
    FLEX_CABANG->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FLEX_CABANG->setSelectionBehavior(QAbstractItemView::SelectRows);
    FLEX_CABANG->setSelectionMode(QAbstractItemView::SingleSelection);
    // The indicator is set before sorting is enabled, because enabling it sorts at once by the
    // current indicator; the first sort is then by code, ascending, as the model starts.
    FLEX_CABANG->horizontalHeader()->setSortIndicator(Recap::bcCode, Qt::AscendingOrder);
    FLEX_CABANG->setSortingEnabled(true);
    FLEX_CABANG->setToolTip(QStringLiteral("Klik judul kolom untuk mengurutkan; klik dua kali untuk melihat "
                                           "rekap bulanan cabang"));
    chartTELATCABANG = new QChartView(this);
    chartTELATCABANG->setObjectName(QStringLiteral("chartTELATCABANG"));
    chartTELATCABANG->setRenderHint(QPainter::Antialiasing);
    chartTELATCABANG->setMinimumHeight(180);

    auto* bar = new QHBoxLayout;
    bar->addWidget(optHARIAN);
    bar->addWidget(optBULANAN);
    bar->addWidget(new QLabel(QStringLiteral("Tanggal"), this));
    bar->addWidget(dtpCABANG);
    bar->addWidget(cmdCABANG);
    bar->addStretch(1);
    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(FLEX_CABANG);
    split->addWidget(chartTELATCABANG);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    split->setChildrenCollapsible(false);
    auto* box = new QVBoxLayout(this);
    box->addLayout(bar);
    box->addWidget(lblCABANG);
    box->addWidget(split, 1);

    connect(cmdCABANG, &QPushButton::clicked, this,
            [this] { showBranches(dtpCABANG->date(), optBULANAN->isChecked()); });
    // Re-sorting replaces the rows; the chart follows their order.
    connect(m_model, &QAbstractItemModel::modelReset, this, &RecapBranchesPage::refreshChart);
    connect(FLEX_CABANG, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
        const auto& rows = m_model->recap().rows;
        // Sends the period's first day: the 1st for a month read, the day itself for a day read.
        // An index outside the rows is ignored.
        if (i.row() >= 0 && i.row() < rows.size())
            emit branchChosen(rows.at(i.row()).branch, m_model->recap().period.first);
    });
}

void RecapBranchesPage::setDate(const QDate& d)
{
    dtpCABANG->setDate(d);
}

QDate RecapBranchesPage::date() const
{
    return dtpCABANG->date();
}

bool RecapBranchesPage::isMonth() const
{
    // Follows the recap shown, not the radio buttons; before any read both period dates are
    // invalid and equal, so this is false.
    return !m_model->recap().period.isDay();
}

void RecapBranchesPage::showBranches(const QDate& date, bool month)
{
    try {
        // Reads before touching any widget, so when AppError is thrown the buttons, date and grid
        // still show the previous recap; today is the server's date.
        const Recap::BranchRecap r = Recap::readBranches(date, month, getSERVERDATE().date());
        optBULANAN->setChecked(month);
        optHARIAN->setChecked(!month);
        dtpCABANG->setDate(date);
        m_model->setRecap(r);
        sizeColumns(FLEX_CABANG, m_model->table());
        const QStringList& lines = m_model->table().summary;
        lblCABANG->setText(lines.join(u'\n'));
        lblCABANG->setToolTip(lines.join(u'\n'));
        // One line height per summary line plus 4, with at least one line, so an empty summary
        // still keeps the label's row.
        lblCABANG->setFixedHeight(lblCABANG->fontMetrics().lineSpacing() * int(qMax<qsizetype>(1, lines.size())) + 4);
    } catch (const AppError& e) {
        MsgBox::show(this, e.description());
    }
}

void RecapBranchesPage::refreshChart()
{
    // The new chart is set before the old one is deleted, because setChart releases the previous
    // chart without deleting it.
    QChart* old = chartTELATCABANG->chart();
    chartTELATCABANG->setChart(RecapCharts::lateByBranch(Recap::lateByBranch(m_model->recap())));
    delete old;
}

Recap::PagePainter RecapBranchesPage::extraPage() const
{
    const auto bars = Recap::lateByBranch(m_model->recap());
    // Bars are captured by value, so the painter does not depend on the page. The chart is laid
    // out 900 wide in the area's aspect and drawn into its top half: an area of 180 by 250 gives a
    // 900 by 625 scene in a 180 by 125 target.
    return [bars](QPainter& painter, const QRectF& area) {
        QGraphicsScene scene;
        QChart* chart = RecapCharts::lateByBranch(bars);
        scene.addItem(chart); // the scene deletes it
        const QRectF size(0, 0, 900, 900 * area.height() / area.width() * 0.5);
        chart->setGeometry(size);
        scene.setSceneRect(size);
        const QRectF target(area.x(), area.y(), area.width(), area.height() * 0.5);
        scene.render(&painter, target, size, Qt::KeepAspectRatio);
    };
}
