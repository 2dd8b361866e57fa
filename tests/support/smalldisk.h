#pragma once
#include <QString>
#include <QTemporaryDir>

// A tiny file system of its own (a tmpfs of a few KB mounted on a scratch
// folder), for writes that must meet a full disk. Mounting needs root (CI
// and the build machine run as root); isMounted() says whether it worked and
// skipReason() why not, for a QSKIP.
class SmallDisk {
public:
    explicit SmallDisk(int kilobytes = 16);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool isMounted() const { return m_mounted; }
    QString skipReason() const { return m_why; }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }
    // Writes a file of the given size; false once the disk is full.
    bool fill(const QString& name, qint64 bytes) const;
    // Fills what is left with one file, so the next write meets a full disk.
    void fillUp(const QString& name = QStringLiteral("ISI")) const;

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_why;
};
