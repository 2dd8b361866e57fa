/*
 * Mounts a size-limited tmpfs on a temporary folder on Linux and writes files into it until space
 * runs out. The constructor records either success or a reason to skip. The destructor detaches
 * the mount before the QTemporaryDir member removes the folder.
 */
#include "support/smalldisk.h"

#include <QFile>

#ifdef Q_OS_LINUX
#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#endif

SmallDisk::SmallDisk(int kilobytes)
{
#ifdef Q_OS_LINUX
    const QByteArray where = QFile::encodeName(m_dir.path());
    // With the default 16 this gives "size=16k,mode=0755".
    const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k,mode=0755";
    if (::mount("tamvira-test", where.constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) == 0)
        m_mounted = true;
    else
        m_why = QStringLiteral("a small tmpfs cannot be mounted here (%1): needs root")
                    .arg(QString::fromLocal8Bit(std::strerror(errno)));
#else
    Q_UNUSED(kilobytes);
    m_why = QStringLiteral("a small file system is mounted on Linux only");
#endif
}

SmallDisk::~SmallDisk()
{
#ifdef Q_OS_LINUX
    if (m_mounted)
        ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
#endif
}

bool SmallDisk::fill(const QString& name, qint64 bytes) const
{
    QFile f(filePath(name));
    if (!f.open(QIODevice::WriteOnly))
        return false;
    const QByteArray block(4096, 'x');
    for (qint64 done = 0; done < bytes; done += block.size()) {
        // The last piece is cut to what remains: 5000 bytes go out as 4096 then 904.
        const QByteArray part = block.left(int(qMin<qint64>(block.size(), bytes - done)));
        if (f.write(part) != part.size())
            return false;
    }
    return f.flush();
}

void SmallDisk::fillUp(const QString& name) const
{
    QFile f(filePath(name));
    // Unbuffered, so each write reaches the file system at once and a short count shows the disk
    // is full.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return;
    const QByteArray block(1024, 'x');
    while (f.write(block) == block.size()) {
    }
    // The last partial block too.
    while (f.write(block.left(1)) == 1) {
    }
}
