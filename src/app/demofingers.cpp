#include "app/demofingers.h"

#include "devices/simulatedreader.h"
#include "shell/installation.h"
#ifdef HAVE_LIBFPRINT
#include "devices/fprint_reader.h"
#include "devices/virtualimage.h"
#endif

#include <QRandomGenerator>
#include <QUuid>

#include <deque>
#include <memory>
#include <mutex>

namespace DemoPrints {

std::uint64_t seedOf(const QString& identity)
{
    // FNV-1a: the same finger in every run and on every machine (qHash is seeded per process).
    std::uint64_t h = 14695981039346656037ull;
    for (const char c : identity.trimmed().toUtf8()) {
        h ^= std::uint8_t(c);
        h *= 1099511628211ull;
    }
    return h;
}

namespace {
// A finger's ridge pattern takes a moment to grow and about 1.3 MB to keep:
// the few fingers touched last are kept. Impressions are made on more than
// one thread while the demo is enrolled.
std::shared_ptr<const SynthPrint::Finger> fingerOf(std::uint64_t seed)
{
    constexpr std::size_t kKept = 6;
    static std::mutex lock;
    static std::deque<std::pair<std::uint64_t, std::shared_ptr<const SynthPrint::Finger>>> kept;
    {
        const std::lock_guard<std::mutex> hold(lock);
        for (const auto& [s, f] : kept)
            if (s == seed)
                return f;
    }
    auto made = std::make_shared<const SynthPrint::Finger>(SynthPrint::makeFinger(seed));
    const std::lock_guard<std::mutex> hold(lock);
    kept.emplace_back(seed, made);
    if (kept.size() > kKept)
        kept.pop_front();
    return made;
}
} // namespace

SynthPrint::Picture impression(const QString& identity, int n)
{
    const std::uint64_t seed = seedOf(identity);
    return SynthPrint::makeTouch(*fingerOf(seed), SynthPrint::randomTouch(seed, n));
}

SynthPrint::Picture poorTouch(const QString& identity)
{
    const std::uint64_t seed = seedOf(identity);
    SynthPrint::Touch t = SynthPrint::randomTouch(seed, 8);
    t.dx = 200;
    t.dy = 260;
    return SynthPrint::makeTouch(*fingerOf(seed), t);
}

} // namespace DemoPrints

namespace {

// The simulated reader: a finger is an identity, its template names it.
class SimulatedFingers : public DemoFingers {
public:
    explicit SimulatedFingers(SimulatedReader* reader) : DemoFingers(reader), m_reader(reader)
    {
        connect(reader, &FingerReader::plugged, this, &DemoFingers::plugChanged);
        connect(reader, &FingerReader::unplugged, this, &DemoFingers::plugChanged);
    }
    QString identityOf(const FingerGallery::Entry& stored, const QString&, int) const override
    {
        const QByteArray prefix = SimulatedReader::templateFor({});
        const QByteArray t = stored.bytes();
        return t.startsWith(prefix) ? QString::fromLatin1(t.mid(prefix.size())) : QString();
    }
    void touch(const QString& identity) override { m_reader->touch(identity); }
    // An identity no template can name.
    void touchUnknown() override
    {
        m_reader->touch(QStringLiteral("UNKNOWN-") + QUuid::createUuid().toString(QUuid::WithoutBraces));
    }
    void touchPoor() override { m_reader->touchPoor(); }
    bool canPlug() const override { return true; }
    void plug() override { m_reader->plug(); }
    void unplug() override { m_reader->unplug(); }
    bool isPlugged() const override { return m_reader->isPlugged(); }

private:
    SimulatedReader* m_reader;
};

#ifdef HAVE_LIBFPRINT
// libfprint's virtual image reader: every touch is a fresh impression of a
// synthetic finger, scanned by libfprint and matched by our matcher.
class VirtualImageFingers : public DemoFingers {
public:
    explicit VirtualImageFingers(FprintReader* reader)
        : DemoFingers(reader), m_reader(reader), m_feeder(VirtualImage::TouchFeeder::of(reader))
    {
        connect(reader, &FingerReader::plugged, this, &DemoFingers::plugChanged);
        connect(reader, &FingerReader::unplugged, this, &DemoFingers::plugChanged);
    }
    QString identityOf(const FingerGallery::Entry& stored, const QString& nip, int finger) const override
    {
        if (stored.kind() != FingerGallery::Entry::Minutiae || stored.driver() != "virtual_image")
            return {};
        return QStringLiteral("%1:%2").arg(nip.trimmed()).arg(finger);
    }
    void touch(const QString& identity) override
    {
        // Impressions 0..4 made the enrolled print; later ones differ from each of them.
        const int n = DemoPrints::kEnrollTouches + m_touches++ % 1000;
        m_feeder->touch(DemoPrints::impression(identity, n));
    }
    void touchUnknown() override
    {
        const QString stranger = QStringLiteral("STRANGER-%1").arg(QRandomGenerator::global()->generate64());
        m_feeder->touch(DemoPrints::impression(stranger, DemoPrints::kEnrollTouches));
    }
    void touchPoor() override { m_feeder->touch(DemoPrints::poorTouch(QStringLiteral("POOR"))); }
    // The rescan finds the virtual reader again a few seconds later, cold:
    // libfprint pauses a reader kept armed for minutes to let it cool.
    void unplug() override { m_feeder->unplug(); }
    bool isPlugged() const override { return m_reader->isPlugged(); }

private:
    FprintReader* m_reader;
    VirtualImage::TouchFeeder* m_feeder;
    int m_touches = 0;
};
#endif

} // namespace

DemoFingers* DemoFingers::forReader(FingerReader* reader)
{
    // One player per reader: the station's panel and an enrollment window's share it.
    if (!reader)
        return nullptr;
    if (auto* f = reader->findChild<DemoFingers*>(QString(), Qt::FindDirectChildrenOnly))
        return f;
    DemoFingers* made = nullptr;
    if (auto* sim = qobject_cast<SimulatedReader*>(reader))
        made = new SimulatedFingers(sim);
#ifdef HAVE_LIBFPRINT
    auto* fp = qobject_cast<FprintReader*>(reader);
    if (fp && Installation::current().reader == QLatin1String("virtual-image"))
        made = new VirtualImageFingers(fp);
#endif
    if (made)
        connect(reader, &FingerReader::overheated, made, &DemoFingers::paused);
    return made;
}
