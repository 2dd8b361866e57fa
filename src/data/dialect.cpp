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

QString checksum(Engine e, const QStringList& columns)
{
    const QString list = columns.join(QStringLiteral(", "));
    switch (e) {
    case Engine::SqlServer:
        return QStringLiteral("BINARY_CHECKSUM(%1)").arg(list);
    // The row's text form tells NULL from an empty value; 64 bits of its MD5.
    case Engine::PostgreSql:
        return QStringLiteral("('x' || left(md5(ROW(%1, 0)::text), 16))::bit(64)::bigint").arg(list);
    case Engine::Sqlite:
        break;
    }
    // The embedded engine's function is registered on every connection.
    return QStringLiteral("ROW_CHECKSUM(%1)").arg(list);
}

QString storedLength(Engine e, const QString& column)
{
    switch (e) {
    case Engine::SqlServer:
        return QStringLiteral("DATALENGTH(%1)").arg(column);
    case Engine::PostgreSql:
        return QStringLiteral("octet_length(%1)").arg(column);
    case Engine::Sqlite:
        break;
    }
    return QStringLiteral("ROW_LENGTH(%1)").arg(column);
}

QString changeCounterSelect(Engine e)
{
    // The company's SQL Server databases are not ours to add triggers to.
    return e == Engine::SqlServer ? QString() : QStringLiteral("SELECT TABEL, VERSI FROM VERSIKARYAWAN ORDER BY TABEL");
}

QString changedRowsSelect(Engine e)
{
    return e == Engine::SqlServer ? QString()
                                  : QStringLiteral("SELECT TABEL, NIP FROM VERSIKARYAWANNIP WHERE (TABEL = "
                                                   "'DATAKARYAWAN' AND VERSI > ?) OR (TABEL = 'DATAKARYAWAN2' AND "
                                                   "VERSI > ?)");
}

QString binaryOrdered(Engine e, const QString& column)
{
    switch (e) {
    case Engine::SqlServer:
        return QStringLiteral("%1 COLLATE Latin1_General_BIN2 AS %1").arg(column);
    case Engine::PostgreSql:
        return QStringLiteral("%1 COLLATE \"C\" AS %1").arg(column);
    case Engine::Sqlite:
        break;
    }
    return column; // compared byte by byte already
}

QString templateText(Engine e, const QString& column)
{
    // The embedded driver would widen every character of the text to read it.
    return e == Engine::Sqlite ? QStringLiteral("CAST(%1 AS BLOB) AS %1").arg(column) : column;
}

QString bulkReadSetup(Engine e)
{
    // The embedded engine reads the file through memory instead of a read
    // call per page; the server needs nothing.
    return e == Engine::Sqlite ? QStringLiteral("PRAGMA mmap_size = 1073741824") : QString();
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

QString isSunday(Engine e, const QString& column)
{
    // DATEPART(weekday) follows SET DATEFIRST; days since a known Sunday do not.
    if (e == Engine::SqlServer)
        return QStringLiteral("(DATEDIFF(day, '19000107', %1) % 7 = 0)").arg(column);
    if (e == Engine::PostgreSql)
        return QStringLiteral("(EXTRACT(DOW FROM %1) = 0)").arg(column);
    return QStringLiteral("(strftime('%w', %1) = '0')").arg(column);
}

QString dateText(Engine e, const QString& column)
{
    if (e == Engine::SqlServer)
        return QStringLiteral("CONVERT(char(10), %1, 120)").arg(column);
    if (e == Engine::PostgreSql)
        return QStringLiteral("to_char(%1, 'YYYY-MM-DD')").arg(column);
    return QStringLiteral("date(%1)").arg(column);
}

QString isHourMinute(Engine e, const QString& column)
{
    if (e == Engine::SqlServer)
        return QStringLiteral("(%1 LIKE '[0-9][0-9]:[0-5][0-9]')").arg(column);
    if (e == Engine::PostgreSql)
        return QStringLiteral("(%1 ~ '^[0-9][0-9]:[0-5][0-9]$')").arg(column);
    return QStringLiteral("(%1 GLOB '[0-9][0-9]:[0-5][0-9]')").arg(column);
}

QString hourMinuteMinutes(Engine e, const QString& column)
{
    if (e == Engine::SqlServer)
        return QStringLiteral("(CAST(SUBSTRING(%1, 1, 2) AS int) * 60 + CAST(SUBSTRING(%1, 4, 2) AS int))").arg(column);
    return QStringLiteral("(CAST(substr(%1, 1, 2) AS INTEGER) * 60 + CAST(substr(%1, 4, 2) AS INTEGER))").arg(column);
}

QString trimmed(Engine e, const QString& expression)
{
    if (e == Engine::SqlServer)
        return QStringLiteral("LTRIM(RTRIM(%1))").arg(expression);
    return QStringLiteral("trim(%1)").arg(expression);
}

QString isBlank(Engine e, const QString& column)
{
    // PostgreSQL trims text only; the others read any type as text here.
    if (e == Engine::PostgreSql)
        return QStringLiteral("(%1 IS NULL OR trim(CAST(%1 AS text)) = '')").arg(column);
    return QStringLiteral("(%1 IS NULL OR LTRIM(%1) = '')").arg(column);
}

QString selectTop(Engine e, int n, const QString& columns, const QString& from, const QString& where,
                  const QString& orderBy)
{
    QString sql = e == Engine::SqlServer ? QStringLiteral("SELECT TOP %1 %2 FROM %3").arg(n).arg(columns, from)
                                         : QStringLiteral("SELECT %1 FROM %2").arg(columns, from);
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    if (!orderBy.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + orderBy;
    if (e != Engine::SqlServer)
        sql += QStringLiteral(" LIMIT %1").arg(n);
    return sql;
}

QString beginWriteTransaction(Engine e)
{
    return e == Engine::Sqlite ? QStringLiteral("BEGIN IMMEDIATE") : QString();
}

QString lockedRead(Engine e, const QString& table)
{
    return e == Engine::SqlServer ? table + QStringLiteral(" WITH (UPDLOCK, HOLDLOCK)") : table;
}

QString writeTransactionLock(Engine e)
{
    // A read of a missing row locks nothing on PostgreSQL, so a lock row-wise
    // cannot keep two allocations apart; the whole write transaction waits.
    return e == Engine::PostgreSql ? QStringLiteral("SELECT pg_advisory_xact_lock(7240101)") : QString();
}

QStringList durableLocalFile()
{
    // WAL keeps readers (the screen) and the writer (the replay) apart; FULL
    // syncs the log at every commit.
    return {QStringLiteral("PRAGMA journal_mode=WAL"), QStringLiteral("PRAGMA synchronous=FULL")};
}

QString localFileCheck()
{
    return QStringLiteral("PRAGMA quick_check");
}
} // namespace Dialect
