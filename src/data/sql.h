#pragma once
#include "data/connection.h"

#include <QSqlQuery>
#include <QVariantList>
#include <functional>

// Every statement of the program goes through here: prepared, every value
// bound, every error turned into an AppError with the driver's description.
// A read outside a transaction that finds the server gone since the last
// statement connects again once and runs again; a write says it was lost.
QSqlQuery runQuery(const Connection& cn, const QString& sql, const QVariantList& values = {});
// Runs a statement that returns no rows; gives the number of rows it touched.
int execSQL(const Connection& cn, const QString& sql, const QVariantList& values = {});

// Statements sent since the program started (for measurements).
qint64 statementCount();

// Test seam: asked before every statement and transaction step with the
// connection it goes to; true fails it as a lost connection would (a
// transient AppError) without reaching the database. Empty: none. Safe to
// call from any thread.
void setStatementFault(std::function<bool(const Connection&)> fault);

// How a transaction locks: Plain as the engine does by default; Write takes
// the write lock before the first read, for a read-then-write that other
// workstations must not interleave (the read then uses Dialect::lockedRead).
enum class TxLock { Plain, Write };

// Runs fn inside a transaction on cn; commits when fn returns, rolls back when it throws.
template <typename Fn>
auto inTransaction(const Connection& cn, Fn&& fn, TxLock lock = TxLock::Plain);

void beginTransaction(const Connection& cn, TxLock lock = TxLock::Plain);
void commitTransaction(const Connection& cn);
void rollbackTransaction(const Connection& cn);

template <typename Fn>
auto inTransaction(const Connection& cn, Fn&& fn, TxLock lock)
{
    beginTransaction(cn, lock);
    try {
        if constexpr (std::is_void_v<decltype(fn())>) {
            fn();
            commitTransaction(cn);
        } else {
            auto result = fn();
            commitTransaction(cn);
            return result;
        }
    } catch (...) {
        rollbackTransaction(cn);
        throw;
    }
}
