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
    const std::size_t begin = i == 0 ? 0 : m_sampleEnds[std::size_t(i - 1)];
    const std::size_t end = m_sampleEnds[std::size_t(i)];
    return Matcher::SampleView{m_minutiae.data() + begin, int(end - begin)};
}

std::shared_ptr<const FingerGallery::Entry> FingerGallery::Entry::decode(const QByteArray& stored)
{
    auto e = std::make_shared<Entry>();
    if (stored.isEmpty()) {
        e->m_problem = QStringLiteral("empty");
        return e;
    }
    if (std::size_t(stored.size()) > StoredPrint::kMaxBytes) {
        e->m_problem = QStringLiteral("oversized");
        return e;
    }
    if (!StoredPrint::hasHeader(stored.constData(), std::size_t(stored.size()))) {
        e->m_kind = Opaque;
        e->m_bytes = stored;
        return e;
    }
    StoredPrint::Print print;
    std::string why;
    if (!StoredPrint::parse(stored.constData(), std::size_t(stored.size()), print, &why)) {
        e->m_problem = QString::fromStdString(why);
        return e;
    }
    if (print.type != StoredPrint::Type::Minutiae) {
        e->m_kind = Opaque;
        e->m_bytes = stored;
        return e;
    }
    for (const auto& sample : print.samples) {
        if (sample.empty())
            continue;
        const std::vector<Matcher::Packed> packed = Matcher::prepareSample(sample);
        e->m_minutiae.insert(e->m_minutiae.end(), packed.begin(), packed.end());
        e->m_sampleEnds.push_back(std::uint16_t(e->m_minutiae.size()));
    }
    if (e->m_sampleEnds.empty()) {
        e->m_problem = QStringLiteral("no minutiae");
        return e;
    }
    e->m_minutiae.shrink_to_fit();
    e->m_sampleEnds.shrink_to_fit();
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
