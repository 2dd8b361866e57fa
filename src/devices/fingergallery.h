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

        Kind kind() const { return m_kind; }
        // Opaque: the stored bytes.
        const QByteArray& bytes() const { return m_bytes; }
        // Minutiae: the kind of reader that made the print.
        const std::string& driver() const;
        int sampleCount() const { return int(m_sampleEnds.size()); }
        Matcher::SampleView sample(int i) const;
        // Unusable: why.
        const QString& problem() const { return m_problem; }

    private:
        friend class FingerGallery;
        Kind m_kind = Unusable;
        std::uint16_t m_driver = 0;
        std::vector<std::uint16_t> m_sampleEnds; // end of each sample in m_minutiae
        std::vector<Matcher::Packed> m_minutiae;
        QByteArray m_bytes;
        QString m_problem;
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
