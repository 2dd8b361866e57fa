#include "shell/installation.h"

#include "data/apperror.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {
Installation active;

QString folder(const QDir& base, const QString& value)
{
    if (value.isEmpty()) return {};
    return QDir::cleanPath(base.absoluteFilePath(value));
}
} // namespace

Installation Installation::load(const QString& path)
{
    if (!QFileInfo::exists(path))
        throw AppError(QStringLiteral("Installation settings file %1 not found.").arg(path));
    QSettings s(path, QSettings::IniFormat);
    const QDir base = QFileInfo(path).absoluteDir();
    Installation i;
    i.scrambleKey = s.value(QStringLiteral("Secrets/ScrambleKey")).toString();
    for (int n = 1; n <= 3; ++n) i.knownServers << s.value(QStringLiteral("Secrets/KnownServer%1").arg(n)).toString();
    for (int n = 1; n <= 2; ++n)
        i.knownPasswords << s.value(QStringLiteral("Secrets/KnownPassword%1").arg(n)).toString();
    i.defaultServer = s.value(QStringLiteral("Secrets/DefaultServer")).toString();
    i.defaultPassword = s.value(QStringLiteral("Secrets/DefaultPassword")).toString();
    i.linkedServer = s.value(QStringLiteral("Secrets/LinkedServer")).toString();
    i.odbcDriver = s.value(QStringLiteral("Database/OdbcDriver"), QStringLiteral("ODBC Driver 18 for SQL Server")).toString();
    i.engine = s.value(QStringLiteral("Database/Engine"), QStringLiteral("sqlserver")).toString().toLower();
    i.dataDir = folder(base, s.value(QStringLiteral("Database/DataDir")).toString());
    i.documentRoot = folder(base, s.value(QStringLiteral("Paths/DocumentRoot")).toString());
    i.paramFile = folder(base, s.value(QStringLiteral("Paths/ParamFile")).toString());
    i.settingsDir = folder(base, s.value(QStringLiteral("Paths/SettingsDir")).toString());
    i.reader = s.value(QStringLiteral("Devices/Reader"), QStringLiteral("simulated")).toString().toLower();
    i.camera = s.value(QStringLiteral("Devices/Camera"), QStringLiteral("testpattern")).toString().toLower();
    i.matchThreshold = qMax(0, s.value(QStringLiteral("Devices/MatchThreshold"), 0).toInt());
    if (i.scrambleKey.isEmpty())
        throw AppError(QStringLiteral("Installation settings %1 give no scramble key.").arg(path));
    if (i.engine != QStringLiteral("sqlite") && i.engine != QStringLiteral("sqlserver"))
        throw AppError(QStringLiteral("Unknown database engine \"%1\" in %2.").arg(i.engine, path));
    return i;
}

Installation& Installation::current()
{
    return active;
}

void Installation::setCurrent(const Installation& i)
{
    active = i;
}
