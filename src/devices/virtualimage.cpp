#include "devices/virtualimage.h"

#include "data/logcategories.h"
#include "devices/fprint_reader.h"

#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace VirtualImage {

namespace {
const char kEnv[] = "FP_VIRTUAL_IMAGE";
// Header values the driver reads as commands instead of a picture size.
constexpr qint32 kRemoveDevice = -5;
} // namespace

void useSocket(const QString& path)
{
    qputenv(kEnv, path.toLocal8Bit());
}

QString socketPath()
{
    return qEnvironmentVariable(kEnv);
}

QString usePrivateSocket()
{
    if (!socketPath().isEmpty())
        return socketPath();
    // A socket path is at most 107 bytes, so the folder is a short one under
    // the temporary folder; only this user may enter it. It lives as long as the program.
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/tamvira-reader-XXXXXX"));
    if (!dir.isValid()) {
        qCWarning(lcDevices) << "virtual image reader: no private folder for its socket:" << dir.errorString();
        return {};
    }
    useSocket(dir.filePath(QStringLiteral("reader")));
    return socketPath();
}

Feeder::~Feeder()
{
    drop();
}

void Feeder::drop()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool Feeder::connectOnce(int waitMs)
{
    if (m_fd >= 0)
        return true;
    sockaddr_un addr{};
    if (m_path.isEmpty() || std::size_t(m_path.size()) >= sizeof(addr.sun_path))
        return false;
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, m_path.constData(), std::size_t(m_path.size()));
    QElapsedTimer t;
    t.start();
    // The reader starts listening when libfprint opens it, a moment after the program asks.
    for (;;) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return false;
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0) {
            m_fd = fd;
            return true;
        }
        ::close(fd);
        if (t.elapsed() >= waitMs)
            return false;
        QThread::msleep(10);
    }
}

bool Feeder::writeAll(const void* data, std::size_t size)
{
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        // A reader that went away must not end the program with SIGPIPE.
        const ssize_t n = ::send(m_fd, p, size, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        p += n;
        size -= std::size_t(n);
    }
    return true;
}

bool Feeder::sendFrame(const void* header, std::size_t headerSize, const void* data, std::size_t size)
{
    // A connection the reader closed (it was unplugged and found again) is
    // replaced once; a frame is never sent half on the old one and half on the new.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!connectOnce(3000))
            return false;
        if (writeAll(header, headerSize) && (size == 0 || writeAll(data, size)))
            return true;
        drop();
    }
    return false;
}

bool Feeder::send(const SynthPrint::Picture& p)
{
    if (p.width <= 0 || p.height <= 0 || p.pixels.size() != std::size_t(p.width) * std::size_t(p.height))
        return false;
    const qint32 header[2] = {p.width, p.height};
    return sendFrame(header, sizeof header, p.pixels.data(), p.pixels.size());
}

bool Feeder::sendRemoval()
{
    const qint32 header[2] = {kRemoveDevice, 0};
    const bool ok = sendFrame(header, sizeof header, nullptr, 0);
    drop(); // the listener goes with the reader
    return ok;
}

TouchFeeder::TouchFeeder(FprintReader* reader, const QString& path) : QObject(reader), m_reader(reader), m_feeder(path)
{
    setObjectName(QStringLiteral("VirtualImageFeeder"));
    connect(reader, &FprintReader::awaitingFinger, this, &TouchFeeder::onAwaiting);
    connect(reader, &FingerReader::unplugged, this, [this] { m_ready = false; });
    // A reader found again listens afresh: the old connection leads nowhere.
    connect(reader, &FingerReader::plugged, this, [this] { m_feeder.close(); });
}

TouchFeeder* TouchFeeder::of(FprintReader* reader)
{
    if (!reader)
        return nullptr;
    if (auto* f = reader->findChild<TouchFeeder*>(QString(), Qt::FindDirectChildrenOnly))
        return f;
    auto* f = new TouchFeeder(reader, socketPath());
    f->m_ready = reader->isAwaitingFinger();
    return f;
}

void TouchFeeder::touch(const SynthPrint::Picture& picture)
{
    if (m_ready && m_reader && m_reader->isAwaitingFinger())
        sendNow(picture);
    else
        m_held = picture;
}

void TouchFeeder::unplug()
{
    m_held.reset();
    m_ready = false;
    if (!m_feeder.sendRemoval())
        qCWarning(lcDevices) << "virtual image reader: cannot reach its socket to unplug it";
}

void TouchFeeder::onAwaiting()
{
    // Connected now, an unplug reaches the reader even once it has stopped
    // working (paused to cool, say).
    if (!m_feeder.open())
        qCWarning(lcDevices) << "virtual image reader: cannot reach its socket" << socketPath();
    // An operation replaced before its word arrived asks for nothing any more.
    m_ready = m_reader && m_reader->isAwaitingFinger();
    if (m_ready && m_held) {
        const SynthPrint::Picture p = std::move(*m_held);
        m_held.reset();
        sendNow(p);
    }
}

void TouchFeeder::sendNow(const SynthPrint::Picture& picture)
{
    m_ready = false;
    if (!m_feeder.send(picture)) {
        qCWarning(lcDevices) << "virtual image reader: cannot reach its socket" << socketPath();
        return;
    }
    emit sent();
}

} // namespace VirtualImage
