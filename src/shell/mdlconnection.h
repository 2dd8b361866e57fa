#pragma once
#include "data/connection.h"
#include "data/recordset.h"

// The ODBC connection string for the installation's server (SQL Server or
// PostgreSQL, with the installation's port if it gives one). Values are
// braced so that a ";" in a password cannot add keywords.
QString makeCONNSTRING(const QString& login, const QString& password, const QString& database, const QString& server);
// A refused connection's description; where the server's certificate was
// not trusted, followed by what to change.
QString connectionFailure(const QString& description);
// Opens cn afresh on the installation's engine; a refusal fails with the
// server's description.
void openCONNECTION(Connection& cn, const QString& login, const QString& password, const QString& database,
                    const QString& server);
// An updatable snapshot of table (rows matching where); a closed connection
// borrows cnAR's, as the original routine did.
RecordsetPtr openRS(const Connection& cn, const QString& table, const QString& where = {},
                    const QVariantList& values = {}, const QString& orderBy = {});
// The file of a database of the embedded engine.
QString embeddedDatabaseFile(const QString& database);
