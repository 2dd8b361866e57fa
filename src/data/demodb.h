#pragma once
#include "data/connection.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

// The embedded databases: one SQLite file per database, named as on the
// server (TAMVIRA_AR.sqlite, VEDAVOZAVAR.sqlite, 102_AR.sqlite, HRD.sqlite).
namespace DemoDb {
inline const QString kArDatabase = QStringLiteral("TAMVIRA_AR");
inline const QString kBranch = QStringLiteral("101");
inline const QString kOtherBranch = QStringLiteral("102");

// Creates the database files with every table and view, no rows. Files
// that exist keep their rows.
void createSchema(const QString& dir);
// Fills the files with a believable branch; passwords are scrambled with key.
void fillDemo(const QString& dir, const QString& scrambleKey);
// The contracts of the consumer-document windows, one for each path, into
// an AR database being filled (numbers start with the branch number).
void fillDemoContracts(const Connection& cn, const QString& branchNumber);
// Inserts (or replaces) one row of demo data.
void insertRow(const Connection& cn, const QString& table, const QStringList& columns, const QVariantList& values);
// Opens one embedded database of the folder and runs fill inside one
// transaction: every row or none (a failure rolls back and travels on).
void writeDatabase(const QString& dir, const QString& database, const std::function<void(const Connection&)>& fill);
// Runs a script of statements separated by ";" at line ends.
void runScript(const QString& file, const QString& resource);
// The same on an open connection of any engine, in one transaction.
void runScriptOn(const Connection& cn, const QString& resource);
} // namespace DemoDb
