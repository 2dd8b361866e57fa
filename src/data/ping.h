#pragma once
#include <QString>
#include <QStringList>
#include <functional>

// How pingHOST reaches the network, kept apart so tests can answer for it.
namespace Ping {
bool isValidHostName(const QString& host);
// The arguments of one probe with a short timeout, in this platform's flags.
QStringList arguments(const QString& host);
// Tests answer pings themselves; an empty function restores the real probe.
void setOverride(std::function<bool(const QString&)> fn);
// The embedded database has no network host: it answers at once.
void setEmbedded(bool embedded);
bool probe(const QString& host);
}
