#include "data/sql.h"

#include "data/apperror.h"
#include "data/dialect.h"

#include <QFileInfo>
#include <QSet>
#include <QSqlError>
#include <atomic>

namespace {
std::atomic<qint64> statements{0};
// Connections of this thread inside a transaction (a connection lives on one thread).
thread_local QSet<QString> inTransactionOn;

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

bool prepareAndExec(QSqlQuery& q, const QString& sql, const QVariantList& values)
{
    ++statements;
    if (!q.prepare(sql))
        return false;
    for (const QVariant& v : values)
        q.addBindValue(v);
    return q.exec();
}

// A read outside a transaction may run twice: it writes nothing.
bool mayRunAgain(const Connection& cn, const QString& sql)
{
    return sql.trimmed().startsWith(QStringLiteral("SELECT"), Qt::CaseInsensitive) &&
           !inTransactionOn.contains(cn.name());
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
    if (prepareAndExec(q, sql, values))
        return q;
    // The server went away since the last statement (restarted, say): a read
    // connects again once and runs on the new connection.
    if (mayRunAgain(cn, sql) && cn.dropIfLost()) {
        cn.reconnect();
        QSqlQuery again(cn.db());
        again.setForwardOnly(true);
        if (prepareAndExec(again, sql, values))
            return again;
        fail(cn, again.lastError(), sql);
    }
    fail(cn, q.lastError(), sql);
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
            inTransactionOn.insert(cn.name());
            return;
        }
    }
    QSqlDatabase d = cn.db();
    ++statements;
    if (!d.transaction())
        throw AppError(describe(cn, d.lastError(), QStringLiteral("BEGIN TRANSACTION")));
    inTransactionOn.insert(cn.name());
    const QString writeLock = lock == TxLock::Write ? Dialect::writeTransactionLock(cn.engine()) : QString();
    if (!writeLock.isEmpty()) {
        try {
            runQuery(cn, writeLock);
        } catch (...) {
            inTransactionOn.remove(cn.name());
            d.rollback();
            throw;
        }
    }
}

void commitTransaction(const Connection& cn)
{
    QSqlDatabase d = cn.db();
    ++statements;
    inTransactionOn.remove(cn.name());
    if (!d.commit())
        throw AppError(describe(cn, d.lastError(), QStringLiteral("COMMIT")));
}

void rollbackTransaction(const Connection& cn)
{
    QSqlDatabase d = cn.db();
    ++statements;
    inTransactionOn.remove(cn.name());
    d.rollback();
}
