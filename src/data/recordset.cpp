/*
 * Reads every matching row of one table into memory when constructed, along with the column list,
 * each column's ADO type and the primary key columns. A position, moved by moveFirst and moveNext,
 * picks the current row. value, setValue and update act on that row and throw when the position is
 * past the end or the recordset is closed. setValue marks a column dirty, and addNew appends an
 * empty new row and moves to it. update writes only the dirty columns, then makes the current
 * values the new originals.
 */
#include "data/recordset.h"

#include "data/apperror.h"
#include "data/fieldtypes.h"
#include "data/sql.h"

#include <QSqlIndex>

namespace {
const QString kNoField = QStringLiteral(
    "Item cannot be found in the collection corresponding to the requested name or ordinal.");
}

Recordset::Recordset(const Connection& cn, const QString& table, const QString& where,
                     const QVariantList& values, const QString& orderBy)
    : m_cn(cn), m_table(table)
{
    QString sql = QStringLiteral("SELECT * FROM ") + table;
    if (!where.trimmed().isEmpty()) sql += QStringLiteral(" WHERE ") + where;
    if (!orderBy.isEmpty()) sql += QStringLiteral(" ORDER BY ") + orderBy;
    QSqlQuery q = runQuery(cn, sql, values);
    m_fields = q.record();
    for (int i = 0; i < m_fields.count(); ++i) m_adoTypes.append(adoTypeOf(cn, table, m_fields.field(i)));
    while (q.next()) {
        Row r;
        for (int i = 0; i < m_fields.count(); ++i) r.values.append(q.value(i));
        r.original = r.values;
        r.dirty = QVector<bool>(m_fields.count(), false);
        m_rows.append(r);
    }
    // With no primary index m_keys stays empty, and update matches on the original values instead.
    const QSqlIndex pk = cn.db().primaryIndex(table);
    for (int i = 0; i < pk.count(); ++i) m_keys.append(pk.fieldName(i));
}

int Recordset::fieldIndex(const QString& column) const
{
    const int i = m_fields.indexOf(column);
    if (i < 0) throw AppError(kNoField);
    return i;
}

int Recordset::fieldType(const QString& column) const
{
    return m_adoTypes.at(fieldIndex(column));
}

Recordset::Row& Recordset::current()
{
    if (!m_open || isEOF())
        throw AppError(QStringLiteral("Either BOF or EOF is True, or the current record has been deleted."));
    return m_rows[m_pos];
}

const Recordset::Row& Recordset::current() const
{
    return const_cast<Recordset*>(this)->current();
}

QVariant Recordset::value(const QString& column) const
{
    const int i = fieldIndex(column);
    return current().values.at(i);
}

void Recordset::setValue(const QString& column, const QVariant& v)
{
    const int i = fieldIndex(column);
    Row& r = current();
    r.values[i] = v;
    r.dirty[i] = true;
}

void Recordset::addNew()
{
    Row r;
    // Columns never set stay out of the INSERT, since update writes only dirty ones.
    r.values = QVector<QVariant>(m_fields.count());
    r.original = r.values;
    r.dirty = QVector<bool>(m_fields.count(), false);
    r.isNew = true;
    m_rows.append(r);
    m_pos = m_rows.size() - 1;
}

void Recordset::update()
{
    Row& r = current();
    QStringList columns;
    QVariantList values;
    for (int i = 0; i < m_fields.count(); ++i) {
        if (!r.dirty[i]) continue;
        columns << m_fields.fieldName(i);
        values << r.values[i];
    }
    // Nothing dirty means no statement is sent, and a new row stays new.
    if (columns.isEmpty()) return;
    if (r.isNew) {
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i) marks << QStringLiteral("?");
        execSQL(m_cn, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                          .arg(m_table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                values);
    } else {
        QStringList sets;
        for (const QString& c : columns) sets << c + QStringLiteral(" = ?");
        QStringList conds;
        // Without a key, every column except LongVarBinary ones is compared, so picture columns
        // take no part in finding the row.
        const QStringList keyColumns = [&] {
            if (!m_keys.isEmpty()) return m_keys;
            QStringList all;
            for (int i = 0; i < m_fields.count(); ++i)
                if (m_adoTypes[i] != Ado::LongVarBinary) all << m_fields.fieldName(i);
            return all;
        }();
        for (const QString& k : keyColumns) {
            const QVariant old = r.original[fieldIndex(k)];
            // A null original becomes IS NULL with nothing bound, since "= ?" would not match it.
            // Key values follow the SET values, matching the placeholders: for a key kd with
            // original 'A' and a changed nama, "UPDATE T SET nama = ? WHERE kd = ?" gets [new
            // nama, 'A'].
            if (old.isNull()) {
                conds << k + QStringLiteral(" IS NULL");
            } else {
                conds << k + QStringLiteral(" = ?");
                values << old;
            }
        }
        const int n = execSQL(m_cn, QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                                        .arg(m_table, sets.join(QStringLiteral(", ")),
                                             conds.join(QStringLiteral(" AND "))),
                              values);
        // No changed row means the row was deleted or a compared value changed since it was read;
        // the throw leaves the row's dirty marks and originals as they were.
        if (n == 0)
            throw AppError(QStringLiteral("Row cannot be located for updating. Some values may have been "
                                          "changed since it was last read."));
    }
    r.original = r.values;
    r.dirty.fill(false);
    r.isNew = false;
}

void Recordset::close()
{
    m_rows.clear();
    m_open = false;
}
