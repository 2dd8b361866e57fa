#pragma once
#include "reports/recaptable.h"

#include <QRectF>

class QChart;
class QPainter;

// The month's two bar charts, drawn alike in the window and on the PDF's last page.
namespace RecapCharts {
// Late arrivals on each working day of the month.
QChart* lateByDay(const Recap::ChartData& c);
// Total lateness in minutes of the most late employees.
QChart* lateMinutes(const Recap::ChartData& c);
// Both charts, one above the other, into an area of a page.
void paint(QPainter& painter, const QRectF& area, const Recap::ChartData& c);
// The height a chart of the window needs to show every employee's name on its axis.
int heightFor(const Recap::ChartData& c);
// How long an employee's name may be on the chart's axis.
inline constexpr int kLabelChars = 24;
// The axis label of a name.
QString label(const QString& name);
} // namespace RecapCharts
