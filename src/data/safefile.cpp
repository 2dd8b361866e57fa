/*
 * Writes a file by replacing it whole and reads only plain files, giving the user a reason when
 * either fails. write refuses folder names, links and anything that is not a regular file. It
 * writes the bytes under a fresh hidden name in the same folder, flushes them to disk and checks
 * the size, then renames the file over the target and checks the result. A failure before the
 * rename removes the temporary file and leaves the target as it was. read looks at the entry
 * before opening it and again on the open file, and POSIX and Windows each have their own version
 * of both.
 */
#include "data/safefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#ifdef Q_OS_WIN
#include <QtCore/qt_windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace SafeFile {
namespace {

// Reasons shown to the user; failed and readFailed append the system's message when given an error
// number.
const QString kFolder = QStringLiteral("yang dituju adalah folder, bukan file");
const QString kLink = QStringLiteral("yang dituju adalah link ke tempat lain, file tidak ditulis lewat link");
const QString kNotPlain = QStringLiteral("yang dituju bukan file biasa");
const QString kNoFolder = QStringLiteral("folder tidak ada atau tidak boleh ditulis");
const QString kFull = QStringLiteral("gagal menulis, disk mungkin penuh");
const QString kNoWrite = QStringLiteral("gagal menulis");
const QString kNoReplace = QStringLiteral("file lama tidak dapat diganti");
const QString kShort = QStringLiteral("ukuran file setelah disimpan tidak sama dengan datanya");
const QString kNoRead = QStringLiteral("file tidak ada atau tidak boleh dibaca");
const QString kReadFolder = QStringLiteral("yang dipilih adalah folder, bukan file");
const QString kReadNotPlain = QStringLiteral("yang dipilih bukan file biasa");

Result failed(const QString& why, int error = 0)
{
    Result r;
    r.reason = error ? QStringLiteral("%1 (%2)").arg(why, qt_error_string(error)) : why;
    return r;
}

Read readFailed(const QString& why, int error = 0)
{
    Read r;
    r.reason = error ? QStringLiteral("%1 (%2)").arg(why, qt_error_string(error)) : why;
    return r;
}

// A name no one else uses: created exclusively, so an entry placed there
// first (a link among them) makes the open fail instead of being followed.
QString temporaryName(const QString& name)
{
    // The random 32-bit number is written as 8 hex digits, so "data.txt" becomes ".data.txt.<8 hex
    // digits>.tmp" beside it.
    return QStringLiteral(".%1.%2.tmp").arg(name).arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

#ifndef Q_OS_WIN

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

// Writes everything, resuming after a short write; errno tells why it stopped.
bool writeAll(int fd, const QByteArray& bytes)
{
    const char* p = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        // A write of 0 bytes is given ENOSPC, so writeReason reports it as a full disk.
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

QString writeReason(int error)
{
    return error == ENOSPC || error == EFBIG || error == EDQUOT ? kFull : kNoWrite;
}

#endif

} // namespace

#ifndef Q_OS_WIN

Result write(const QString& path, const QByteArray& bytes)
{
    const QFileInfo info(QDir::fromNativeSeparators(path));
    const QString name = info.fileName();
    // A path ending in a separator has an empty name, and "." and ".." name folders; all three are
    // refused before any system call.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return failed(kFolder);
    const QString folder = info.path();

    // The entry itself, not what it points at.
    struct stat st {};
    // A missing target (ENOENT) means a new file; any other lstat failure, such as no access to
    // the folder, is reported as a folder problem.
    if (::lstat(native(info.filePath()).constData(), &st) == 0) {
        if (S_ISLNK(st.st_mode))
            return failed(kLink);
        if (S_ISDIR(st.st_mode))
            return failed(kFolder);
        if (!S_ISREG(st.st_mode))
            return failed(kNotPlain);
    } else if (errno != ENOENT) {
        return failed(kNoFolder, errno);
    }

    const QString temp = QDir(folder).filePath(temporaryName(name));
    const QByteArray tempPath = native(temp);
    int fd = -1;
    // Up to 16 random names are tried; only EEXIST moves on to the next name, and any other error
    // ends the write.
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        fd = ::open(tempPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return failed(errno == ENOSPC || errno == EDQUOT ? kFull : kNoFolder, errno);
    }
    if (fd < 0)
        return failed(kNoFolder, EEXIST);

    // Closes the descriptor if it is still open and removes the temporary file; fd is set to -1
    // after the close so it is not closed twice.
    auto abandon = [&](const QString& why, int error) {
        if (fd >= 0)
            ::close(fd);
        ::unlink(tempPath.constData());
        return failed(why, error);
    };
    if (!writeAll(fd, bytes))
        return abandon(writeReason(errno), errno);
    // The bytes reach the disk before the new name points at them.
    if (::fsync(fd) != 0)
        return abandon(writeReason(errno), errno);
    struct stat written {};
    if (::fstat(fd, &written) != 0)
        return abandon(kNoWrite, errno);
    if (written.st_size != bytes.size())
        return abandon(kShort, 0);
    // close can report a write error too, so it is checked like the writes.
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0)
        return abandon(writeReason(errno), errno);

    // rename swaps the name in one step, so a reader finds either the old file or the new one; on
    // failure the target is untouched.
    if (::rename(tempPath.constData(), native(info.filePath()).constData()) != 0)
        return abandon(kNoReplace, errno);
    // The folder's entry too, so the new name survives a power cut.
    const int dir = ::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // This step is best effort: a folder that cannot be opened or synced does not fail the write.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    struct stat committed {};
    // The temporary name is gone by now, so these failures remove nothing.
    if (::lstat(native(info.filePath()).constData(), &committed) != 0)
        return failed(kNoWrite, errno);
    if (!S_ISREG(committed.st_mode) || committed.st_size != bytes.size())
        return failed(kShort);
    return {true, {}};
}

Read read(const QString& path)
{
    const QByteArray p = native(QDir::fromNativeSeparators(path));
    // Looked at before opening: opening a pipe waits for a writer, and
    // opening a device may already do something.
    struct stat st {};
    // An empty path is reported with ENOENT's message.
    if (p.isEmpty() || ::stat(p.constData(), &st) != 0)
        return readFailed(kNoRead, p.isEmpty() ? ENOENT : errno);
    if (S_ISDIR(st.st_mode))
        return readFailed(kReadFolder);
    if (!S_ISREG(st.st_mode))
        return readFailed(kReadNotPlain);
    // Non-blocking, and checked again on the open file, for an entry
    // swapped between the look and the open.
    const int fd = ::open(p.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return readFailed(kNoRead, errno);
    Read r;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return readFailed(kReadNotPlain);
    }
    // The size is only a hint: reading goes on until read returns 0.
    r.bytes.reserve(qsizetype(st.st_size));
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            // errno is kept before close can change it.
            const int error = errno;
            ::close(fd);
            return readFailed(kNoRead, error);
        }
        if (n == 0)
            break;
        r.bytes.append(buf, qsizetype(n));
    }
    ::close(fd);
    r.ok = true;
    return r;
}

#else

// Windows: the same steps through the system's own calls; a reparse point
// (a link or a junction) stands for a link.
Result write(const QString& path, const QByteArray& bytes)
{
    const QFileInfo info(QDir::fromNativeSeparators(path));
    const QString name = info.fileName();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return failed(kFolder);
    const std::wstring target = QDir::toNativeSeparators(info.filePath()).toStdWString();
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
            return failed(kLink);
        if (attributes & FILE_ATTRIBUTE_DIRECTORY)
            return failed(kFolder);
    }
    const std::wstring temp = QDir::toNativeSeparators(QDir(info.path()).filePath(temporaryName(name))).toStdWString();
    // CREATE_NEW fails when the name exists, and there is a single attempt here; share mode 0
    // keeps others from opening the file meanwhile.
    HANDLE h = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return failed(kNoFolder, int(GetLastError()));
    auto abandon = [&](const QString& why, int error) {
        if (h != INVALID_HANDLE_VALUE)
            CloseHandle(h);
        DeleteFileW(temp.c_str());
        return failed(why, error);
    };
    qint64 done = 0;
    while (done < bytes.size()) {
        // At most 1 MiB goes in each call, since WriteFile takes a DWORD count; a write of 0 bytes
        // counts as failed.
        const DWORD chunk = DWORD(qMin<qint64>(bytes.size() - done, 1 << 20));
        DWORD n = 0;
        if (!WriteFile(h, bytes.constData() + done, chunk, &n, nullptr) || n == 0) {
            const DWORD e = GetLastError();
            return abandon(e == ERROR_DISK_FULL || e == ERROR_HANDLE_DISK_FULL ? kFull : kNoWrite, int(e));
        }
        done += n;
    }
    if (!FlushFileBuffers(h))
        return abandon(kNoWrite, int(GetLastError()));
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(h, &size) || size.QuadPart != bytes.size())
        return abandon(kShort, 0);
    CloseHandle(h);
    h = INVALID_HANDLE_VALUE;
    // The old file is replaced in one call, and MOVEFILE_WRITE_THROUGH makes it return only after
    // the move is on disk.
    if (!MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return abandon(kNoReplace, int(GetLastError()));
    const QFileInfo committed(info.filePath());
    if (!committed.isFile() || committed.size() != bytes.size())
        return failed(kShort);
    return {true, {}};
}

Read read(const QString& path)
{
    const QFileInfo info(QDir::fromNativeSeparators(path));
    // Folder, missing and non-regular entries each get their own reason, with no system message
    // added.
    if (info.isDir())
        return readFailed(kReadFolder);
    if (!info.exists())
        return readFailed(kNoRead);
    if (!info.isFile())
        return readFailed(kReadNotPlain);
    QFile f(info.filePath());
    if (!f.open(QIODevice::ReadOnly))
        return readFailed(kNoRead);
    Read r;
    r.bytes = f.readAll();
    // A read that fails part way leaves an error on f, so a partial file is not returned.
    if (f.error() != QFile::NoError)
        return readFailed(kNoRead);
    r.ok = true;
    return r;
}

#endif

} // namespace SafeFile
