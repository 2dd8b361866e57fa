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
    // psqlODBC adds its own step after the server's words ("...;\nError while
    // executing the query"), which says nothing to the reader.
    const qsizetype step = text.lastIndexOf(QStringLiteral(";\n"));
    if (step > 0)
        text.truncate(step);
    if (text.isEmpty())
        text = e.text().trimmed();
    return text.isEmpty() ? fallback : text;
}

[[noreturn]] void fail(const Connection& cn, const QSqlError& e, const QString& sql)
{
    // The driver's words for a dropped connection differ by driver and say
    // nothing of what happens next.
    if (cn.dropIfLost())
        throw AppError(QStringLiteral("The connection to the database server was lost. The next operation "
                                      "connects again."));
    throw AppError(describe(cn, e, sql));
}
} // namespace

QSqlQuery runQuery(const Connection& cn, const QString& sql, const QVariantList& values)
{
    if (!cn.isOpen()) {
        if (!cn.isDropped())
            throw AppError(QStringLiteral("Operation is not allowed when the object is closed."));
        cn.reconnect(); // once: a server still away fails this statement
    }
    if (cn.engine() == Engine::PostgreSql)
        for (const QVariant& v : values)
            // The server's text cannot hold it and the driver would cut the text there.
            if (v.metaType().id() == QMetaType::QString && v.toString().contains(QChar(u'\0')))
                throw AppError(QStringLiteral("A text with a NUL character cannot be stored on this server."));
    QSqlQuery q(cn.db());
    q.setForwardOnly(true);
    ++statements;
    if (!q.prepare(sql))
        fail(cn, q.lastError(), sql);
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec())
        fail(cn, q.lastError(), sql);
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
    const QString writeLock = lock == TxLock::Write ? Dialect::writeTransactionLock(cn.engine()) : QString();
    if (!writeLock.isEmpty()) {
        try {
            runQuery(cn, writeLock);
        } catch (...) {
            d.rollback();
            throw;
        }
    }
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
