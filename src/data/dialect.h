#pragma once
#include "data/connection.h"

#include <QString>
#include <QStringList>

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
// A checksum of the columns' values computed where the rows are, so that a
// changed row can be told from an unchanged one without reading it.
QString checksum(Engine e, const QStringList& columns);
// The stored length of a column's value in bytes; NULL for NULL.
QString storedLength(Engine e, const QString& column);
// Reads the employee tables' change counters (TABEL, VERSI) that the
// schema's triggers keep; empty where the engine's schema has none.
QString changeCounterSelect(Engine e);
// Reads (TABEL, NIP) of the employee numbers changed since two counter
// values, bound in that order: DATAKARYAWAN's, then DATAKARYAWAN2's; empty
// where the engine's schema keeps no number per row.
QString changedRowsSelect(Engine e);
// A text column selected under its own name, compared byte by byte, so that
// rows come in the same order on every engine.
QString binaryOrdered(Engine e, const QString& column);
// A column of template text selected for reading many: as bytes where that
// spares the driver a conversion of every character.
QString templateText(Engine e, const QString& column);
// A statement that readies a connection for reading large tables often
// (empty: nothing to do on this engine).
QString bulkReadSetup(Engine e);
// Quotes an identifier taken from the program's own constants.
QString quoteName(Engine e, const QString& name);
// Recap of attendance: date parts and "HH:MM" texts read on the server.
// True when a date column falls on a Sunday, whatever the server's settings.
QString isSunday(Engine e, const QString& column);
// The date part of a date column as text "yyyy-MM-dd".
QString dateText(Engine e, const QString& column);
// True when a text column holds exactly "HH:MM" (two digits, colon, two digits, minutes below 60).
QString isHourMinute(Engine e, const QString& column);
// The minutes of a "HH:MM" text column; use only where isHourMinute holds.
QString hourMinuteMinutes(Engine e, const QString& column);
// The expression without leading and trailing spaces.
QString trimmed(Engine e, const QString& expression);
// True when a column is NULL or holds nothing but spaces, whatever its type
// (a date column of an old schema may hold a blank text).
QString isBlank(Engine e, const QString& column);
// "SELECT TOP n ..." on SQL Server, "... LIMIT n" elsewhere.
QString selectTop(Engine e, int n, const QString& columns, const QString& from, const QString& where = {},
                  const QString& orderBy = {});

// The statement that opens a transaction holding the write lock from its
// start ("BEGIN IMMEDIATE" on the embedded database); empty where the
// reads take their locks themselves (SQL Server, see lockedRead).
QString beginWriteTransaction(Engine e);
// A table in a FROM clause whose rows read stay locked against other
// writers until the transaction ends (UPDLOCK, HOLDLOCK on SQL Server).
QString lockedRead(Engine e, const QString& table);
// The statement run first in such a transaction where neither of the above
// holds the lock (PostgreSQL: one lock per database for every write
// transaction, released at its end); empty elsewhere.
QString writeTransactionLock(Engine e);

// A station-local file of the embedded engine that must survive a power cut:
// the statements that make every commit durable before it returns.
QStringList durableLocalFile();
// A statement answering one row "ok" when the embedded file is sound.
QString localFileCheck();
} // namespace Dialect
