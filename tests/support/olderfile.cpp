/*
 * Sets up an older file in one of three standings and reads back what it holds afterwards. The
 * constructor only works out paths; place() creates everything.
 */
#include "support/olderfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

OlderFile::OlderFile(const QString& standing, const QString& name, const QString& elsewhereName, qsizetype size)
    : older(size, 'o'), m_standing(standing), m_disk(64)
{
    // A "full" target sits on the 64 KB small disk, any other in a scratch folder; for "link" the
    // older file itself lives in a second folder.
    m_dir = standing == QLatin1String("full") ? m_disk.path() : m_scratch.path();
    m_target = QDir(m_dir).filePath(name);
    m_olderAt = standing == QLatin1String("link") ? m_elsewhere.filePath(elsewhereName) : m_target;
}

bool OlderFile::place()
{
    if (m_standing == QLatin1String("folder"))
        return QDir(m_dir).mkdir(QFileInfo(m_target).fileName());
    {
        QFile f(m_olderAt);
        if (!f.open(QIODevice::WriteOnly) || f.write(older) != older.size())
            return false;
    }
    if (m_standing == QLatin1String("link") && !QFile::link(m_olderAt, m_target))
        return false;
    // The disk is filled only after the older file has been written, or that write would fail too.
    if (m_standing == QLatin1String("full"))
        m_disk.fillUp();
    return true;
}

QByteArray OlderFile::now() const
{
    QFile f(m_olderAt);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
