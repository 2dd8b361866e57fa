/*
 * Supplies data rows for a folder or a link standing where a plain file belongs, and puts that
 * obstacle in place or removes it. place and clear choose their action from the same standing
 * text, so both must get the row's value.
 */
#include "support/blockedfile.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace BlockedFile {
void addRows()
{
    QTest::addColumn<QString>("standing");
    QTest::addColumn<QString>("reason");
    QTest::newRow("folder") << "folder"
                            << "yang dituju adalah folder, bukan file";
    QTest::newRow("link") << "link"
                          << "yang dituju adalah link ke tempat lain, file tidak ditulis lewat link";
}

bool place(const QString& standing, const QString& path, const QString& outside)
{
    // Any standing other than "folder" makes a link at path pointing to outside.
    return standing == QLatin1String("folder") ? QDir().mkpath(path) : QFile::link(outside, path);
}

bool clear(const QString& standing, const QString& path)
{
    return standing == QLatin1String("folder") ? QDir().rmdir(path) : QFile::remove(path);
}
} // namespace BlockedFile
