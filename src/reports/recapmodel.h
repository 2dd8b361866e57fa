#pragma once
#include "reports/recaptable.h"

#include <QAbstractTableModel>

// Shows a recap table in a grid; rows set apart (absent) get a tint.
class RecapModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setTable(const Recap::Table& t);
    const Recap::Table& table() const { return m_table; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    Recap::Table m_table;
};

#include <QTableView>

// A recap grid that asks for the width of all its columns and the height of
// a screenful of rows, so its window opens showing them.
class RecapGrid : public QTableView {
    Q_OBJECT
public:
    using QTableView::QTableView;
    static constexpr int kShownRows = 15;
    QSize sizeHint() const override;
};

// Column widths on screen in proportion to the table's widths on paper.
void sizeColumns(QTableView* grid, const Recap::Table& t);
