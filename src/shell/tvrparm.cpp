#include "shell/tvrparm.h"

#include "data/apperror.h"
#include "shell/globals.h"

#include <QSettings>
#include <memory>

namespace {
QString storeFolder;
const QString kOrganisation = QStringLiteral("TAMVIRA");
const QString kSection = QStringLiteral("Setup");

std::unique_ptr<QSettings> openStore()
{
    if (storeFolder.isEmpty())
        return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, kOrganisation, gAPPNAME);
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, kOrganisation, gAPPNAME);
}

void commit(QSettings& s)
{
    s.sync();
    if (s.status() != QSettings::NoError)
        throw AppError(QStringLiteral("The settings store could not be written (%1).").arg(s.fileName()));
}
} // namespace

tvrPARM& tvrPARM::instance()
{
    static tvrPARM p;
    return p;
}

void tvrPARM::useFolder(const QString& folder)
{
    storeFolder = folder;
    if (!folder.isEmpty()) QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder);
}

QString tvrPARM::getRParm(const QString& psKey, const QString& psDefault) const
{
    auto s = openStore();
    if (s->status() == QSettings::FormatError)
        throw AppError(QStringLiteral("The settings store %1 cannot be read.").arg(s->fileName()));
    s->beginGroup(kSection);
    return s->contains(psKey) ? s->value(psKey).toString() : psDefault;
}

void tvrPARM::setRParm(const QString& psKey, const QString& psVal)
{
    auto s = openStore();
    s->beginGroup(kSection);
    s->setValue(psKey, psVal);
    s->endGroup();
    commit(*s);
}

void tvrPARM::removeRAllParm()
{
    auto s = openStore();
    if (!s->childGroups().contains(kSection))
        throw AppError(QStringLiteral("No settings are stored for \"%1\"; there is nothing to clear.").arg(gAPPNAME));
    s->remove(kSection);
    commit(*s);
}

void tvrPARM::removeRParm(const QString& psKey)
{
    auto s = openStore();
    s->beginGroup(kSection);
    if (!s->contains(psKey))
        throw AppError(QStringLiteral("The setting \"%1\" is not stored.").arg(psKey));
    s->remove(psKey);
    s->endGroup();
    commit(*s);
}
