#pragma once
#include <QString>
#include <QThread>
#include <atomic>

class QTcpServer;

// A TCP listener on 127.0.0.1 that accepts every connection and never
// answers, as a database server that hangs after the handshake does. It
// runs on a thread of its own, so a caller blocked in a connect still has
// its connections accepted.
class DeadServer {
public:
    DeadServer();
    ~DeadServer();
    DeadServer(const DeadServer&) = delete;
    DeadServer& operator=(const DeadServer&) = delete;

    quint16 port() const { return m_port; }
    // The server name an ODBC connection string gives for it.
    QString serverName() const { return QStringLiteral("127.0.0.1,%1").arg(m_port); }
    // Connections accepted so far.
    int accepted() const { return m_accepted.load(); }

private:
    QThread m_thread;
    QTcpServer* m_server = nullptr;
    quint16 m_port = 0;
    std::atomic<int> m_accepted{0};
};

// True when the ODBC driver manager lists a driver of that name.
bool odbcDriverRegistered(const QString& name);
