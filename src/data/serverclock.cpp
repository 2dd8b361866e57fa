/*
 * Keeps one process-wide clock that tests can pin to a fixed moment, and gives an embedded SQLite
 * connection three SQL functions: SERVER_CLOCK, ROW_CHECKSUM and ROW_LENGTH. SERVER_CLOCK reads
 * ServerClock::now(), so pinning changes what every later statement on a registered connection
 * sees. pin and unpin update the shared moment under the mutex, then tell the listener.
 * registerSqliteFunctions must run on each embedded connection before its statements call these
 * functions.
 */
#include "data/serverclock.h"

#include "data/apperror.h"

#include <QMutex>

#include <QSqlDatabase>
#include <QSqlDriver>
#include <cstring>
#include <sqlite3.h>

namespace {
QMutex clockMutex;
QDateTime pinned;
std::function<void(const QDateTime&)> pinListener;

// The listener is copied under the lock and called after it is released, so a listener may itself
// call now(), pin() or setPinListener() without blocking on the same non-recursive mutex.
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
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because text is destroyed when
    // this function returns.
    const QByteArray text = ServerClock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toLatin1();
    sqlite3_result_text(ctx, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

quint64 mixWord(quint64 h, quint64 w)
{
    h ^= w;
    h = (h << 29) | (h >> 35);
    return h * 0xbf58476d1ce4e5b9ull;
}

// A 64-bit checksum of every argument's type, length and bytes, read in
// four lanes of eight bytes: a gallery refresh runs it over every stored
// template.
void sqlRowChecksum(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    // Each argument first mixes its type and byte count into lane 0. Whole 32-byte blocks are
    // spread over the four lanes, eight bytes each, and the remaining bytes go one by one into
    // lane 1. For a 40-byte blob that is one block and eight tail bytes. A NULL adds only its type
    // and a length of zero.
    quint64 lane[4] = {0x9e3779b97f4a7c15ull ^ quint64(argc), 1, 2, 3};
    for (int i = 0; i < argc; ++i) {
        const int type = sqlite3_value_type(argv[i]);
        const unsigned char* p = nullptr;
        int n = 0;
        if (type == SQLITE_BLOB) {
            p = static_cast<const unsigned char*>(sqlite3_value_blob(argv[i]));
            n = sqlite3_value_bytes(argv[i]);
        } else if (type != SQLITE_NULL) {
            p = sqlite3_value_text(argv[i]);
            n = sqlite3_value_bytes(argv[i]);
        }
        lane[0] = mixWord(lane[0], quint64(type) << 32 | quint32(n));
        int k = 0;
        for (; k + 32 <= n; k += 32) {
            quint64 w[4];
            memcpy(w, p + k, sizeof w);
            for (int l = 0; l < 4; ++l)
                lane[l] = mixWord(lane[l], w[l]);
        }
        for (; k < n; ++k)
            lane[1] = mixWord(lane[1], p[k]);
        // Each argument ends the lanes' run, so bytes cannot move between arguments unseen.
        lane[2] = mixWord(lane[2], lane[0] ^ lane[1]);
        lane[3] = mixWord(lane[3], lane[2]);
    }
    // The four lanes are rotated by different amounts before they are combined, and then a final
    // shift-multiply-shift spreads the bits over the whole word.
    quint64 h = lane[0] ^ (lane[1] << 16 | lane[1] >> 48) ^ (lane[2] << 32 | lane[2] >> 32) ^
                (lane[3] << 48 | lane[3] >> 16);
    h ^= h >> 31;
    h *= 0x94d049bb133111ebull;
    h ^= h >> 29;
    sqlite3_result_int64(ctx, sqlite3_int64(h));
}

// Bytes of a value as stored, without counting characters as length() does.
void sqlRowLength(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    // For text, sqlite3_value_bytes counts the bytes of its UTF-8 form, so "é" gives 2 where
    // length() gives 1.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        sqlite3_result_null(ctx);
    else
        sqlite3_result_int64(ctx, sqlite3_value_bytes(argv[0]));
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

// Each failure throws an AppError and leaves any function registered before it in place. Only
// SERVER_CLOCK is registered without SQLITE_DETERMINISTIC, because its value changes between
// calls. ROW_CHECKSUM accepts any number of arguments (-1).
void registerSqliteFunctions(QSqlDatabase& db)
{
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        throw AppError(QStringLiteral("The embedded database driver gives no handle."));
    // The QVariant holds the sqlite3* itself, so its data is read as a pointer to that pointer. A
    // null connection pointer is refused with the clock error.
    sqlite3* h = *static_cast<sqlite3* const*>(handle.data());
    if (!h || sqlite3_create_function(h, "SERVER_CLOCK", 0, SQLITE_UTF8, nullptr, sqlServerClock, nullptr, nullptr) !=
                  SQLITE_OK)
        throw AppError(QStringLiteral("The embedded database refused its clock function."));
    if (sqlite3_create_function(h, "ROW_CHECKSUM", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, sqlRowChecksum,
                                nullptr, nullptr) != SQLITE_OK)
        throw AppError(QStringLiteral("The embedded database refused its checksum function."));
    if (sqlite3_create_function(h, "ROW_LENGTH", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, sqlRowLength, nullptr,
                                nullptr) != SQLITE_OK)
        throw AppError(QStringLiteral("The embedded database refused its length function."));
}
