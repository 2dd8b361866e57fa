#pragma once
#include "data/connection.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <QVariantList>
#include <memory>

namespace TestServer {
class Databases;
} // namespace TestServer

// A fresh installation for one test: its own folder, settings scope,
// parameter file and databases (empty or with the demo branch), scripted
// message boxes and a pinned server clock. The databases are embedded, or
// made afresh on the PostgreSQL test server when TAMVIRA_TEST_ENGINE says so.
class TestEnv {
public:
    enum Rows { Empty, Demo };
    explicit TestEnv(Rows rows = Demo, const QDateTime& clock = QDateTime(QDate(2026, 12, 14), QTime(8, 0)));
    ~TestEnv();

    QString dir() const { return m_dir.path(); }
    QString installFile() const;
    QString dataDir() const;
    QString documentRoot() const;

    // Opens cn on a database of this installation (any engine) with the
    // test login.
    static void openDatabase(Connection& cn, const QString& database);
    // Opens cnAR and cnUSER as the start-up would, nothing more.
    void openConnections();
    // Opens them and loads the branch values the start-up would.
    void openBranch();
    // Runs one statement on a connection (test data set-up).
    static void exec(const Connection& cn, const QString& sql, const QVariantList& values = {});
    // One value of the first row a query returns.
    static QVariant scalar(const Connection& cn, const QString& sql, const QVariantList& values = {});
    // Makes every UPDATE of table fail with the message, on any engine (a
    // write refused by the server).
    static void refuseUpdates(const Connection& cn, const QString& table, const QString& message);
    // A value read back as the embedded engine gives it: date-times as
    // "yyyy-MM-dd HH:mm:ss", dates as "yyyy-MM-dd", anything else as text.
    static QString text(const QVariant& v);

private:
    QTemporaryDir m_dir;
    std::unique_ptr<TestServer::Databases> m_server;
};

// A scratch folder inside the current installation's document root, the
// only place picture files may be written.
class DocDir {
public:
    DocDir();
    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};
