#pragma once
#include "data/connection.h"

#include <QDateTime>
#include <QString>
#include <QVector>

struct Installation;

// The PostgreSQL server the database tests run on a second time, named by
// the environment that scripts/pg-test-server.sh writes.
namespace TestServer {
// True when TAMVIRA_TEST_ENGINE is "postgresql".
bool active();

struct Login {
    QString host;
    int port = 0;
    QString user;
    QString password;
};
// Where the server is and how to log in; fails when the environment names
// no server, so a test that needs one fails instead of passing unseen.
Login login();
// Points an installation at the server.
void configure(Installation& i);
// Takes the server away or brings it back through scripts/pg-test-server.sh
// ("pause", "resume" or "restart"); fails when the script does.
void control(const QString& command);

// The test databases made afresh on the server: each emptied, its tables
// created from the schema scripts, its clock pinnable, and (rows) filled
// with the rows of the embedded files in sqliteDir. Keeps one connection
// per database, through which the clock follows ServerClock::pin.
class Databases {
public:
    Databases(const QString& sqliteDir, bool rows);
    ~Databases();
    Databases(const Databases&) = delete;
    Databases& operator=(const Databases&) = delete;

private:
    void pinClock(const QDateTime& moment);
    QVector<Connection> m_admin;
};

// Another workstation holding a lock: a transaction on its own connection
// to database that ran lockStatement, until release() or the end of scope.
class LockHolder {
public:
    LockHolder(const QString& database, const QString& lockStatement);
    ~LockHolder() { release(); }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;
    void release();

private:
    Connection m_cn{QStringLiteral("holder")};
};
} // namespace TestServer
