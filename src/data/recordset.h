#pragma once
#include "data/connection.h"

#include <QSqlRecord>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>

// A client-side snapshot of the rows of one table, which can change columns
// (picture columns included) or add a row and write it back. Updates find
// their row by the table's key, or by every original value when it has none,
// and fail when that row is gone or changed meanwhile.
class Recordset {
public:
    Recordset(const Connection& cn, const QString& table, const QString& where = {},
              const QVariantList& values = {}, const QString& orderBy = {});

    int recordCount() const { return int(m_rows.size()); }
    bool isEOF() const { return m_pos >= m_rows.size() || m_pos < 0; }
    void moveFirst() { m_pos = 0; }
    void moveNext() { if (m_pos < m_rows.size()) ++m_pos; }
    int position() const { return int(m_pos); }

    int fieldCount() const { return m_fields.count(); }
    QString fieldName(int i) const { return m_fields.fieldName(i); }
    int fieldIndex(const QString& column) const;  // fails when absent
    int fieldType(const QString& column) const;   // ADO type code

    QVariant value(const QString& column) const;
    void setValue(const QString& column, const QVariant& v);
    void addNew();
    void update();
    void close();
    bool isOpen() const { return m_open; }

private:
    struct Row {
        QVector<QVariant> values;
        QVector<QVariant> original;
        QVector<bool> dirty;
        bool isNew = false;
    };
    Row& current();
    const Row& current() const;

    Connection m_cn;
    QString m_table;
    QSqlRecord m_fields;
    QVector<int> m_adoTypes;
    QStringList m_keys;
    QVector<Row> m_rows;
    qsizetype m_pos = 0;
    bool m_open = true;
};

using RecordsetPtr = std::unique_ptr<Recordset>;
