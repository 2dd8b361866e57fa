#pragma once
#include <QAbstractTableModel>
#include <QBrush>
#include <QList>
#include <QString>

// The rows of the browse window (KODE, KETERANGAN) in the order shown. A
// row's shading belongs to its place on screen, first row grey, next white,
// so filling and sorting touch no colours.
class BrowseModel : public QAbstractTableModel {
public:
    // One listed code; a Null column is an empty text.
    struct Row {
        QString kode;
        QString keterangan;
    };

    explicit BrowseModel(QObject* parent = nullptr);

    // Replaces the rows; with none the grid still shows one empty row.
    void setRows(QList<Row> rows);
    // The first row, top down, whose text in column, upper-cased, matches
    // the wildcard pattern; -1 for none or an invalid pattern.
    int findRow(int column, const QString& pattern) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Sets a column's header text (DisplayRole or EditRole).
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;
    // Stable sort by the column's text, compared code unit by code unit;
    // descending keeps equal rows in their present order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    static const QString& text(const Row& row, int column) { return column == 0 ? row.kode : row.keterangan; }

    QList<Row> m_rows;
    QList<Row> m_upper; // the same rows upper-cased, what the search compares
    QString m_header[2];
    QBrush m_even, m_odd;
};
