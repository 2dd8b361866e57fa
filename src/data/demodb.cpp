/*
 * Creates and fills the embedded SQLite files. createSchema runs one resource script per file.
 * writeDatabase wraps a fill in one transaction, and insertRow writes rows with INSERT OR REPLACE.
 * runScriptOn splits a script into statements at line-ending semicolons, tracks $$ bodies, and
 * runs all statements in one transaction. Connections are closed by a unique_ptr with a custom
 * deleter, so close runs whether the work returns or throws.
 */
#include "data/demodb.h"

#include "data/apperror.h"
#include "data/connection.h"
#include "data/sql.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>

// The scripts live in the library's resources, which a static library must
// register itself; Q_INIT_RESOURCE only works outside every namespace.
static void initSchemaResources()
{
    Q_INIT_RESOURCE(db);
}

namespace DemoDb {

void runScriptOn(const Connection& cn, const QString& resource)
{
    // Registration runs before every open, so the :/db paths resolve even on the first use of the
    // resources.
    initSchemaResources();
    QFile f(resource);
    if (!f.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Missing schema script %1").arg(resource));
    const QString script = QString::fromUtf8(f.readAll());
    inTransaction(cn, [&] {
        QString statement;
        bool quoted = false; // inside a $$ body, whose lines end statements of their own
        for (const QString& line : script.split(u'\n')) {
            // Comment lines are dropped only outside $$ bodies; a -- line inside a body stays part
            // of the statement.
            if (!quoted && line.trimmed().startsWith(QStringLiteral("--")))
                continue;
            statement += line + u'\n';
            // An odd count of $$ on a line opens or closes a body. A line ending AS $$ turns
            // quoted on, and a later line $$ LANGUAGE plpgsql; turns it off and, since it ends
            // with a semicolon, sends the statement.
            if (line.count(QStringLiteral("$$")) % 2 == 1)
                quoted = !quoted;
            // A statement is sent only when a line ends with a semicolon outside a body; text
            // after the last such line is never run.
            if (!quoted && line.trimmed().endsWith(u';')) {
                execSQL(cn, statement.trimmed());
                statement.clear();
            }
        }
    });
}

void runScript(const QString& file, const QString& resource)
{
    // Append mode creates an empty file if needed and leaves an existing one untouched, so rows
    // survive a second createSchema.
    QFile(file).open(QIODevice::Append); // the file must exist before the connection opens it
    Connection cn(QStringLiteral("demo-schema"));
    cn.open(Engine::Sqlite, QFileInfo(file).baseName(), file);
    // The deleter only closes the connection; the connection object itself lives on the stack.
    const std::unique_ptr<Connection, void (*)(Connection*)> closer(&cn, [](Connection* c) { c->close(); });
    runScriptOn(cn, resource);
}

void writeDatabase(const QString& dir, const QString& database, const std::function<void(const Connection&)>& fill)
{
    Connection cn(QStringLiteral("demo-") + database);
    // The file is the database name plus .sqlite inside dir, and the connection name is demo- plus
    // the database name.
    cn.open(Engine::Sqlite, database, QDir(dir).filePath(database + QStringLiteral(".sqlite")));
    // Closing never commits: a failed fill has been rolled back by then.
    const std::unique_ptr<Connection, void (*)(Connection*)> closer(&cn, [](Connection* c) { c->close(); });
    inTransaction(cn, [&] { fill(cn); });
}

void insertRow(const Connection& cn, const QString& table, const QStringList& columns, const QVariantList& values)
{
    // There is one ? per column, so values must match columns in count and order; three columns
    // give VALUES (?,?,?).
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    // Table and column names are spliced into the SQL text; only the values are bound.
    execSQL(
        cn,
        QStringLiteral("INSERT OR REPLACE INTO %1 (%2) VALUES (%3)").arg(table, columns.join(u','), marks.join(u',')),
        values);
}

void createSchema(const QString& dir)
{
    // mkpath creates dir together with any missing parent folders.
    QDir().mkpath(dir);
    const QDir d(dir);
    runScript(d.filePath(QStringLiteral("VEDAVOZAVAR.sqlite")), QStringLiteral(":/db/sqlite/user.sql"));
    runScript(d.filePath(kArDatabase + QStringLiteral(".sqlite")), QStringLiteral(":/db/sqlite/ar.sql"));
    runScript(d.filePath(kOtherBranch + QStringLiteral("_AR.sqlite")), QStringLiteral(":/db/sqlite/ar.sql"));
    runScript(d.filePath(QStringLiteral("HRD.sqlite")), QStringLiteral(":/db/sqlite/hrd.sql"));
}

} // namespace DemoDb
