/*
 * Server time is the last server reading plus the monotonic time elapsed since it.
 */
#include "attendance/stationclock.h"

void StationClock::sync(const QDateTime& server)
{
    m_base = server;
    m_since.start();
}

QDateTime StationClock::serverNow() const
{
    return isSynced() ? m_base.addMSecs(m_since.elapsed()) : QDateTime();
}
