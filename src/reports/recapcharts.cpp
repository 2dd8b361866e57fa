#include "reports/recapcharts.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QFontMetrics>
#include <QGraphicsScene>
#include <QHorizontalBarSeries>
#include <QPainter>
#include <QValueAxis>

namespace RecapCharts {
namespace {

// The charts' axis labels; a name that does not fit its row's height is
// shown as "…" by the chart, so the window sizes the chart from this font.
QFont labelFont()
{
    QFont f;
    f.setPointSize(8);
    return f;
}
// Room above and below each axis label, as the chart keeps it.
constexpr int kLabelRoom = 12;

QChart* barChart(const QString& title, QAbstractBarSeries* series, const QStringList& categories, bool horizontal,
                 int maxValue)
{
    auto* chart = new QChart;
    chart->setTitle(title);
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->hide();
    chart->addSeries(series);
    auto* cats = new QBarCategoryAxis;
    cats->append(categories);
    cats->setLabelsFont(labelFont());
    auto* values = new QValueAxis;
    values->setRange(0, qMax(1, maxValue));
    values->setLabelFormat(QStringLiteral("%d"));
    values->setTickCount(qMin(qMax(1, maxValue), 5) + 1);
    chart->addAxis(cats, horizontal ? Qt::AlignLeft : Qt::AlignBottom);
    chart->addAxis(values, horizontal ? Qt::AlignBottom : Qt::AlignLeft);
    series->attachAxis(cats);
    series->attachAxis(values);
    return chart;
}

// A round upper end for a value axis, so that its five steps fall on whole numbers.
int niceMax(int v)
{
    if (v <= 5)
        return qMax(1, v);
    int unit = 5;
    while (unit * 10 < v)
        unit *= 10;
    return (v + unit - 1) / unit * unit;
}
} // namespace

int heightFor(const Recap::ChartData& c)
{
    const int line = QFontMetrics(labelFont()).height();
    // A category axis gives each name an equal share of the plot's height;
    // the title, the value axis and the margins come on top.
    const int names = int(c.minutesByEmployee.size()) + 1;
    return qMax(180, names * (line + kLabelRoom) + 6 * line + 60);
}

QString label(const QString& name)
{
    return name.size() <= kLabelChars ? name : name.left(kLabelChars - 1) + QChar(0x2026);
}

QChart* lateByDay(const Recap::ChartData& c)
{
    auto* set = new QBarSet(QStringLiteral("Terlambat"));
    set->setObjectName(QStringLiteral("setTELATHARI"));
    QStringList days;
    int top = 0;
    for (const auto& [day, late] : c.lateByDay) {
        *set << late;
        days << day.toString(QStringLiteral("dd"));
        top = qMax(top, late);
    }
    auto* series = new QBarSeries;
    series->append(set);
    return barChart(QStringLiteral("Karyawan terlambat per hari kerja"), series, days, false, niceMax(top));
}

QChart* lateMinutes(const Recap::ChartData& c)
{
    auto* set = new QBarSet(QStringLiteral("Menit telat"));
    set->setObjectName(QStringLiteral("setTELATKARYAWAN"));
    QStringList names;
    int top = 0;
    // A horizontal chart draws its first category at the bottom: the most late goes last.
    for (auto it = c.minutesByEmployee.crbegin(); it != c.minutesByEmployee.crend(); ++it) {
        *set << it->second;
        names << label(it->first);
        top = qMax(top, it->second);
    }
    auto* series = new QHorizontalBarSeries;
    series->append(set);
    QString title = QStringLiteral("Total telat per karyawan (menit)");
    if (c.employeesLate > c.minutesByEmployee.size())
        title += QStringLiteral(", %1 teratas dari %2").arg(c.minutesByEmployee.size()).arg(c.employeesLate);
    return barChart(title, series, names, true, niceMax(top));
}

void paint(QPainter& painter, const QRectF& area, const Recap::ChartData& c)
{
    // Laid out at screen size, then scaled into the page's area.
    const double gap = area.height() * 0.03;
    const QRectF top(area.x(), area.y(), area.width(), (area.height() - gap) * 0.45);
    const QRectF bottom(area.x(), top.bottom() + gap, area.width(), area.height() - top.height() - gap);
    const std::pair<QChart*, QRectF> charts[] = {{lateByDay(c), top}, {lateMinutes(c), bottom}};
    for (const auto& [chart, target] : charts) {
        QGraphicsScene scene;
        scene.addItem(chart); // the scene deletes it
        const QRectF size(0, 0, 900, 900 * target.height() / target.width());
        chart->setGeometry(size);
        scene.setSceneRect(size);
        scene.render(&painter, target, size, Qt::KeepAspectRatio);
    }
}

} // namespace RecapCharts
