/*
 * Wraps one named Qt SQL connection. open registers it under m_name for SQLite or ODBC and stores
 * the engine, database and target so that openLike can reuse them; close unregisters it.
 * dropIfLost, isDropped and reconnect handle an ODBC link the server cut. Every open failure is
 * thrown as a transient AppError. A dropped connection is closed but stays registered, which is
 * what isDropped tests.
 */
#include "data/connection.h"

#include "data/apperror.h"
#include "data/serverclock.h"

#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>

#ifdef Q_OS_WIN
#include <windows.h>
#endif
#include <sql.h>
#include <sqlext.h>

bool Connection::isOpen() const
{
    // Registration is checked first, and database is asked with open false, so the check never
    // tries to connect.
    return !m_name.isEmpty() && QSqlDatabase::contains(m_name) && db().isOpen();
}

QSqlDatabase Connection::db() const
{
    return QSqlDatabase::database(m_name, false);
}

void Connection::open(Engine engine, const QString& database, const QString& target, const QString& userName,
                      const QString& password, int loginSeconds, int requestSeconds)
{
    // Closing first removes any earlier registration under this name before addDatabase uses it
    // again.
    close();
    m_engine = engine;
    m_database = database;
    m_connectionString = target;
    QSqlDatabase d;
    if (engine == Engine::Sqlite) {
        // SQLite would create a missing file; a missing database must fail as
        // a server would refuse it.
        if (!QFileInfo::exists(target))
            throw AppError(
                QStringLiteral("Cannot open database \"%1\" requested by the login. The login failed.").arg(database),
                AppError::Transient);
        d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        d.setDatabaseName(target);
        // A locked SQLite file is waited on up to 5000 ms before a statement fails.
        d.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    } else {
        d = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), m_name);
        d.setDatabaseName(target);
        if (!userName.isEmpty())
            d.setUserName(userName);
        if (!password.isEmpty())
            d.setPassword(password);
        // Timeouts become ODBC connect options: 10 and 30 give
        // SQL_ATTR_LOGIN_TIMEOUT=10;SQL_ATTR_CONNECTION_TIMEOUT=30, and a 0 leaves its option out.
        QStringList options;
        if (loginSeconds > 0)
            options << QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(loginSeconds);
        if (requestSeconds > 0)
            options << QStringLiteral("SQL_ATTR_CONNECTION_TIMEOUT=%1").arg(requestSeconds);
        d.setConnectOptions(options.join(u';'));
    }
    if (!d.open()) {
        // The error text is read before the handle is let go.
        const QString why = d.lastError().text();
        d = QSqlDatabase(); // let go of it, or removing the connection warns
        // Unregisters the failed connection, so isOpen and isDropped both answer false afterwards.
        close();
        // Whatever kept it out (a server away, a login refused), trying again later is all a caller can do.
        throw AppError(why.isEmpty() ? QStringLiteral("Cannot open database %1").arg(database) : why,
                       AppError::Transient);
    }
    if (engine == Engine::Sqlite)
        registerSqliteFunctions(d);
}

void Connection::openLike(const Connection& other)
{
    // A server's connection string carries its login.
    open(other.engine(), other.database(), other.connectionString());
}

void Connection::close()
{
    if (m_name.isEmpty() || !QSqlDatabase::contains(m_name))
        return;
    {
        QSqlDatabase d = QSqlDatabase::database(m_name, false);
        d.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

bool Connection::dropIfLost() const
{
    // SQLite has no server that could drop it.
    if (m_engine == Engine::Sqlite || !isOpen())
        return false;
    QSqlDatabase d = db();
    const QVariant handle = d.driver()->handle();
    // The ODBC driver hands out its connection handle (as "SQLHANDLE" or "void*").
    if (d.driverName() != QStringLiteral("QODBC") || !handle.isValid() ||
        (qstrcmp(handle.typeName(), "SQLHANDLE") != 0 && qstrcmp(handle.typeName(), "void*") != 0))
        return false;
    SQLHANDLE hdbc = *static_cast<const SQLHANDLE*>(handle.data());
    SQLUINTEGER dead = SQL_CD_FALSE;
    // A failure to ask the driver counts as not lost.
    if (!hdbc || !SQL_SUCCEEDED(SQLGetConnectAttr(hdbc, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr)))
        return false;
    if (dead != SQL_CD_TRUE)
        return false;
    // Closed but not removed: the name stays registered, so isDropped turns true and reconnect can
    // reopen it with its first settings.
    d.close();
    return true;
}

bool Connection::isDropped() const
{
    return !m_name.isEmpty() && QSqlDatabase::contains(m_name) && !db().isOpen();
}

void Connection::reconnect() const
{
    QSqlDatabase d = db();
    // Reopens the same registered connection, so its stored name, options and login apply
    // unchanged.
    if (!d.open())
        throw AppError(QStringLiteral("The database server cannot be reached: %1").arg(d.lastError().text().trimmed()),
                       AppError::Transient);
}
