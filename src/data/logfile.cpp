/*
 * Copies every Qt message into a rotated, size-capped log file and still passes it on to the
 * previous handler, or to standard error. All state lives in one static Sink behind its mutex.
 * start() sets the file, opens it and installs the handler once. The handler formats each message
 * as one line and appends it. append reopens a failed file at most once per kRetryAfter, counts
 * the lines it drops and reports that count ahead of the next line written, and rotates before a
 * write that would pass maxBytes. stop() closes the file and puts the previous handler back.
 */
#include "data/logfile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
using Clock = std::chrono::steady_clock;
// A folder or disk that failed is tried again after this long, not at every line.
constexpr auto kRetryAfter = std::chrono::seconds(1);

struct Sink {
    QMutex mutex;
    QString folder;
    QString file;
    qint64 maxBytes = LogFile::kMaxBytes;
    // -1 while the file is closed; append then tries to open it again.
    int fd = -1;
    // Bytes in the current file: its length at open plus every byte written since.
    qint64 size = 0;
    // Lines dropped since the last successful write.
    qint64 lost = 0;
    bool complained = false; // said on the standard error since the log last worked
    bool partial = false;    // the last line was cut short by a failed write
    // No open is tried before this time.
    Clock::time_point retryAt{};
    QtMessageHandler previous = nullptr;
    // False before start() and after stop(); the handler then only passes messages on.
    bool active = false;
};

Sink& sink()
{
    static Sink s;
    return s;
}

QByteArray local(const QString& path)
{
    return QFile::encodeName(path);
}

QString rotated(const Sink& s, int n)
{
    // n = 0 is the live file; n = 2 is the file name with ".2" appended.
    return n == 0 ? s.file : s.file + QLatin1Char('.') + QString::number(n);
}

void complain(Sink& s, const QString& why)
{
    // Speaks once until an append succeeds and resets the flag.
    if (s.complained)
        return;
    s.complained = true;
    std::fprintf(stderr, "tamvira: cannot write the log %s: %s; the program goes on without it.\n",
                 local(s.file).constData(), why.toLocal8Bit().constData());
    std::fflush(stderr);
}

void closeFile(Sink& s)
{
    if (s.fd >= 0)
        ::close(s.fd);
    s.fd = -1;
}

// Opens the file as a plain file of its own name: never through a link, never
// a file with a second name, and never readable by others.
bool openFile(Sink& s)
{
    QDir().mkpath(QFileInfo(s.folder).absolutePath());
    // An existing folder is accepted as it stands; only a new one gets mode 0700.
    if (::mkdir(local(s.folder).constData(), 0700) != 0 && errno != EEXIST) {
        complain(s, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    const int fd = ::open(local(s.file).constData(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        complain(s, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    struct stat st {};
    // Refuses anything but a regular file with one link, owned by the effective user.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 || st.st_uid != ::geteuid()) {
        ::close(fd);
        complain(s, QStringLiteral("not a plain file of this user"));
        return false;
    }
    if ((st.st_mode & 07777) != 0600 && ::fchmod(fd, 0600) != 0) {
        ::close(fd);
        complain(s, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    s.fd = fd;
    // The file's existing length counts toward maxBytes, so a reopened log rotates on time.
    s.size = st.st_size;
    return true;
}

void rotate(Sink& s)
{
    closeFile(s);
    ::unlink(local(rotated(s, LogFile::kFiles - 1)).constData());
    for (int n = LogFile::kFiles - 2; n >= 0; --n)
        ::rename(local(rotated(s, n)).constData(), local(rotated(s, n + 1)).constData());
}

bool writeAll(Sink& s, const QByteArray& bytes)
{
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(s.fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        // A write of zero bytes is reported as a full disk. The partial flag records that part of
        // the line is already in the file.
        if (n <= 0) {
            s.partial = left != bytes.size();
            complain(s, QString::fromLocal8Bit(std::strerror(n < 0 ? errno : ENOSPC)));
            return false;
        }
        p += n;
        left -= n;
        s.size += n;
    }
    return true;
}

QByteArray line(QtMsgType type, const char* category, const QString& text)
{
    const char* level = "debug";
    switch (type) {
    case QtDebugMsg:
        level = "debug";
        break;
    case QtInfoMsg:
        level = "info";
        break;
    case QtWarningMsg:
        level = "warning";
        break;
    case QtCriticalMsg:
        level = "critical";
        break;
    case QtFatalMsg:
        level = "fatal";
        break;
    }
    QString body = text;
    // "\r\n" is replaced first so that no "\r" is left behind. Every message becomes a single
    // line.
    body.replace(QLatin1String("\r\n"), QLatin1String(" / ")).replace(QLatin1Char('\n'), QLatin1String(" / "));
    return QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toUtf8() + ' ' + level + ' ' +
           (category ? category : "default") + ": " + body.toUtf8() + '\n';
}

void append(Sink& s, const QByteArray& text)
{
    if (s.fd < 0) {
        // Before retryAt, or after another failed open, the line is only counted as lost and the
        // wait is renewed.
        if (Clock::now() < s.retryAt || !openFile(s)) {
            s.retryAt = Clock::now() + kRetryAfter;
            ++s.lost;
            return;
        }
    }
    QByteArray bytes = text;
    // The count of lost lines goes into the same write, just ahead of this line.
    if (s.lost > 0)
        bytes.prepend(line(QtWarningMsg, "tamvira.log",
                           QStringLiteral("%1 lines could not be written before this one").arg(s.lost)));
    // Ends a line that a failed write cut short, so the new line starts on its own.
    if (s.partial)
        bytes.prepend('\n');
    // size > 0 lets a line longer than maxBytes go into an empty file instead of rotating again.
    // With maxBytes 1000, size 990 and 20 new bytes, the file rotates first.
    if (s.size > 0 && s.size + bytes.size() > s.maxBytes) {
        rotate(s);
        if (!openFile(s)) {
            s.retryAt = Clock::now() + kRetryAfter;
            ++s.lost;
            return;
        }
    }
    if (!writeAll(s, bytes)) {
        // Closing makes the next append go through the retry wait and reopen.
        closeFile(s);
        s.retryAt = Clock::now() + kRetryAfter;
        ++s.lost;
        return;
    }
    s.lost = 0;
    s.partial = false;
    s.complained = false;
}

void handler(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    Sink& s = sink();
    QtMessageHandler previous = nullptr;
    {
        QMutexLocker lock(&s.mutex);
        previous = s.previous;
        if (s.active)
            append(s, line(type, context.category, text));
    }
    // The previous handler runs after the lock is released, so the mutex is not held while other
    // code runs.
    if (previous)
        previous(type, context, text);
    else
        std::fprintf(stderr, "%s\n", qFormatLogMessage(type, context, text).toLocal8Bit().constData());
}
} // namespace

QString LogFile::defaultFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)).filePath(QStringLiteral("log"));
}

QString LogFile::start(const QString& folder, qint64 maxBytes)
{
    Sink& s = sink();
    {
        QMutexLocker lock(&s.mutex);
        closeFile(s);
        // An empty folder means defaultFolder(); a relative one is made absolute from the current
        // directory.
        s.folder = QDir::cleanPath(QDir().absoluteFilePath(folder.isEmpty() ? defaultFolder() : folder));
        s.file = QDir(s.folder).filePath(QString::fromLatin1(kFileName));
        s.maxBytes = maxBytes;
        s.lost = 0;
        s.complained = false;
        s.partial = false;
        s.retryAt = {};
        // A failed open does not fail start(): lines are counted as lost until a retry opens the
        // file.
        if (!openFile(s))
            s.retryAt = Clock::now() + kRetryAfter;
        // The handler is installed only on the first start. A later start() only moves the file.
        // Until previous is stored, a message goes straight to standard error.
        if (!s.active) {
            s.active = true;
            lock.unlock();
            QtMessageHandler before = qInstallMessageHandler(handler);
            QMutexLocker again(&s.mutex);
            s.previous = before;
        }
    }
    return s.file;
}

void LogFile::stop()
{
    Sink& s = sink();
    QtMessageHandler before = nullptr;
    {
        QMutexLocker lock(&s.mutex);
        if (!s.active)
            return;
        s.active = false;
        closeFile(s);
        s.file.clear();
        before = s.previous;
        s.previous = nullptr;
    }
    // Restored after the lock is released; the handler that was active at the first start() comes
    // back.
    qInstallMessageHandler(before);
}

QString LogFile::path()
{
    Sink& s = sink();
    QMutexLocker lock(&s.mutex);
    return s.active ? s.file : QString();
}
