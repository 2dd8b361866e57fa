/*
 * Reads and writes the installation settings INI file as an Installation, and holds the single
 * active Installation that current() returns. load checks that the file exists and can be opened,
 * reads each key with a default and a clamped range, and resolves folder settings against the
 * file's own directory. It throws AppError for a missing scramble key, an unknown engine or a
 * yes/no value it cannot read. save writes the values back, leaving out some empty or zero ones,
 * and throws when QSettings reports an error after syncing.
 */
#include "shell/installation.h"

#include "data/apperror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace {
Installation active;

namespace Key {
const QString scrambleKey = QStringLiteral("Secrets/ScrambleKey");
const QString knownServer = QStringLiteral("Secrets/KnownServer%1");
const QString knownPassword = QStringLiteral("Secrets/KnownPassword%1");
const QString defaultServer = QStringLiteral("Secrets/DefaultServer");
const QString defaultPassword = QStringLiteral("Secrets/DefaultPassword");
const QString linkedServer = QStringLiteral("Secrets/LinkedServer");
const QString odbcDriver = QStringLiteral("Database/OdbcDriver");
const QString engine = QStringLiteral("Database/Engine");
const QString port = QStringLiteral("Database/Port");
const QString dataDir = QStringLiteral("Database/DataDir");
const QString loginTimeout = QStringLiteral("Database/LoginTimeout");
const QString connectionTimeout = QStringLiteral("Database/ConnectionTimeout");
const QString encrypt = QStringLiteral("Database/Encrypt");
const QString trustServerCertificate = QStringLiteral("Database/TrustServerCertificate");
const QString documentRoot = QStringLiteral("Paths/DocumentRoot");
const QString paramFile = QStringLiteral("Paths/ParamFile");
const QString stationDir = QStringLiteral("Paths/StationDir");
const QString settingsDir = QStringLiteral("Paths/SettingsDir");
const QString reader = QStringLiteral("Devices/Reader");
const QString camera = QStringLiteral("Devices/Camera");
const QString matchThreshold = QStringLiteral("Devices/MatchThreshold");
const QString stationKeepDays = QStringLiteral("Station/KeepDays");
} // namespace Key

// A yes/no setting; anything else is an error, never a silent default.
bool yesNo(const QSettings& s, const QString& key, bool byDefault, const QString& path)
{
    // Values are trimmed and lower-cased before comparing, so " YES " reads as true; a missing or
    // empty value gives byDefault.
    const QString v = s.value(key).toString().trimmed().toLower();
    if (v.isEmpty())
        return byDefault;
    if (v == QLatin1String("yes") || v == QLatin1String("true") || v == QLatin1String("1"))
        return true;
    if (v == QLatin1String("no") || v == QLatin1String("false") || v == QLatin1String("0"))
        return false;
    throw AppError(QStringLiteral("%1 in %2 must be yes or no, not \"%3\".").arg(key, path, v));
}

QString folder(const QDir& base, const QString& value)
{
    if (value.isEmpty())
        return {};
    // A relative value is resolved against the settings file's folder and cleaned; for example,
    // "data/../db" beside a file in /opt/app becomes /opt/app/db. An empty value stays empty, so
    // callers can tell it was not set.
    return QDir::cleanPath(base.absoluteFilePath(value));
}
} // namespace

Installation Installation::load(const QString& path)
{
    if (!QFileInfo::exists(path))
        throw AppError(QStringLiteral("Installation settings file %1 not found.").arg(path));
    {
        // QSettings reads an unreadable file as an empty one; say why instead.
        QFile readable(path);
        if (!readable.open(QIODevice::ReadOnly))
            throw AppError(
                QStringLiteral("Installation settings file %1 cannot be read: %2.").arg(path, readable.errorString()));
    }
    QSettings s(path, QSettings::IniFormat);
    const QDir base = QFileInfo(path).absoluteDir();
    Installation i;
    i.scrambleKey = s.value(Key::scrambleKey).toString();
    // Missing entries read as empty strings, so after load there are always three known servers
    // and two known passwords.
    for (int n = 1; n <= 3; ++n)
        i.knownServers << s.value(Key::knownServer.arg(n)).toString();
    for (int n = 1; n <= 2; ++n)
        i.knownPasswords << s.value(Key::knownPassword.arg(n)).toString();
    i.defaultServer = s.value(Key::defaultServer).toString();
    i.defaultPassword = s.value(Key::defaultPassword).toString();
    i.linkedServer = s.value(Key::linkedServer).toString();
    i.engine = s.value(Key::engine, QStringLiteral("sqlserver")).toString().toLower();
    // The default driver depends on the engine, which is why the engine is read first.
    i.odbcDriver = s.value(Key::odbcDriver, i.postgresql() ? QStringLiteral("PostgreSQL Unicode")
                                                           : QStringLiteral("ODBC Driver 18 for SQL Server"))
                       .toString();
    // The port is clamped to 0 to 65535. Zero is the default, and save leaves it out.
    i.port = qBound(0, s.value(Key::port, 0).toInt(), 65535);
    i.dataDir = folder(base, s.value(Key::dataDir).toString());
    // Both timeouts default to the member's starting value and are clamped to the range 1 to 600.
    i.loginTimeout = qBound(1, s.value(Key::loginTimeout, i.loginTimeout).toInt(), 600);
    i.connectionTimeout = qBound(1, s.value(Key::connectionTimeout, i.connectionTimeout).toInt(), 600);
    i.trustServerCertificate = yesNo(s, Key::trustServerCertificate, false, path);
    // "strict" is kept as it is, any other non-empty value must read as yes or no, and an empty
    // value leaves the member's default in place.
    const QString encrypt = s.value(Key::encrypt).toString().trimmed().toLower();
    if (encrypt == QLatin1String("strict"))
        i.encrypt = encrypt;
    else if (!encrypt.isEmpty())
        i.encrypt = yesNo(s, Key::encrypt, true, path) ? QStringLiteral("yes") : QStringLiteral("no");
    i.documentRoot = folder(base, s.value(Key::documentRoot).toString());
    i.paramFile = folder(base, s.value(Key::paramFile).toString());
    i.stationDir = folder(base, s.value(Key::stationDir).toString());
    i.m_file = QFileInfo(path).absoluteFilePath();
    i.settingsDir = folder(base, s.value(Key::settingsDir).toString());
    i.reader = s.value(Key::reader, QStringLiteral("simulated")).toString().toLower();
    i.camera = s.value(Key::camera, QStringLiteral("testpattern")).toString().toLower();
    i.matchThreshold = qBound(0, s.value(Key::matchThreshold, 0).toInt(), 128);
    // A value that is not a positive number keeps the default: pruning too soon loses evidence.
    bool keepOk = false;
    // A value that is not a number, or is zero or negative, keeps the default; a value above 36500
    // is capped at 36500.
    const int keep = s.value(Key::stationKeepDays, i.stationKeepDays).toInt(&keepOk);
    if (keepOk && keep > 0)
        i.stationKeepDays = qMin(keep, 36500);
    // These checks run after every key has been read, so a bad yes/no value is reported before a
    // missing key or an unknown engine.
    if (i.scrambleKey.isEmpty())
        throw AppError(QStringLiteral("Installation settings %1 give no scramble key.").arg(path));
    // Only an embedded engine, postgresql or "sqlserver" is accepted.
    if (!i.embedded() && !i.postgresql() && i.engine != QStringLiteral("sqlserver"))
        throw AppError(QStringLiteral("Unknown database engine \"%1\" in %2.").arg(i.engine, path));
    return i;
}

void Installation::save(const QString& path) const
{
    QSettings s(path, QSettings::IniFormat);
    s.setValue(Key::scrambleKey, scrambleKey);
    for (int n = 0; n < knownServers.size(); ++n)
        s.setValue(Key::knownServer.arg(n + 1), knownServers.at(n));
    for (int n = 0; n < knownPasswords.size(); ++n)
        s.setValue(Key::knownPassword.arg(n + 1), knownPasswords.at(n));
    s.setValue(Key::defaultServer, defaultServer);
    s.setValue(Key::defaultPassword, defaultPassword);
    s.setValue(Key::linkedServer, linkedServer);
    if (!odbcDriver.isEmpty())
        s.setValue(Key::odbcDriver, odbcDriver);
    s.setValue(Key::engine, engine);
    if (port > 0)
        s.setValue(Key::port, port);
    s.setValue(Key::dataDir, dataDir);
    s.setValue(Key::loginTimeout, loginTimeout);
    s.setValue(Key::connectionTimeout, connectionTimeout);
    s.setValue(Key::documentRoot, documentRoot);
    s.setValue(Key::paramFile, paramFile);
    if (!stationDir.isEmpty())
        s.setValue(Key::stationDir, stationDir);
    s.setValue(Key::settingsDir, settingsDir);
    s.setValue(Key::reader, reader);
    s.setValue(Key::camera, camera);
    if (matchThreshold > 0)
        s.setValue(Key::matchThreshold, matchThreshold);
    s.setValue(Key::stationKeepDays, stationKeepDays);
    // sync forces the write now, so the status check reflects whether writing the file failed.
    s.sync();
    if (s.status() != QSettings::NoError)
        throw AppError(QStringLiteral("Cannot write %1").arg(path));
}

// Falls back from stationDir to dataDir, then to the loaded file's folder; the result is empty if
// this Installation was never loaded from a file.
QString Installation::stationFolder() const
{
    if (!stationDir.isEmpty())
        return stationDir;
    if (!dataDir.isEmpty())
        return dataDir;
    return m_file.isEmpty() ? QString() : QFileInfo(m_file).absolutePath();
}

const Installation& Installation::current()
{
    return active;
}

void Installation::setCurrent(const Installation& i)
{
    // Stores a copy in the file-wide active value that every later current() call returns.
    active = i;
}
