/*
 * Tells whether a host answers one ping. probe reads the test override and the embedded flag
 * together under one mutex, then decides in order. An override answers for every host, an invalid
 * name gives false and the embedded case gives true. Otherwise the system ping runs with a bounded
 * wait.
 */
#include "data/ping.h"

#include <QMutex>
#include <QProcess>
#include <QRegularExpression>

namespace {
QMutex overrideMutex;
std::function<bool(const QString&)> pingOverride;
bool embedded = false;
}

namespace Ping {

bool isValidHostName(const QString& host)
{
    // Host names and IPv4/IPv6 literals only: nothing that ping could read as an option.
    static const QRegularExpression name(QStringLiteral(
        "^(?=.{1,253}$)[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?(?:\\.[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?)*$"));
    static const QRegularExpression ipv6(QStringLiteral("^[0-9A-Fa-f:]{2,39}$"));
    // Names must start with a letter or digit, and the IPv6 pattern allows only hex digits and
    // colons, so anything starting with "-" fails both.
    return name.match(host).hasMatch() || (host.contains(u':') && ipv6.match(host).hasMatch());
}

QStringList arguments(const QString& host)
{
#ifdef Q_OS_WIN
    return {QStringLiteral("-n"), QStringLiteral("1"), QStringLiteral("-w"), QStringLiteral("1000"), host};
#else
    return {QStringLiteral("-c"), QStringLiteral("1"), QStringLiteral("-W"), QStringLiteral("1"), host};
#endif
}

void setOverride(std::function<bool(const QString&)> fn)
{
    QMutexLocker lock(&overrideMutex);
    pingOverride = std::move(fn);
}

void setEmbedded(bool on)
{
    QMutexLocker lock(&overrideMutex);
    embedded = on;
}

bool probe(const QString& host)
{
    std::function<bool(const QString&)> fn;
    bool local = false;
    {
        QMutexLocker lock(&overrideMutex);
        fn = pingOverride;
        local = embedded;
    }
    if (fn) return fn(host);
    if (!isValidHostName(host)) return false;
    if (local) return true;
    QProcess p;
    p.start(QStringLiteral("ping"), arguments(host));
    // A ping that hangs is killed, reaped for up to a second and counted as unreachable.
    if (!p.waitForStarted(3000)) return false;
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished(1000);
        return false;
    }
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace Ping
