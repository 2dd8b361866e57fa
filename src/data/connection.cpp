#include "data/connection.h"

#include "data/apperror.h"
#include "data/serverclock.h"

#include <QFileInfo>
#include <QSqlError>

bool Connection::isOpen() const
{
    return !m_name.isEmpty() && QSqlDatabase::contains(m_name) && db().isOpen();
}

QSqlDatabase Connection::db() const
{
    return QSqlDatabase::database(m_name, false);
}

void Connection::open(Engine engine, const QString& database, const QString& target,
                      const QString& userName, const QString& password, int loginSeconds, int requestSeconds)
{
    close();
    m_engine = engine;
    m_database = database;
    m_connectionString = target;
    QSqlDatabase d;
    if (engine == Engine::Sqlite) {
        // SQLite would create a missing file; a missing database must fail as
        // a server would refuse it.
        if (!QFileInfo::exists(target))
            throw AppError(QStringLiteral("Cannot open database \"%1\" requested by the login. The login failed.")
                               .arg(database));
        d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        d.setDatabaseName(target);
        d.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    } else {
        d = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), m_name);
        d.setDatabaseName(target);
        if (!userName.isEmpty()) d.setUserName(userName);
        if (!password.isEmpty()) d.setPassword(password);
        QStringList options;
        if (loginSeconds > 0) options << QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(loginSeconds);
        if (requestSeconds > 0) options << QStringLiteral("SQL_ATTR_CONNECTION_TIMEOUT=%1").arg(requestSeconds);
        d.setConnectOptions(options.join(u';'));
    }
    if (!d.open()) {
        const QString why = d.lastError().text();
        d = QSqlDatabase();  // let go of it, or removing the connection warns
        close();
        throw AppError(why.isEmpty() ? QStringLiteral("Cannot open database %1").arg(database) : why);
    }
    if (engine == Engine::Sqlite) registerSqliteFunctions(d);
}

void Connection::close()
{
    if (m_name.isEmpty() || !QSqlDatabase::contains(m_name)) return;
    {
        QSqlDatabase d = QSqlDatabase::database(m_name, false);
        d.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}
