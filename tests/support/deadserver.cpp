/*
 * Runs a TCP listener on its own thread that accepts connections and holds them open without
 * traffic, and asks the ODBC driver manager which drivers it lists. The constructor blocks on a
 * semaphore until the thread has created the server and taken a port, so port() is set once
 * construction returns.
 */
#include "support/deadserver.h"

#include <QProcess>
#include <QSemaphore>
#include <QTcpServer>

DeadServer::DeadServer()
{
    QSemaphore ready;
    // Made on the thread that serves it.
    QObject::connect(&m_thread, &QThread::started, [this, &ready] {
        m_server = new QTcpServer;
        // Port 0 lets the system pick a free port; if listen fails, m_port stays 0.
        if (m_server->listen(QHostAddress::LocalHost, 0))
            m_port = m_server->serverPort();
        QObject::connect(m_server, &QTcpServer::newConnection, m_server, [this] {
            // Kept open (children of the server), never read or written.
            while (m_server->hasPendingConnections()) {
                m_server->nextPendingConnection();
                ++m_accepted;
            }
        });
        ready.release();
    });
    m_thread.start();
    ready.acquire();
}

DeadServer::~DeadServer()
{
    // The server belongs to m_thread, so it is deleted there, and the blocking call finishes
    // before the thread is quit.
    QMetaObject::invokeMethod(
        m_server, [this] { delete m_server; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

bool odbcDriverRegistered(const QString& name)
{
    QProcess p;
    p.start(QStringLiteral("odbcinst"), {QStringLiteral("-q"), QStringLiteral("-d")});
    if (!p.waitForFinished(10000))
        return false;
    return QString::fromLocal8Bit(p.readAllStandardOutput()).split(u'\n').contains(u'[' + name + u']');
}
