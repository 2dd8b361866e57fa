#include "devices/fingergallery.h"

#include <QMutex>

#include <deque>
#include <vector>

namespace {
// Reader kinds are few; entries keep a number instead of a name each. A
// deque keeps the names where they are while more are added.
QMutex driversMutex;
std::deque<std::string>& drivers()
{
    static std::deque<std::string> names{std::string()};
    return names;
}

std::uint16_t driverId(const std::string& name)
{
    QMutexLocker lock(&driversMutex);
    auto& names = drivers();
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name)
            return std::uint16_t(i);
    if (names.size() >= 0xffff)
        return 0;
    names.push_back(name);
    return std::uint16_t(names.size() - 1);
}
} // namespace

const std::string& FingerGallery::Entry::driver() const
{
    QMutexLocker lock(&driversMutex);
    return drivers()[m_driver];
}

Matcher::SampleView FingerGallery::Entry::sample(int i) const
{
    const Matcher::Packed* minutiae = m_data.get() + m_samples;
    const std::uint32_t begin = i == 0 ? 0 : m_data[std::size_t(i - 1)];
    return Matcher::SampleView{minutiae + begin, int(m_data[std::size_t(i)] - begin)};
}

std::shared_ptr<const FingerGallery::Entry> FingerGallery::Entry::decode(const QByteArray& stored)
{
    auto e = std::make_shared<Entry>();
    auto refuse = [&e](const QByteArray& why) {
        e->m_bytes = why;
        return e;
    };
    if (stored.isEmpty())
        return refuse("empty");
    if (std::size_t(stored.size()) > StoredPrint::kMaxBytes)
        return refuse("oversized");
    StoredPrint::Print print;
    std::string why;
    const bool ours = StoredPrint::hasHeader(stored.constData(), std::size_t(stored.size()));
    if (ours && !StoredPrint::parse(stored.constData(), std::size_t(stored.size()), print, &why))
        return refuse(QByteArray::fromStdString(why));
    if (!ours || print.type != StoredPrint::Type::Minutiae) {
        e->m_kind = Opaque;
        e->m_bytes = stored;
        return e;
    }
    std::vector<std::vector<Matcher::Packed>> samples;
    std::size_t total = 0;
    for (const auto& sample : print.samples) {
        if (sample.empty() || samples.size() == 255)
            continue;
        samples.push_back(Matcher::prepareSample(sample));
        total += samples.back().size();
    }
    if (samples.empty())
        return refuse("no minutiae");
    e->m_data = std::make_unique<Matcher::Packed[]>(samples.size() + total);
    std::size_t at = samples.size(), end = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        std::copy(samples[i].begin(), samples[i].end(), e->m_data.get() + at);
        at += samples[i].size();
        end += samples[i].size();
        e->m_data[i] = Matcher::Packed(end);
    }
    e->m_samples = std::uint8_t(samples.size());
    e->m_kind = Minutiae;
    e->m_driver = driverId(print.driver);
    return e;
}

std::shared_ptr<const FingerGallery> FingerGallery::fromStored(const QList<QByteArray>& stored)
{
    std::vector<EntryPtr> entries;
    entries.reserve(std::size_t(stored.size()));
    for (const QByteArray& bytes : stored)
        entries.push_back(Entry::decode(bytes));
    return std::make_shared<const FingerGallery>(std::move(entries));
}

int FingerGallery::firstMatch(const Matcher::Probe& probe, const std::string& driver, int threshold, int threads,
                              const std::function<bool()>& stop) const
{
    if (threads <= 0)
        threads = Matcher::defaultThreads();
    const std::uint16_t wanted = driverId(driver);
    std::vector<Matcher::Comparer> comparers(std::size_t(std::max(threads, 1)));
    return Matcher::firstInOrder(
        size(), threads,
        [&](int index, int worker) {
            const Entry& e = *m_entries[std::size_t(index)];
            if (e.m_kind != Entry::Minutiae || e.m_driver != wanted)
                return false;
            Matcher::Comparer& c = comparers[std::size_t(worker)];
            for (int s = 0; s < e.sampleCount(); ++s)
                if (c.score(probe, e.sample(s)) >= threshold)
                    return true;
            return false;
        },
        stop);
}
