#pragma once
#include <QSqlDatabase>
#include <QString>

enum class Engine { SqlServer, Sqlite, PostgreSql };

// One open database: a Qt SQL connection name plus the engine behind it, so
// the dialect layer knows which SQL to write.
class Connection {
public:
    Connection() = default;
    explicit Connection(QString connectionName) : m_name(std::move(connectionName)) {}

    QString name() const { return m_name; }
    Engine engine() const { return m_engine; }
    QString database() const { return m_database; }
    QString connectionString() const { return m_connectionString; }
    bool isOpen() const;
    QSqlDatabase db() const;

    // Opens the database afresh (an earlier one under this name is closed).
    // SqlServer, PostgreSql: ODBC connection string; Sqlite: the database
    // file. A server
    // that does not accept the login within loginSeconds, or answer a
    // request within requestSeconds, fails the call (0: the driver's own wait).
    void open(Engine engine, const QString& database, const QString& target, const QString& userName = {},
              const QString& password = {}, int loginSeconds = 0, int requestSeconds = 0);
    // Opens the database other has open, under this connection's own name:
    // a second connection for another thread.
    void openLike(const Connection& other);
    void close();

    // After a failed statement: true, and the connection closed, when the
    // server has dropped it (ODBC engines), so that the next statement
    // connects again.
    bool dropIfLost() const;
    // True when the server dropped it and it has not connected since.
    bool isDropped() const;
    // Connects a dropped connection again with its first settings; fails
    // saying that the server cannot be reached.
    void reconnect() const;

private:
    QString m_name;
    Engine m_engine = Engine::SqlServer;
    QString m_database;
    QString m_connectionString;
};
