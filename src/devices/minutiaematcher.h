#pragma once
#include "devices/storedprint.h"

#include <cstdint>
#include <functional>
#include <vector>

// Our own minutiae matcher for image readers. Pure C++: no Qt, no libfprint.
//
// A comparison pairs the probe's minutiae with one stored sample under one
// rigid motion (any shift, a turn of up to kMaxRotationDegrees) found from
// pairs of neighbouring minutiae that look alike from both ends. The score
// is the share, in percent, of the minutiae in the area both cover that
// pair one to one under that motion, once enough of them pair at all; so a
// small overlap can still match, and missing or spurious minutiae only
// lower the share.
namespace Matcher {

// Minutiae used per sample; a print with more keeps those nearest its centre.
constexpr int kMaxMinutiae = 128;
// A probe with fewer minutiae than this is a poor scan, never a match.
constexpr int kMinProbeMinutiae = 12;
// Turn between two touches of one finger that is still recognised.
constexpr int kMaxRotationDegrees = 60;
// Score a match needs unless the installation sets another.
constexpr int kDefaultThreshold = 45;

// One minutia in 32 bits: x (12 bits), y (12 bits), direction in 1/256 turns.
using Packed = std::uint32_t;

inline Packed pack(int x, int y, int angle256)
{
    return Packed(x & 0xfff) | Packed(y & 0xfff) << 12 | Packed(angle256 & 0xff) << 24;
}
inline int packedX(Packed m)
{
    return int(m & 0xfff);
}
inline int packedY(Packed m)
{
    return int((m >> 12) & 0xfff);
}
inline int packedAngle(Packed m)
{
    return int(m >> 24);
}

// A sample ready for matching: capped at kMaxMinutiae, sorted by x.
std::vector<Packed> prepareSample(const std::vector<StoredPrint::Minutia>& minutiae);

struct SampleView {
    const Packed* minutiae = nullptr;
    int count = 0;
};

// The touch being identified, indexed once so that every comparison is cheap.
class Probe {
public:
    explicit Probe(const std::vector<StoredPrint::Minutia>& minutiae);
    int count() const { return int(m_minutiae.size()); }

    struct Edge {
        std::uint8_t from, to;  // minutiae, in m_minutiae
        std::uint8_t length;    // pixels
        std::uint8_t alpha;     // edge direction seen from the first minutia
        std::uint8_t beta;      // second minutia's direction seen from the first
        std::uint8_t direction; // of the edge, 1/256 turns
    };

private:
    friend class Comparer;
    std::vector<Packed> m_minutiae;         // sorted by x
    float m_cx = 0, m_cy = 0;               // centre of the minutiae
    std::vector<std::uint32_t> m_cellStart; // edges of cell c: [m_cellStart[c], m_cellStart[c+1])
    std::vector<Edge> m_edges;
};

// Compares a probe with samples; one per thread (it holds the scratch space).
class Comparer {
public:
    Comparer();
    // The sample's score against the probe, 0..100.
    int score(const Probe& probe, SampleView sample);

private:
    struct Hit {
        std::int8_t rotation;
        std::int16_t x, y; // where the probe's centre lands on the sample
    };
    int verify(const Probe& probe, SampleView sample, int rotation, float tx, float ty);

    std::vector<Hit> m_hits;
    std::vector<std::uint8_t> m_votes;
    std::vector<std::uint32_t> m_touched;
    std::vector<std::uint8_t> m_taken;
};

// The lowest index in [0, count) for which test(index, worker) holds, or -1,
// checked on `threads` threads (0: every core). Every index below the answer
// is tested, so the answer is the one a single pass in order would give.
// worker is 0..threads-1, for per-thread scratch. stop, when given and
// true, ends the search early with -1.
int firstInOrder(int count, int threads, const std::function<bool(int index, int worker)>& test,
                 const std::function<bool()>& stop = {});

// Threads firstInOrder uses for threads == 0.
int defaultThreads();

} // namespace Matcher
