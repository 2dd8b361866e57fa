#include "data/sql.h"

#include "data/apperror.h"
#include "data/dialect.h"
#include "data/logcategories.h"

#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QSqlError>
#include <atomic>

namespace {
std::atomic<qint64> statements{0};
QMutex faultMutex;
std::function<bool(const Connection&)> statementFault;
std::atomic<bool> faultArmed{false};

void injectFault(const Connection& cn)
{
    if (!faultArmed.load())
        return;
    std::function<bool(const Connection&)> fault;
    {
        QMutexLocker lock(&faultMutex);
        fault = statementFault;
    }
    if (fault && fault(cn))
        throw AppError(QStringLiteral("The connection to the database server was lost (injected)."),
                       AppError::Transient);
}

// Whether trying again later may succeed: the server could not be reached,
// did not answer in time, or another session held a lock. Codes are SQLSTATEs
// from the ODBC engines and result codes from the embedded one.
bool isTransient(const Connection& cn, const QSqlError& e)
{
    const QString code = e.nativeErrorCode();
    if (cn.engine() == Engine::Sqlite)
        return code == QStringLiteral("5") || code == QStringLiteral("6") || !QFileInfo::exists(cn.connectionString());
    static const QStringList transientStates = {
        QStringLiteral("08"),    QStringLiteral("HYT"),   QStringLiteral("57014"), QStringLiteral("57P01"),
        QStringLiteral("40001"), QStringLiteral("40P01"), QStringLiteral("55P03"), QStringLiteral("1222")};
    const QString text = e.text();
    for (const QString& state : transientStates)
        if (code.startsWith(state) || code.contains(u';' + state) || text.contains(u'[' + state))
            return true;
    return text.contains(QStringLiteral("statement timeout"), Qt::CaseInsensitive) ||
           text.contains(QStringLiteral("timeout expired"), Qt::CaseInsensitive);
}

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

// Statements carry placeholders, never values: the text is safe to log.
void logFailure(const Connection& cn, const QSqlError& e, const QString& sql)
{
    qCWarning(lcData).noquote() << "statement failed on" << cn.database() << "SQLSTATE"
                                << (e.nativeErrorCode().isEmpty() ? QStringLiteral("-") : e.nativeErrorCode()) << ":"
                                << describe(cn, e, sql) << "|" << sql.simplified().left(200);
}

[[noreturn]] void fail(const Connection& cn, const QSqlError& e, const QString& sql)
{
    logFailure(cn, e, sql);
    // The driver's words for a dropped connection differ by driver and say
    // nothing of what happens next.
    if (cn.dropIfLost())
        throw AppError(QStringLiteral("The connection to the database server was lost. The next operation "
                                      "connects again."),
                       AppError::Transient);
    throw AppError(describe(cn, e, sql), isTransient(cn, e) ? AppError::Transient : AppError::Refused);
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
    injectFault(cn);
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
    injectFault(cn);
    QSqlDatabase d = cn.db();
    ++statements;
    if (!d.transaction()) {
        logFailure(cn, d.lastError(), QStringLiteral("BEGIN TRANSACTION"));
        throw AppError(describe(cn, d.lastError(), QStringLiteral("BEGIN TRANSACTION")),
                       isTransient(cn, d.lastError()) ? AppError::Transient : AppError::Refused);
    }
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
    injectFault(cn);
    QSqlDatabase d = cn.db();
    ++statements;
    inTransactionOn.remove(cn.name());
    if (!d.commit()) {
        logFailure(cn, d.lastError(), QStringLiteral("COMMIT"));
        throw AppError(describe(cn, d.lastError(), QStringLiteral("COMMIT")),
                       isTransient(cn, d.lastError()) ? AppError::Transient : AppError::Refused);
    }
}

void rollbackTransaction(const Connection& cn)
{
    QSqlDatabase d = cn.db();
    ++statements;
    inTransactionOn.remove(cn.name());
    d.rollback();
}

void setStatementFault(std::function<bool(const Connection&)> fault)
{
    QMutexLocker lock(&faultMutex);
    faultArmed = bool(fault);
    statementFault = std::move(fault);
}
