/*
 * Serves the browse window's two-column list to a view. setRows fills it and keeps an upper-cased
 * copy of each row alongside for findRow. sort reorders both lists together and remaps persistent
 * indexes, so m_rows and m_upper always keep the same length and order. An empty list still
 * reports one row, which data leaves blank.
 */
#include "data/browsemodel.h"

#include "data/wildcard.h"

#include <QGuiApplication>
#include <QPalette>
#include <algorithm>
#include <numeric>

BrowseModel::BrowseModel(QObject* parent) : QAbstractTableModel(parent) {}

void BrowseModel::setRows(QList<Row> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    m_upper.clear();
    m_upper.reserve(m_rows.size());
    for (const Row& r : std::as_const(m_rows))
        m_upper.append({r.kode.toUpper(), r.keterangan.toUpper()});
    // The same stripes as colorROW gives a grid, read when the list is filled.
    m_even = QGuiApplication::palette().color(QPalette::Button);
    m_odd = QColor(255, 255, 255);
    endResetModel();
}

int BrowseModel::findRow(int column, const QString& pattern) const
{
    if (column < 0 || column > 1)
        return -1;
    const Wildcard::Pattern p(pattern);
    if (!p.isValid())
        return -1;
    // The pattern is tried on m_upper, so it matches against upper-case text; the first hit from
    // the top wins.
    for (qsizetype r = 0; r < m_rows.size(); ++r)
        if (p.matches(text(m_upper.at(r), column)))
            return int(r);
    // The empty row of an empty list has an empty text.
    return m_rows.isEmpty() && p.matches(QString()) ? 0 : -1;
}

int BrowseModel::rowCount(const QModelIndex& parent) const
{
    // An empty list reports one row; data answers nothing for it, so that row shows empty and
    // unshaded.
    return parent.isValid() ? 0 : int(std::max<qsizetype>(m_rows.size(), 1));
}

int BrowseModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant BrowseModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    if (role == Qt::DisplayRole)
        return text(m_rows.at(index.row()), index.column());
    if (role == Qt::BackgroundRole)
        return index.row() % 2 == 0 ? m_even : m_odd;
    return {};
}

QVariant BrowseModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 2)
        return m_header[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool BrowseModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role)
{
    if (orientation != Qt::Horizontal || section < 0 || section > 1 ||
        (role != Qt::DisplayRole && role != Qt::EditRole))
        return false;
    m_header[section] = value.toString();
    emit headerDataChanged(orientation, section, section);
    return true;
}

void BrowseModel::sort(int column, Qt::SortOrder order)
{
    // Fewer than two rows, the placeholder row included, need no reordering.
    if (column < 0 || column > 1 || m_rows.size() < 2)
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Example: kode C, A, B sorted ascending gives shown [1, 2, 0] and place [2, 0, 1], so old row
    // 0 (C) ends at new row 2.
    QList<int> shown(m_rows.size()); // shown[new row] = old row
    std::iota(shown.begin(), shown.end(), 0);
    const auto key = [&](int r) -> const QString& { return text(m_rows.at(r), column); };
    if (order == Qt::AscendingOrder)
        std::stable_sort(shown.begin(), shown.end(), [&](int a, int b) { return key(a) < key(b); });
    else
        std::stable_sort(shown.begin(), shown.end(), [&](int a, int b) { return key(b) < key(a); });

    QList<Row> rows, upper;
    rows.reserve(m_rows.size());
    upper.reserve(m_rows.size());
    QList<int> place(m_rows.size()); // place[old row] = new row
    for (int n = 0; n < shown.size(); ++n) {
        // Moved out of the old lists, which are replaced just after. rows and upper are filled in
        // the same order, so the search stays aligned with what is shown.
        rows.append(std::move(m_rows[shown.at(n)]));
        upper.append(std::move(m_upper[shown.at(n)]));
        place[shown.at(n)] = n;
    }
    m_rows = std::move(rows);
    m_upper = std::move(upper);

    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    // Each persistent index keeps its column and follows its row to the new place, so a selection
    // stays on the same item.
    for (const QModelIndex& i : before)
        after << index(place.at(i.row()), i.column());
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
