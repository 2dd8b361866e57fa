/*
 * Builds and drives the PostgreSQL test databases. Databases drops and recreates each database's
 * public schema from its script. For databases flagged with a clock, it adds a pinned_clock table
 * and a server_clock() that reads it, and it can also copy rows from embedded SQLite files in
 * batches. Its constructor then pushes ServerClock's current pin to every clocked database and
 * registers a listener so later pins follow; the destructor clears that listener before closing
 * connections. LockHolder keeps a transaction open on its own connection until release.
 */
#include "support/testserver.h"

#include "data/apperror.h"
#include "data/demodb.h"
#include "data/serverclock.h"
#include "data/sql.h"
#include "shell/globals.h"
#include "shell/installation.h"
#include "shell/mdlconnection.h"
#include "support/testdb.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {
// One database to rebuild: its name, the schema script run on it, and whether it gets the pinnable
// clock.
struct DatabaseScript {
    QString name;
    QString script;
    bool clock; // has server_clock()
};
// Order matters: m_admin is appended in this order, so pinClock looks up entry i here for
// connection i. Two entries share ar.sql.
const QList<DatabaseScript> kDatabases = {
    {kUserDatabase, QStringLiteral(":/db/postgresql/user.sql"), true},
    {DemoDb::kArDatabase, QStringLiteral(":/db/postgresql/ar.sql"), true},
    {DemoDb::kOtherBranch + QStringLiteral("_AR"), QStringLiteral(":/db/postgresql/ar.sql"), true},
    {QStringLiteral("HRD"), QStringLiteral(":/db/postgresql/hrd.sql"), false},
};

// Counts Databases instances so connection names stay distinct, e.g. the second instance names
// "testserver-HRD-2".
int serial = 0;

// Copies every row of every table of one embedded file into the same table
// on the server, many rows a statement.
void copyRows(const QString& file, const Connection& to)
{
    Connection from(QStringLiteral("testserver-source"));
    // The SQLite connection's name comes from the file's base name, e.g. ".../HRD.sqlite" gives
    // "HRD".
    from.open(Engine::Sqlite, QFileInfo(file).baseName(), file);
    QStringList tables;
    {
        QSqlQuery q = runQuery(from, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
        while (q.next())
            tables << q.value(0).toString();
    }
    // The server's triggers keep their own counts of the rows copied.
    tables.removeAll(QStringLiteral("VERSIKARYAWAN"));
    tables.removeAll(QStringLiteral("VERSIKARYAWANNIP"));
    // Every table is copied inside one transaction on the server connection.
    inTransaction(to, [&] {
        for (const QString& table : tables) {
            QSqlQuery q = runQuery(from, QStringLiteral("SELECT * FROM ") + table);
            const QSqlRecord rec = q.record();
            QStringList columns;
            for (int i = 0; i < rec.count(); ++i)
                columns << rec.fieldName(i);
            // One placeholder tuple per row, e.g. three columns give "(?,?,?)".
            const QString marks = u'(' + QStringList(columns.size(), QStringLiteral("?")).join(u',') + u')';
            QVariantList values;
            int rows = 0;
            auto flush = [&] {
                if (rows == 0)
                    return;
                // values holds rows×columns binds in row order, matching the repeated tuples.
                QStringList tuples(rows, marks);
                execSQL(
                    to,
                    QStringLiteral("INSERT INTO %1 (%2) VALUES %3").arg(table, columns.join(u','), tuples.join(u',')),
                    values);
                values.clear();
                rows = 0;
            };
            while (q.next()) {
                for (int i = 0; i < rec.count(); ++i)
                    values << q.value(i);
                // Batches of 200: a table of 450 rows inserts 200, 200, then 50 at the final
                // flush.
                if (++rows == 200)
                    flush();
            }
            // Sends the remainder; an empty table sends nothing, since flush returns when rows is
            // zero.
            flush();
        }
    });
    from.close();
}
} // namespace

namespace TestServer {

bool active()
{
    return qEnvironmentVariable("TAMVIRA_TEST_ENGINE") == QStringLiteral("postgresql");
}

Login login()
{
    Login l;
    l.host = qEnvironmentVariable("TAMVIRA_PG_HOST");
    l.port = qEnvironmentVariableIntValue("TAMVIRA_PG_PORT");
    l.user = qEnvironmentVariable("TAMVIRA_PG_USER");
    l.password = qEnvironmentVariable("TAMVIRA_PG_PASSWORD");
    // The password may be empty; host, port and user may not.
    if (l.host.isEmpty() || l.port == 0 || l.user.isEmpty())
        throw AppError(QStringLiteral("The tests run on PostgreSQL but no test server is named: start one with "
                                      "scripts/pg-test-server.sh and export the variables of its env file."));
    return l;
}

void configure(Installation& i)
{
    i.engine = QStringLiteral("postgresql");
    i.odbcDriver = QStringLiteral("PostgreSQL Unicode");
    i.port = login().port;
}

void control(const QString& command)
{
    const QString script = qEnvironmentVariable("TAMVIRA_PG_SCRIPT");
    const QString dir = qEnvironmentVariable("TAMVIRA_PG_DIR");
    if (script.isEmpty() || dir.isEmpty())
        throw AppError(QStringLiteral("The test server's env file names no TAMVIRA_PG_SCRIPT or TAMVIRA_PG_DIR."));
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("bash"), {script, command, dir});
    // Waits up to 120 seconds; a timeout, crash or nonzero exit throws with the script's merged
    // output.
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw AppError(
            QStringLiteral("pg-test-server.sh %1 failed: %2").arg(command, QString::fromLocal8Bit(p.readAll())));
}

Databases::Databases(const QString& sqliteDir, bool rows)
{
    const Login l = login();
    const int id = ++serial;
    for (const DatabaseScript& d : kDatabases) {
        Connection cn(QStringLiteral("testserver-%1-%2").arg(d.name).arg(id));
        // Generous: a test that left a transaction open elsewhere should fail its own way.
        cn.open(Engine::PostgreSql, d.name, makeCONNSTRING(l.user, l.password, d.name, l.host), {}, {}, 10, 60);
        m_admin.append(cn);
        // Dropping with CASCADE and recreating leaves the database empty before its script runs.
        execSQL(cn, QStringLiteral("DROP SCHEMA public CASCADE"));
        execSQL(cn, QStringLiteral("CREATE SCHEMA public"));
        DemoDb::runScriptOn(cn, d.script);
        if (d.clock) {
            // The schema's clock, made pinnable: a pinned moment, or the server's time.
            execSQL(cn, QStringLiteral("CREATE TABLE pinned_clock (moment timestamp(3))"));
            execSQL(cn, QStringLiteral("INSERT INTO pinned_clock VALUES (NULL)"));
            execSQL(cn, QStringLiteral("CREATE OR REPLACE FUNCTION server_clock() RETURNS timestamp(3) LANGUAGE sql "
                                       "STABLE AS 'SELECT COALESCE((SELECT moment FROM pinned_clock), "
                                       "LOCALTIMESTAMP(3))'"));
        }
        if (rows)
            copyRows(QDir(sqliteDir).filePath(d.name + QStringLiteral(".sqlite")), cn);
    }
    // An invalid QDateTime means unpinned, which stores NULL so server_clock() falls back to
    // server time.
    pinClock(ServerClock::isPinned() ? ServerClock::now() : QDateTime());
    // The listener captures this; the destructor clears it first so no pin reaches a destroyed
    // object.
    ServerClock::setPinListener([this](const QDateTime& moment) { pinClock(moment); });
}

Databases::~Databases()
{
    ServerClock::setPinListener({});
    for (Connection& cn : m_admin)
        cn.close();
}

void Databases::pinClock(const QDateTime& moment)
{
    // A null QDateTime-typed variant binds SQL NULL, which COALESCE turns into LOCALTIMESTAMP.
    const QVariant value = moment.isValid() ? QVariant(moment) : QVariant(QMetaType::fromType<QDateTime>());
    // Not through execSQL: the tests count the program's statements, and these are none of them.
    for (int i = 0; i < m_admin.size(); ++i) {
        if (!kDatabases.at(i).clock)
            continue;
        const Connection& cn = m_admin.at(i);
        // At most two tries: a first failure on a lost connection reconnects and retries once; any
        // other failure throws.
        for (int attempt = 0;; ++attempt) {
            QSqlQuery q(cn.db());
            q.prepare(QStringLiteral("UPDATE pinned_clock SET moment = ?"));
            q.addBindValue(value);
            if (q.exec())
                break;
            // A test may have restarted the server under these connections.
            if (attempt > 0 || !cn.dropIfLost())
                throw AppError(q.lastError().text());
            cn.reconnect();
        }
    }
}

LockHolder::LockHolder(const QString& database, const QString& lockStatement)
{
    TestEnv::openDatabase(m_cn, database);
    beginTransaction(m_cn);
    // The lock lasts until release() commits the transaction.
    runQuery(m_cn, lockStatement);
}

void LockHolder::release()
{
    // Calling release again, including from the destructor, does nothing once the connection is
    // closed.
    if (!m_cn.isOpen())
        return;
    commitTransaction(m_cn);
    m_cn.close();
}
} // namespace TestServer
