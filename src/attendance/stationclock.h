#pragma once
#include <QDateTime>
#include <QElapsedTimer>

// The server clock as the station shows it: read from the server now and
// then, advanced by a monotonic timer in between. The workstation's wall
// clock plays no part.
class StationClock {
public:
    void sync(const QDateTime& server);
    bool isSynced() const { return m_base.isValid(); }
    // Time since the last reading from the server (ms); -1 before the first.
    qint64 age() const { return isSynced() ? m_since.elapsed() : -1; }
    // The server clock now; invalid before the first reading.
    QDateTime serverNow() const;

private:
    QDateTime m_base;
    QElapsedTimer m_since;
};
