#pragma once
#include "devices/minutiaematcher.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// Stored templates decoded once into what the readers match against, kept
// between armings. Immutable once built, so one gallery is safely shared by
// the thread that built it, the station and the reader's threads.
class FingerGallery {
public:
    // One stored template, decoded.
    class Entry {
    public:
        enum Kind : std::uint8_t {
            Unusable, // damaged or refused; never matches
            Minutiae, // an image reader's print: matched by our matcher
            Opaque    // anything else: kept as stored for the reader that made it
        };
        // Decodes the stored bytes; a damaged print gives an Unusable entry, logged once.
        static std::shared_ptr<const Entry> decode(const QByteArray& stored);
        // The entry as decoded, for keeping on the station (no second parse
        // when it is read back), and back; a damaged copy reads as Unusable.
        QByteArray toKept() const;
        static std::shared_ptr<const Entry> fromKept(const QByteArray& kept);

        Kind kind() const { return m_kind; }
        // Opaque: the stored bytes (empty for the other kinds).
        QByteArray bytes() const { return m_kind == Opaque ? m_bytes : QByteArray(); }
        // Minutiae: the kind of reader that made the print.
        const std::string& driver() const;
        int sampleCount() const { return m_samples; }
        Matcher::SampleView sample(int i) const;
        // Unusable: why.
        QString problem() const { return m_kind == Unusable ? QString::fromUtf8(m_bytes) : QString(); }

    private:
        friend class FingerGallery;
        // A gallery holds tens of thousands of these: one small object and
        // one block each.
        Kind m_kind = Unusable;
        std::uint8_t m_samples = 0;
        std::uint16_t m_driver = 0;
        std::unique_ptr<Matcher::Packed[]> m_data; // the end of each sample, then their minutiae
        QByteArray m_bytes;                        // Opaque: as stored; Unusable: why
    };
    using EntryPtr = std::shared_ptr<const Entry>;

    FingerGallery() = default;
    explicit FingerGallery(std::vector<EntryPtr> entries) : m_entries(std::move(entries)) {}
    // Decodes a list of stored templates.
    static std::shared_ptr<const FingerGallery> fromStored(const QList<QByteArray>& stored);

    int size() const { return int(m_entries.size()); }
    const Entry& at(int i) const { return *m_entries.at(std::size_t(i)); }
    const EntryPtr& entry(int i) const { return m_entries.at(std::size_t(i)); }

    // The first entry, in order, one of whose samples scores at least
    // threshold against the probe, on `threads` threads (0: all cores); -1
    // when none. Entries that are not minutiae, or come from another kind of
    // reader than driver, are skipped. stop, when given and true, ends it with -1.
    int firstMatch(const Matcher::Probe& probe, const std::string& driver, int threshold, int threads = 0,
                   const std::function<bool()>& stop = {}) const;

private:
    std::vector<EntryPtr> m_entries;
};

using FingerGalleryPtr = std::shared_ptr<const FingerGallery>;
