#include "data/serverclock.h"

#include "data/apperror.h"

#include <QMutex>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <sqlite3.h>

namespace {
QMutex clockMutex;
QDateTime pinned;
std::function<void(const QDateTime&)> pinListener;

void notify(const QDateTime& moment)
{
    std::function<void(const QDateTime&)> fn;
    {
        QMutexLocker lock(&clockMutex);
        fn = pinListener;
    }
    if (fn)
        fn(moment);
}

void sqlServerClock(sqlite3_context* ctx, int, sqlite3_value**)
{
    const QByteArray text = ServerClock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toLatin1();
    sqlite3_result_text(ctx, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}
} // namespace

namespace ServerClock {
void pin(const QDateTime& moment)
{
    {
        QMutexLocker lock(&clockMutex);
        pinned = moment;
    }
    notify(moment);
}
void unpin()
{
    {
        QMutexLocker lock(&clockMutex);
        pinned = {};
    }
    notify({});
}
void setPinListener(std::function<void(const QDateTime&)> listener)
{
    QMutexLocker lock(&clockMutex);
    pinListener = std::move(listener);
}
bool isPinned()
{
    QMutexLocker lock(&clockMutex);
    return pinned.isValid();
}
QDateTime now()
{
    QMutexLocker lock(&clockMutex);
    return pinned.isValid() ? pinned : QDateTime::currentDateTime();
}
} // namespace ServerClock

void registerSqliteFunctions(QSqlDatabase& db)
{
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        throw AppError(QStringLiteral("The embedded database driver gives no handle."));
    sqlite3* h = *static_cast<sqlite3* const*>(handle.data());
    if (!h || sqlite3_create_function(h, "SERVER_CLOCK", 0, SQLITE_UTF8, nullptr, sqlServerClock, nullptr, nullptr) !=
                  SQLITE_OK)
        throw AppError(QStringLiteral("The embedded database refused its clock function."));
}
