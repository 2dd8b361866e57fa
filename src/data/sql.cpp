#include "data/sql.h"

#include "data/apperror.h"
#include "data/dialect.h"

#include <QFileInfo>
#include <QSqlError>
#include <atomic>

namespace {
std::atomic<qint64> statements{0};

QString describe(const Connection& cn, const QSqlError& e, const QString& fallback)
{
    // The embedded engine calls a write to a deleted file "readonly".
    if (cn.engine() == Engine::Sqlite && !QFileInfo::exists(cn.connectionString()))
        return QStringLiteral("Database \"%1\" is missing: its file %2 no longer exists.")
            .arg(cn.database(), cn.connectionString());
    QString text = e.databaseText().trimmed();
    if (text.isEmpty())
        text = e.text().trimmed();
    return text.isEmpty() ? fallback : text;
}
} // namespace

QSqlQuery runQuery(const Connection& cn, const QString& sql, const QVariantList& values)
{
    if (!cn.isOpen())
        throw AppError(QStringLiteral("Operation is not allowed when the object is closed."));
    QSqlQuery q(cn.db());
    q.setForwardOnly(true);
    ++statements;
    if (!q.prepare(sql))
        throw AppError(describe(cn, q.lastError(), sql));
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec())
        throw AppError(describe(cn, q.lastError(), sql));
    return q;
}

int execSQL(const Connection& cn, const QString& sql, const QVariantList& values)
{
    return runQuery(cn, sql, values).numRowsAffected();
}

qint64 statementCount()
{
    return statements.load();
}

void beginTransaction(const Connection& cn, TxLock lock)
{
    if (lock == TxLock::Write) {
        const QString begin = Dialect::beginWriteTransaction(cn.engine());
        if (!begin.isEmpty()) {
            // The driver's own commit and rollback end it as any other.
            runQuery(cn, begin);
            return;
        }
    }
    QSqlDatabase d = cn.db();
    ++statements;
    if (!d.transaction())
        throw AppError(describe(cn, d.lastError(), QStringLiteral("BEGIN TRANSACTION")));
}

void commitTransaction(const Connection& cn)
{
    QSqlDatabase d = cn.db();
    ++statements;
    if (!d.commit())
        throw AppError(describe(cn, d.lastError(), QStringLiteral("COMMIT")));
}

void rollbackTransaction(const Connection& cn)
{
    QSqlDatabase d = cn.db();
    ++statements;
    d.rollback();
}
