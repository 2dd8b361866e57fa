#include "data/dialect.h"

namespace Dialect {

QString selectTop1(Engine e, const QString& columns, const QString& from, const QString& where, const QString& orderBy)
{
    QString sql = e == Engine::SqlServer ? QStringLiteral("SELECT TOP 1 %1 FROM %2").arg(columns, from)
                                         : QStringLiteral("SELECT %1 FROM %2").arg(columns, from);
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    if (!orderBy.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + orderBy;
    if (e != Engine::SqlServer)
        sql += QStringLiteral(" LIMIT 1");
    return sql;
}

QString serverClockExpression(Engine e)
{
    switch (e) {
    case Engine::SqlServer:
        return QStringLiteral("GETDATE()");
    // A function of the schema scripts (the server's local time), so that a
    // test database can pin it as the embedded one does.
    case Engine::PostgreSql:
        return QStringLiteral("server_clock()");
    case Engine::Sqlite:
        break;
    }
    return QStringLiteral("SERVER_CLOCK()");
}

QString serverClockSelect(Engine e)
{
    return QStringLiteral("SELECT %1 AS TGLSERVER").arg(serverClockExpression(e));
}

QString firstCharIsDigit(Engine e, const QString& column, bool negate)
{
    if (e == Engine::SqlServer)
        return QStringLiteral("%1 %2LIKE '[0123456789]%'").arg(column, negate ? QStringLiteral("NOT ") : QString());
    if (e == Engine::PostgreSql)
        return QStringLiteral("%1 %2~ '^[0-9]'").arg(column, negate ? QStringLiteral("!") : QString());
    return QStringLiteral("%1 %2GLOB '[0-9]*'").arg(column, negate ? QStringLiteral("NOT ") : QString());
}

QString left(Engine e, const QString& expression, int n)
{
    return e == Engine::Sqlite ? QStringLiteral("substr(%1, 1, %2)").arg(expression).arg(n)
                               : QStringLiteral("LEFT(%1, %2)").arg(expression).arg(n);
}

QString likeBound(const QString& column)
{
    return QStringLiteral("%1 LIKE ? ESCAPE '!'").arg(column);
}

QString likePrefix(const QString& text)
{
    QString out;
    out.reserve(text.size() + 2);
    for (const QChar c : text) {
        // '[' is special to SQL Server's LIKE only; escaping it is harmless elsewhere.
        if (c == u'!' || c == u'%' || c == u'_' || c == u'[')
            out += u'!';
        out += c;
    }
    return out + u'%';
}

QString otherArDatabase(const QString& branchCode)
{
    return branchCode + QStringLiteral("_AR");
}

QString quoteName(Engine e, const QString& name)
{
    if (e == Engine::SqlServer) {
        QString n = name;
        return u'[' + n.replace(u']', QStringLiteral("]]")) + u']';
    }
    QString n = name;
    return u'"' + n.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

QString crossDatabaseTable(Engine e, const QString& database, const QString& table)
{
    if (e == Engine::SqlServer)
        return quoteName(e, database) + QStringLiteral(".dbo.") + table;
    return quoteName(e, database) + u'.' + table;
}

QString hrTable(Engine e, const QString& linkedServer)
{
    if (e == Engine::SqlServer) {
        const QString local = QStringLiteral("HRD.dbo.HR_KARYAWAN");
        return linkedServer.isEmpty() ? local : quoteName(e, linkedServer) + u'.' + local;
    }
    // Embedded: the attached HRD file. PostgreSQL: the schema HRD into which
    // the linked server's table is imported (db/postgresql/hrd-link.sql).
    return QStringLiteral("HRD.HR_KARYAWAN");
}

} // namespace Dialect
