/*
 * Shows a Recap::Table in a Qt table view. RecapModel keeps its own copy of the table and answers
 * the view from its columns, rows and marked flags. RecapGrid asks for the full header length plus
 * a fixed number of rows as its size. sizeColumns sets each column's width from the table's
 * widths, then calls updateGeometry so a layout asks sizeHint again and picks up the new header
 * length.
 */
#include "reports/recapmodel.h"

#include <QColor>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

void RecapModel::setTable(const Recap::Table& t)
{
    // The reset makes attached views drop and re-read every row and column count, since the whole
    // table is replaced at once.
    beginResetModel();
    m_table = t;
    endResetModel();
}

int RecapModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_table.rows.size());
}

int RecapModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_table.columns.size());
}

QVariant RecapModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_table.rows.size())
        return {};
    const QStringList& row = m_table.rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        // A row with fewer fields than there are columns shows empty cells instead of reading past
        // its end.
        return index.column() < row.size() ? row.at(index.column()) : QString();
    case Qt::BackgroundRole:
        // marked may be shorter than rows; rows past its end get no tint.
        if (index.row() < m_table.marked.size() && m_table.marked.at(index.row()))
            return QColor(255, 225, 225);
        return {};
    default:
        return {};
    }
}

QVariant RecapModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section < m_table.columns.size() ? m_table.columns.at(section) : QVariant();
    // The vertical header shows row numbers counted from 1.
    return section + 1;
}

QSize RecapGrid::sizeHint() const
{
    // A screenful whatever is loaded yet: the month is read after the window opens.
    const int rows = kShownRows;
    const int frame = 2 * frameWidth();
    return QSize(verticalHeader()->sizeHint().width() + horizontalHeader()->length() + frame +
                     verticalScrollBar()->sizeHint().width(),
                 horizontalHeader()->sizeHint().height() + rows * verticalHeader()->defaultSectionSize() + frame);
}

void sizeColumns(QTableView* grid, const Recap::Table& t)
{
    // Fixed widths: measuring the contents of every row would cost seconds on a large branch.
    const QFontMetrics fm = grid->fontMetrics();
    const int unit = fm.horizontalAdvance(QLatin1Char('0')) + 1; // dates and times are digits
    for (int c = 0; c < t.columns.size(); ++c) {
        // A column with no width in the table gets 10 units.
        const int w = c < t.widths.size() ? t.widths.at(c) : 10;
        // Example: a '0' advance of 7 gives a unit of 8, so width 10 gives 10*8+12 = 92 pixels,
        // unless the header text plus 16 is wider.
        grid->setColumnWidth(c, qMax(w * unit + 12, fm.horizontalAdvance(t.columns.at(c)) + 16));
    }
    grid->updateGeometry();
}
