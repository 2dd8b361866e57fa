#pragma once
#include <QDateTime>
#include <functional>

class QSqlDatabase;

// The clock of the embedded database. Tests pin it to an exact moment; the
// demo runs on the machine's time, as a real server would.
namespace ServerClock {
void pin(const QDateTime& moment);
void unpin();
bool isPinned();
QDateTime now();
// Called after every pin (invalid moment: unpin), so that a test can carry
// the moment to a server's own clock. Empty: none.
void setPinListener(std::function<void(const QDateTime&)> listener);
} // namespace ServerClock

// Gives an embedded connection the server functions our statements use.
void registerSqliteFunctions(QSqlDatabase& db);
