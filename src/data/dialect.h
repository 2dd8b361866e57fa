#pragma once
#include "data/connection.h"

#include <QString>

// The only place that writes SQL which differs between SQL Server,
// PostgreSQL and the embedded database. Everything else writes portable SQL
// and asks here.
namespace Dialect {
// "SELECT TOP 1 ..." on SQL Server, "... LIMIT 1" elsewhere.
QString selectTop1(Engine e, const QString& columns, const QString& from, const QString& where = {},
                   const QString& orderBy = {});
// Reads the server clock into a column named TGLSERVER.
QString serverClockSelect(Engine e);
// The server clock as an expression, to read it along with other columns.
QString serverClockExpression(Engine e);
// A condition true when the first character of the column is a digit;
// negate for "not a digit".
QString firstCharIsDigit(Engine e, const QString& column, bool negate = false);
// The first n characters of an expression.
QString left(Engine e, const QString& expression, int n);
// "column LIKE ? ESCAPE '!'" for a bound pattern made by likePrefix().
QString likeBound(const QString& column);
// A bound LIKE pattern matching text literally, followed by anything.
QString likePrefix(const QString& text);
// Name of another branch's AR database.
QString otherArDatabase(const QString& branchCode);
// A table of another database on the same server, or attached to the
// embedded connection (PostgreSQL: imported as a schema) under the database name.
QString crossDatabaseTable(Engine e, const QString& database, const QString& table);
// The head-office HR table, through the linked server on SQL Server; on
// PostgreSQL a foreign table in the user database's schema HRD.
QString hrTable(Engine e, const QString& linkedServer);
// Quotes an identifier taken from the program's own constants.
QString quoteName(Engine e, const QString& name);
} // namespace Dialect
