#pragma once
// Feeds pictures to libfprint's virtual image reader through its socket:
// one connection for the whole run, a header of width and height, then the
// grey levels. A picture is sent when the reader waits for a finger.
#include "devices/synthprint.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <QThread>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace VirtualImage {

// The driver reads the socket path when the library enumerates readers.
inline void useSocket(const QString& path)
{
    qputenv("FP_VIRTUAL_IMAGE", path.toLocal8Bit());
}

class Feeder {
public:
    explicit Feeder(const QString& path) : m_path(path.toLocal8Bit()) {}
    ~Feeder()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Feeder(const Feeder&) = delete;
    Feeder& operator=(const Feeder&) = delete;

    bool send(const SynthPrint::Picture& p)
    {
        const qint32 header[2] = {p.width, p.height};
        return write(header, sizeof header) && write(p.pixels.data(), p.pixels.size());
    }

private:
    bool connectOnce()
    {
        if (m_fd >= 0)
            return true;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 3000) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un addr{};
            addr.sun_family = AF_UNIX;
            strncpy(addr.sun_path, m_path.constData(), sizeof(addr.sun_path) - 1);
            if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0) {
                m_fd = fd;
                return true;
            }
            ::close(fd);
            QThread::msleep(10);
        }
        return false;
    }
    bool write(const void* data, std::size_t size)
    {
        if (!connectOnce())
            return false;
        const char* p = static_cast<const char*>(data);
        while (size > 0) {
            const ssize_t n = ::write(m_fd, p, size);
            if (n <= 0)
                return false;
            p += n;
            size -= std::size_t(n);
        }
        return true;
    }

    QByteArray m_path;
    int m_fd = -1;
};

} // namespace VirtualImage
