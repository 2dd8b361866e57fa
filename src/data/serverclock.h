#pragma once
#include <QDateTime>

class QSqlDatabase;

// The clock of the embedded database. Tests pin it to an exact moment; the
// demo runs on the machine's time, as a real server would.
namespace ServerClock {
void pin(const QDateTime& moment);
void unpin();
bool isPinned();
QDateTime now();
}

// Gives an embedded connection the server functions our statements use.
void registerSqliteFunctions(QSqlDatabase& db);
