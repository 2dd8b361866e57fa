#include "shell/mdlconnection.h"

#include "data/apperror.h"
#include "data/logcategories.h"
#include "data/sql.h"
#include "shell/globals.h"
#include "shell/installation.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {
QString odbcValue(const QString& v)
{
    static const QString special = QStringLiteral(";{}=[](),?*!@ ");
    bool needs = v.isEmpty() ? false : (v.front().isSpace() || v.back().isSpace());
    for (const QChar c : v)
        if (special.contains(c))
            needs = true;
    if (!needs)
        return v;
    QString escaped = v;
    escaped.replace(u'}', QStringLiteral("}}"));
    return u'{' + escaped + u'}';
}
} // namespace

QString makeCONNSTRING(const QString& login, const QString& password, const QString& database, const QString& server)
{
    const Installation& inst = Installation::current();
    const QString driver = QString(inst.odbcDriver).replace(u'}', QStringLiteral("}}"));
    if (inst.postgresql()) {
        const QString port = inst.port > 0 ? QStringLiteral("PORT=%1;").arg(inst.port) : QString();
        // The driver has no request timeout; the server's own ends any
        // statement (a lock wait included) that runs longer, and comes back
        // with every reconnection.
        // psqlODBC as Debian registers it (CommLog=1) logs into the temporary
        // folder; these connections turn its logs off (once none is open the
        // driver follows odbcinst.ini again).
        return QStringLiteral("DRIVER={%1};SERVER=%2;%3DATABASE=%4;UID=%5;PWD=%6;CommLog=0;Debug=0;"
                              "pqopt={options=-cstatement_timeout=%7}")
            .arg(driver, odbcValue(server), port, odbcValue(database), odbcValue(login), odbcValue(password))
            .arg(qint64(inst.connectionTimeout) * 1000);
    }
    QString text =
        QStringLiteral("DRIVER={%1};SERVER=%2;DATABASE=%3;UID=%4;PWD=%5;Encrypt=%6;TrustServerCertificate=%7")
            .arg(driver, odbcValue(server), odbcValue(database), odbcValue(login), odbcValue(password),
                 odbcValue(inst.encrypt), inst.trustServerCertificate ? QStringLiteral("yes") : QStringLiteral("no"));
    // FreeTDS, left to choose, falls back to the Sybase protocol when a server
    // does not answer, and then never gives up: the login timeout is honoured
    // only with the SQL Server protocol named.
    if (inst.odbcDriver.contains(QStringLiteral("FreeTDS"), Qt::CaseInsensitive))
        text += QStringLiteral(";TDS_Version=7.4");
    return text;
}

QString connectionFailure(const QString& description)
{
    // The driver's words for a certificate it could not check: OpenSSL's on
    // Linux, Schannel's on Windows (an unknown issuer, or a name that differs).
    static const QStringList untrusted = {QStringLiteral("certificate verify failed"),
                                          QStringLiteral("issued by an authority that is not trusted"),
                                          QStringLiteral("target principal name is incorrect")};
    const Installation& inst = Installation::current();
    if (inst.embedded() || inst.postgresql() || inst.trustServerCertificate)
        return description;
    for (const QString& words : untrusted)
        if (description.contains(words, Qt::CaseInsensitive))
            return description +
                   QStringLiteral("\n\nThis workstation does not trust the server's certificate. Install the "
                                  "certificate of the authority that issued it on this workstation; only where "
                                  "the network to the server is trusted, set Database/TrustServerCertificate=yes "
                                  "in the installation settings file.");
    return description;
}

QString embeddedDatabaseFile(const QString& database)
{
    // Database names come from tables too (another branch's code): never a path.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_]+$"));
    if (!plain.match(database).hasMatch())
        throw AppError(
            QStringLiteral("Cannot open database \"%1\" requested by the login. The login failed.").arg(database));
    return QDir(Installation::current().dataDir).absoluteFilePath(database + QStringLiteral(".sqlite"));
}

namespace {
void openConnection(Connection& cn, const QString& login, const QString& password, const QString& database,
                    const QString& server)
{
    if (Installation::current().embedded()) {
        cn.open(Engine::Sqlite, database, embeddedDatabaseFile(database));
        // The head-office HR table is another database, reached by name as
        // through the linked server.
        const QString hr = embeddedDatabaseFile(QStringLiteral("HRD"));
        if (database == kUserDatabase && QFileInfo::exists(hr))
            execSQL(cn, QStringLiteral("ATTACH DATABASE ? AS HRD"), {hr});
        return;
    }
    const Installation& inst = Installation::current();
    try {
        cn.open(inst.postgresql() ? Engine::PostgreSql : Engine::SqlServer, database,
                makeCONNSTRING(login, password, database, server), {}, {}, inst.loginTimeout, inst.connectionTimeout);
    } catch (const AppError& e) {
        throw AppError(connectionFailure(e.description()), e.isTransient() ? AppError::Transient : AppError::Refused);
    }
}
} // namespace

void openCONNECTION(Connection& cn, const QString& login, const QString& password, const QString& database,
                    const QString& server)
{
    // Who and where, never the password.
    const QString where = Installation::current().embedded() ? QStringLiteral("embedded") : server;
    try {
        openConnection(cn, login, password, database, server);
        qCInfo(lcData).noquote() << "connected to" << database << "on" << where << "as" << login;
    } catch (const AppError& e) {
        qCWarning(lcData).noquote() << "cannot connect to" << database << "on" << where << "as" << login << ":"
                                    << e.description();
        throw;
    }
}

RecordsetPtr openRS(const Connection& cn, const QString& table, const QString& where, const QVariantList& values,
                    const QString& orderBy)
{
    const Connection& use = cn.isOpen() ? cn : cnAR;
    return std::make_unique<Recordset>(use, table, where, values, orderBy);
}
