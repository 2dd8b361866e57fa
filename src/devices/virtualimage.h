#pragma once
// libfprint's virtual image reader, fed from this program: the reader reads
// pictures from a local socket and scans them as an image reader would.
#include "devices/synthprint.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class FprintReader;

namespace VirtualImage {

// The driver reads the socket path when the library enumerates readers.
void useSocket(const QString& path);
// The socket the virtual image reader listens on (empty: none set up).
QString socketPath();
// Sets the socket up in a private folder of this run, unless one is set
// already; call before the first reader is made. The socket's path.
QString usePrivateSocket();

// One connection to the reader's socket for the whole run: a header of width
// and height, then the grey levels. The driver keeps the newest connection
// only, so a program holds one Feeder per reader.
class Feeder {
public:
    explicit Feeder(const QString& path) : m_path(path.toLocal8Bit()) {}
    ~Feeder();
    Feeder(const Feeder&) = delete;
    Feeder& operator=(const Feeder&) = delete;

    // Sends one picture: the reader scans it if it waits for a finger, else drops it.
    bool send(const SynthPrint::Picture& p);
    // Makes the reader vanish as if unplugged (a fresh one is found by the next rescan).
    bool sendRemoval();
    // Connects now, unless connected. The driver starts reading a connection
    // only while the reader works, so a feeder connects while it waits.
    bool open() { return connectOnce(3000); }
    // Lets the connection go (the reader it went to is gone).
    void close() { drop(); }

private:
    bool connectOnce(int waitMs);
    bool writeAll(const void* data, std::size_t size);
    bool sendFrame(const void* header, std::size_t headerSize, const void* data, std::size_t size);
    void drop();

    QByteArray m_path;
    int m_fd = -1;
};

// Touches for one program reader on the virtual image reader: a picture is
// sent the moment the reader waits for a finger, or kept until it does (the
// newest one wins), so none is sent into a reader that would drop it.
class TouchFeeder : public QObject {
    Q_OBJECT
public:
    // The feeder of this reader, made on first use (socketPath() by default).
    static TouchFeeder* of(FprintReader* reader);

    // Touches the reader with this picture, now or when it next waits.
    void touch(const SynthPrint::Picture& picture);
    // Makes the reader vanish as if unplugged; a kept touch is dropped.
    void unplug();
    // Whether a touch waits for the reader.
    bool isHolding() const { return m_held.has_value(); }

signals:
    // A picture went to the reader.
    void sent();

private:
    TouchFeeder(FprintReader* reader, const QString& path);
    void onAwaiting();
    void sendNow(const SynthPrint::Picture& picture);

    QPointer<FprintReader> m_reader;
    Feeder m_feeder;
    bool m_ready = false; // the reader has asked for a finger since the last picture
    std::optional<SynthPrint::Picture> m_held;
};

} // namespace VirtualImage
