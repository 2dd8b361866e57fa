#include "data/fieldtypes.h"

#include "data/sql.h"

#include <QHash>
#include <QRegularExpression>

namespace {
// Order matters, because the tests look for words inside the name: "DATETIME" also contains DATE
// and TIME, so it is tested first, and "SMALLINT" is tested before "INT". An empty declaration
// gives Variant, and any other unrecognised text, such as "VARCHAR(30)", gives VarWChar.
int fromDeclared(const QString& declared)
{
    const QString t = declared.toUpper();
    if (t.contains(u"DATETIME") || t.contains(u"TIMESTAMP")) return Ado::DBTimeStamp;
    if (t.contains(u"DATE")) return Ado::DBDate;
    if (t.contains(u"TIME")) return Ado::DBTime;
    if (t.contains(u"BOOL") || t == u"BIT") return Ado::Boolean;
    if (t.contains(u"SMALLINT")) return Ado::SmallInt;
    if (t.contains(u"INT")) return Ado::Integer;
    if (t.contains(u"REAL") || t.contains(u"FLOA") || t.contains(u"DOUB")) return Ado::Double;
    if (t.contains(u"NUMERIC") || t.contains(u"DECIMAL") || t.contains(u"MONEY")) return Ado::Numeric;
    if (t.contains(u"BLOB") || t.contains(u"BINARY") || t.contains(u"IMAGE")) return Ado::LongVarBinary;
    if (t.isEmpty()) return Ado::Variant;
    return Ado::VarWChar;
}

int fromMetaType(const QMetaType& m)
{
    switch (m.id()) {
    case QMetaType::Short: return Ado::SmallInt;
    case QMetaType::Int: return Ado::Integer;
    case QMetaType::UInt: return 19;
    case QMetaType::LongLong: return Ado::BigInt;
    case QMetaType::ULongLong: return 21;
    case QMetaType::Float: return Ado::Single;
    case QMetaType::Double: return Ado::Double;
    case QMetaType::Bool: return Ado::Boolean;
    case QMetaType::QDate: return Ado::DBDate;
    case QMetaType::QTime: return Ado::DBTime;
    case QMetaType::QDateTime: return Ado::DBTimeStamp;
    case QMetaType::QByteArray: return Ado::LongVarBinary;
    case QMetaType::QString: return Ado::VarWChar;
    default: return Ado::Variant;
    }
}

// Keyed by connection name, connection string and upper-case table. Each entry maps an upper-case
// column name to its declared type. It is never cleared, so types read once stay for the rest of
// the run.
QHash<QString, QHash<QString, QString>> declaredCache;
}

int adoTypeOf(const Connection& cn, const QString& table, const QSqlField& field)
{
    if (cn.engine() != Engine::Sqlite) return fromMetaType(field.metaType());
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!plainName.match(table).hasMatch()) return fromMetaType(field.metaType());
    const QString cacheKey = cn.name() + u'|' + cn.connectionString() + u'|' + table.toUpper();
    auto it = declaredCache.find(cacheKey);
    if (it == declaredCache.end()) {
        QHash<QString, QString> types;
        // In table_info rows, index 1 is the column name and index 2 is its declared type.
        QSqlQuery q = runQuery(cn, QStringLiteral("PRAGMA table_info(%1)").arg(table));
        while (q.next()) types.insert(q.value(1).toString().toUpper(), q.value(2).toString());
        it = declaredCache.insert(cacheKey, types);
    }
    // The column name is compared in upper case, so "nip" and "NIP" find the same declaration.
    const auto declared = it->find(field.name().toUpper());
    return declared == it->end() ? fromMetaType(field.metaType()) : fromDeclared(*declared);
}
