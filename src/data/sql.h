#pragma once
#include "data/connection.h"

#include <QSqlQuery>
#include <QVariantList>

// Every statement of the program goes through here: prepared, every value
// bound, every error turned into an AppError with the driver's description.
QSqlQuery runQuery(const Connection& cn, const QString& sql, const QVariantList& values = {});
// Runs a statement that returns no rows; gives the number of rows it touched.
int execSQL(const Connection& cn, const QString& sql, const QVariantList& values = {});

// Statements sent since the program started (for measurements).
qint64 statementCount();

// Runs fn inside a transaction on cn; commits when fn returns, rolls back when it throws.
template <typename Fn>
auto inTransaction(const Connection& cn, Fn&& fn);

void beginTransaction(const Connection& cn);
void commitTransaction(const Connection& cn);
void rollbackTransaction(const Connection& cn);

template <typename Fn>
auto inTransaction(const Connection& cn, Fn&& fn)
{
    beginTransaction(cn);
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
