#pragma once
#include "support/smalldisk.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// An older file at the name a write goes to, and how the way there stands:
// "full" (the older file on a disk then filled up), "folder" (a folder at
// the name, no older file) or "link" (a link at the name to the older file
// in another folder). A write that fails there must leave the older file
// whole.
class OlderFile {
public:
    OlderFile(const QString& standing, const QString& name, const QString& elsewhereName, qsizetype size);

    // The full disk needs a mount; without it the "full" row is skipped.
    bool diskMounted() const { return m_disk.isMounted(); }
    QString skipReason() const { return m_disk.skipReason(); }
    QString dir() const { return m_dir; }
    QString target() const { return m_target; }
    // Puts it all in place, the disk filled up last; false when that failed.
    bool place();
    // What the older file holds now (empty when it cannot be read).
    QByteArray now() const;

    const QByteArray older;

private:
    QString m_standing;
    SmallDisk m_disk;
    QTemporaryDir m_scratch, m_elsewhere;
    QString m_dir, m_target, m_olderAt;
};
