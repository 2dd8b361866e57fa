/*
 * Reads and writes the per-user "Setup" settings, opening a fresh QSettings on each call instead
 * of keeping one. storeFolder picks the backend: when empty, the platform's native store;
 * otherwise an INI file under the folder given to useFolder. useFolder must therefore run before
 * the first access to have any effect. Writes go through openForWriting and commit, which surround
 * each change with keepOwnerOnly checks on the store's file.
 */
#include "shell/tvrparm.h"

#include "data/apperror.h"
#include "shell/globals.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <memory>

namespace {
// Empty until useFolder sets it; every openStore call reads it.
QString storeFolder;
const QString kOrganisation = QStringLiteral("TAMVIRA");
const QString kSection = QStringLiteral("Setup");

std::unique_ptr<QSettings> openStore()
{
    if (storeFolder.isEmpty())
        return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, kOrganisation, gAPPNAME);
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, kOrganisation, gAPPNAME);
}

// Opened for a change: the file is owner-only before the secrets reach it
// (a rewrite keeps the file's permissions).
std::unique_ptr<QSettings> openForWriting()
{
    auto s = openStore();
    keepOwnerOnly(s->fileName());
    return s;
}

void commit(QSettings& s)
{
    s.sync();
    // sync writes the file now, so a failure shows up as a status here instead of being lost when
    // the object is destroyed.
    if (s.status() != QSettings::NoError)
        throw AppError(QStringLiteral("The settings store could not be written (%1).").arg(s.fileName()));
    // Checked again after the write, in case writing changed the file's permissions.
    keepOwnerOnly(s.fileName());
}
} // namespace

void keepOwnerOnly(const QString& path)
{
#ifdef Q_OS_WIN
    Q_UNUSED(path);
#else
    constexpr QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
    constexpr QFile::Permissions others =
        QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    const QFileInfo info(path);
    if (info.isSymLink())
        throw AppError(QStringLiteral("%1 is a link; settings are not written through it.").arg(path));
    if (!info.exists()) {
        // On first use the folder may not exist yet; mkpath creates every missing level.
        QDir().mkpath(info.absolutePath());
        QFile f(path);
        // Owner-only from the start, not for a moment readable by others.
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnly))
            throw AppError(QStringLiteral("Cannot create %1: %2").arg(path, f.errorString()));
        return;
    }
    // The file is narrowed only when group or others hold some bit; an already private file is
    // left untouched.
    if ((info.permissions() & others) && !QFile::setPermissions(path, ownerOnly))
        throw AppError(QStringLiteral("Cannot make %1 readable by its owner only.").arg(path));
    // A new QFileInfo reads the permissions afresh, because info still holds the values from
    // before the change.
    if (QFileInfo(path).permissions() & others)
        throw AppError(QStringLiteral("%1 stays readable by others.").arg(path));
#endif
}

QString tvrPARM::fileName() const
{
    return openStore()->fileName();
}

tvrPARM& tvrPARM::instance()
{
    static tvrPARM p;
    return p;
}

void tvrPARM::useFolder(const QString& folder)
{
    storeFolder = folder;
    if (!folder.isEmpty())
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder);
}

QString tvrPARM::getRParm(const QString& psKey, const QString& psDefault) const
{
    auto s = openStore();
    // A file that cannot be parsed is reported rather than read as if it were empty.
    if (s->status() == QSettings::FormatError)
        throw AppError(QStringLiteral("The settings store %1 cannot be read.").arg(s->fileName()));
    s->beginGroup(kSection);
    // A key stored with an empty value returns empty; only an absent key gives psDefault.
    return s->contains(psKey) ? s->value(psKey).toString() : psDefault;
}

void tvrPARM::setRParm(const QString& psKey, const QString& psVal)
{
    auto s = openForWriting();
    s->beginGroup(kSection);
    s->setValue(psKey, psVal);
    s->endGroup();
    commit(*s);
}

void tvrPARM::removeRAllParm()
{
    auto s = openStore();
    // childGroups lists the top-level sections, so a missing "Setup" section is an error instead
    // of a silent no-op.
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
