/*
 * Turns stored fingerprint templates into compact entries and searches them. Entry::decode sorts
 * each stored template into Unusable, Opaque or Minutiae. A minutiae entry keeps one array that
 * holds each sample's end offset, followed by all the minutiae. toKept and fromKept write and read
 * that layout, and fromKept checks every offset. Reader kind names live in one process-wide table
 * guarded by a mutex, and entries store only their index in it. firstMatch looks up the probe's
 * reader kind the same way, then scans entries with one Comparer per worker thread.
 */
#include "devices/fingergallery.h"

#include <QMutex>
#include <QtEndian>

#include <deque>
#include <vector>

namespace {
// Reader kinds are few; entries keep a number instead of a name each. A
// deque keeps the names where they are while more are added.
QMutex driversMutex;
std::deque<std::string>& drivers()
{
    // Index 0 holds the empty name; driverId also returns 0 once the table is full.
    static std::deque<std::string> names{std::string()};
    return names;
}

// A linear search, then an append: an unseen name is registered even when it is only looked up, as
// firstMatch does.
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
    // The lock covers this read while another thread may be appending to the table.
    return drivers()[m_driver];
}

Matcher::SampleView FingerGallery::Entry::sample(int i) const
{
    // With samples of 3 and 5 minutiae, m_data is [3, 8, then 8 minutiae], so sample(1) begins at
    // 3 and holds 8 - 3 = 5 minutiae. i must be below sampleCount.
    const Matcher::Packed* minutiae = m_data.get() + m_samples;
    const std::uint32_t begin = i == 0 ? 0 : m_data[std::size_t(i - 1)];
    return Matcher::SampleView{minutiae + begin, int(m_data[std::size_t(i)] - begin)};
}

std::shared_ptr<const FingerGallery::Entry> FingerGallery::Entry::decode(const QByteArray& stored)
{
    auto e = std::make_shared<Entry>();
    // A refusal leaves the kind Unusable and keeps the reason in m_bytes.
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
    // Bytes without our header, and our prints of other types, are kept whole for the reader that
    // made them.
    if (!ours || print.type != StoredPrint::Type::Minutiae) {
        e->m_kind = Opaque;
        e->m_bytes = stored;
        return e;
    }
    std::vector<std::vector<Matcher::Packed>> samples;
    std::size_t total = 0;
    for (const auto& sample : print.samples) {
        // Empty samples are dropped, and at most 255 samples are kept because the count is stored
        // in one byte.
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
        // The cumulative end is counted from the start of the minutiae and stored in the same
        // element type as the minutiae.
        e->m_data[i] = Matcher::Packed(end);
    }
    e->m_samples = std::uint8_t(samples.size());
    e->m_kind = Minutiae;
    e->m_driver = driverId(print.driver);
    return e;
}

namespace {
constexpr char kKeptFormat = 1;
} // namespace

QByteArray FingerGallery::Entry::toKept() const
{
    QByteArray out;
    out.append(kKeptFormat).append(char(m_kind));
    if (m_kind == Opaque)
        return out.append(m_bytes);
    // An Unusable entry writes only these two bytes, so its reason is lost; fromKept reads it back
    // as Unusable with the reason "damaged copy".
    if (m_kind != Minutiae)
        return out;
    const std::string& name = driver();
    // The word count is the offsets plus all minutiae, since the last offset is the minutiae
    // total. One sample of 3 minutiae from reader "x" gives 2 + 1 + 2 + 1 + 4 * 4 = 22 bytes.
    const std::size_t words = m_samples + (m_samples ? m_data[m_samples - 1u] : 0u);
    out.reserve(out.size() + 3 + qsizetype(name.size() + 4 * words));
    out.append(char(m_samples));
    char length[2];
    qToLittleEndian<quint16>(quint16(name.size()), length);
    out.append(length, 2).append(name.data(), qsizetype(name.size()));
    const qsizetype at = out.size();
    out.resize(at + qsizetype(4 * words));
    qToLittleEndian<quint32>(m_data.get(), qsizetype(words), out.data() + at);
    return out;
}

std::shared_ptr<const FingerGallery::Entry> FingerGallery::Entry::fromKept(const QByteArray& kept)
{
    auto e = std::make_shared<Entry>();
    const auto* p = reinterpret_cast<const std::uint8_t*>(kept.constData());
    const std::size_t n = std::size_t(kept.size());
    if (n < 2 || p[0] != kKeptFormat) {
        e->m_bytes = "damaged copy";
        return e;
    }
    if (p[1] == Opaque) {
        e->m_kind = Opaque;
        e->m_bytes = kept.mid(2);
        return e;
    }
    // Both reads are guarded by the length, so a short copy reads zeros and then fails the check
    // below.
    const std::size_t samples = n > 2 ? p[2] : 0;
    const std::size_t nameLength = n >= 5 ? qFromLittleEndian<quint16>(p + 3) : 0;
    const std::size_t head = 5 + nameLength;
    if (p[1] != Minutiae || n < head || samples == 0 || (n - head) % 4 != 0 || (n - head) / 4 < samples) {
        e->m_bytes = "damaged copy";
        return e;
    }
    const std::size_t words = (n - head) / 4;
    e->m_data = std::make_unique<Matcher::Packed[]>(words);
    qFromLittleEndian<quint32>(p + head, qsizetype(words), e->m_data.get());
    // Each sample's end after the one before, the last at the end of the minutiae.
    std::uint32_t end = 0;
    for (std::size_t i = 0; i < samples; ++i) {
        // Offsets must rise strictly, so no sample is empty, and must stay within the minutiae.
        // With 10 words and 2 samples, [3, 8] passes, [0, 8] fails here, and [3, 7] fails the
        // total check below.
        if (e->m_data[i] <= end || e->m_data[i] > words - samples) {
            e->m_data.reset();
            e->m_bytes = "damaged copy";
            return e;
        }
        end = e->m_data[i];
    }
    if (end != words - samples) {
        e->m_data.reset();
        e->m_bytes = "damaged copy";
        return e;
    }
    e->m_samples = std::uint8_t(samples);
    e->m_kind = Minutiae;
    e->m_driver = driverId(std::string(reinterpret_cast<const char*>(p + 5), nameLength));
    return e;
}

std::shared_ptr<const FingerGallery> FingerGallery::fromStored(const QList<QByteArray>& stored)
{
    std::vector<EntryPtr> entries;
    entries.reserve(std::size_t(stored.size()));
    // Order is kept, and damaged templates remain as Unusable entries, so each index matches the
    // stored list.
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
    // There is one Comparer per worker index, and each is used only by its own worker.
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
