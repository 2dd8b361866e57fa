#pragma once
// Drives libfprint's virtual storage reader through its control socket:
// one command per connection, no newline.
#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <QThread>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace VirtualReader {

// The driver reads the socket path when the library enumerates readers.
inline void useSocket(const QString& path)
{
    qputenv("FP_VIRTUAL_DEVICE_STORAGE", path.toLocal8Bit());
}

// Sends one command; retries while the reader is not yet listening.
inline QByteArray send(const QString& path, const QByteArray& cmd, int waitMs = 3000)
{
    QElapsedTimer t;
    t.start();
    for (;;) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        const QByteArray p = path.toLocal8Bit();
        strncpy(addr.sun_path, p.constData(), sizeof(addr.sun_path) - 1);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0) {
            ::write(fd, cmd.constData(), size_t(cmd.size()));
            ::shutdown(fd, SHUT_WR);
            QByteArray reply;
            char buf[512];
            ssize_t n;
            while ((n = ::read(fd, buf, sizeof buf)) > 0)
                reply.append(buf, qsizetype(n));
            ::close(fd);
            return reply;
        }
        ::close(fd);
        if (t.elapsed() > waitMs)
            return QByteArray("<not listening>");
        QThread::msleep(10);
    }
}

} // namespace VirtualReader
