/*
 * Finds, for a probe touch, the score of each stored sample by pairing fingerprint minutiae under
 * one rigid motion. The Probe constructor packs and sorts its minutiae, then files every ordered
 * pair between kMinEdge and kRadius apart as an edge under its length, alpha, beta and direction
 * bins in one flat array laid out by a counting sort. Comparer::score walks the sample's own
 * edges, looks up alike probe edges, and lets each votes for a turn and a landing point of the
 * probe's centre; the mean of the best-voted hits goes to verify, which pairs minutiae one to one
 * and scores the paired share of the common area. A Comparer's buffers are reused by every call,
 * and m_votes must be all zero between calls. firstInOrder spreads an ordered search over threads
 * in chunks.
 */
#include "devices/minutiaematcher.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <cmath>
#include <thread>

namespace Matcher {
namespace {

// Neighbours closer than kMinEdge or farther than kRadius make no edge.
constexpr int kRadius = 36;
constexpr int kMinEdge = 8;
// An edge of the sample matches probe edges within these tolerances.
constexpr int kLengthTol = 3; // pixels
// Angle tolerances are in 1/256 turns, the unit every packed angle uses.
constexpr int kAlphaTol = 8;  // 1/256 turns (about 11 degrees)
constexpr int kBetaTol = 12;
// 60 degrees gives (15360 + 180) / 360 = 43 units, rounded to the nearest.
constexpr int kMaxRotation = (kMaxRotationDegrees * 256 + 180) / 360;
// Probe edges are filed by length, alpha and beta in bins at least twice
// the tolerance, each edge under its bin and the nearer neighbour, so one
// look-up finds every edge within tolerance; and by direction, which a
// look-up scans over the turns allowed.
constexpr int kLengthBin = 2 * kLengthTol;
// With kLengthBin 6 this is 36 / 6 + 1 = 7 bins, so a length of exactly kRadius still has its own
// bin (6).
constexpr int kLengthBins = kRadius / kLengthBin + 1;
constexpr int kAlphaShift = 4; // bins of 16
constexpr int kBetaShift = 5;  // bins of 32
constexpr int kDirectionShift = 5;
constexpr int kAlphaBins = 256 >> kAlphaShift;
constexpr int kBetaBins = 256 >> kBetaShift;
constexpr int kDirectionBins = 256 >> kDirectionShift;
// 7 length bins, 16 alpha, 8 beta and 8 direction bins give 7168 cells.
constexpr int kCells = kLengthBins * kAlphaBins * kBetaBins * kDirectionBins;
// A width of at least twice the tolerance keeps any value within tolerance of a filed value inside
// that value's bin or its nearer neighbour, so a look-up in the sample value's own bin is enough.
static_assert((1 << kAlphaShift) >= 2 * kAlphaTol && (1 << kBetaShift) >= 2 * kBetaTol, "bins too narrow");
// Motions are counted in cells of 1/32 turn and 16 pixels; a margin of one
// cell on every side lets every cell add up its neighbours.
constexpr int kTurnCells = (2 * kMaxRotation) / 8 + 4;
constexpr int kShiftCells = 64;
// Landing points are stored shifted by this much; score accepts only shifted values 16..1007, that
// is cells 1..62 of 64, keeping the outer cells as margin.
constexpr int kShiftOrigin = 256;
constexpr int kMotionCells = kTurnCells * kShiftCells * kShiftCells;
// A motion found by fewer hits is not worth pairing minutiae for.
constexpr int kMinVotes = 14;
// Pairing under a motion: the distance allowed grows away from the centre,
// because a touch is stretched a little, never rigidly moved.
constexpr float kPairDistance = 5.0f;
constexpr float kPairDistanceMax = 9.0f;
constexpr float kPairGrowth = 0.03f;
constexpr int kPairAngle = 14; // 1/256 turns (about 20 degrees)
// Fewer pairs than this say nothing, whatever share of a small area they are.
constexpr int kMinPaired = 14;
// How far outside a side's outermost minutiae the common area still reaches.
constexpr int kOutlineMargin = 4;

// Radians to 1/256 turns in 0..255: pi / 2 gives 64 and -pi / 2 gives -64, wrapped to 192.
int angle256(double radians)
{
    const long v = std::lround(radians * 128.0 / M_PI);
    return int(((v % 256) + 256) % 256);
}

// The shortest signed turn from b to a, in -128..127: a = 5, b = 250 gives 5 - 250 = -245, wrapped
// to 11.
int circularDiff(int a, int b)
{
    return std::int8_t(std::uint8_t(a - b));
}

// Length and direction of (dx, dy) for dx >= 0, |dy| <= kRadius: looked up,
// since every comparison needs several hundred of them.
struct EdgeTable {
    // Each entry holds the rounded length in its low byte and the direction in its high byte;
    // lengths beyond kRadius read as 255 so callers reject them by the length check alone.
    std::array<std::uint16_t, (kRadius + 1) * (2 * kRadius + 1)> cell{};
    EdgeTable()
    {
        for (int dx = 0; dx <= kRadius; ++dx)
            for (int dy = -kRadius; dy <= kRadius; ++dy) {
                const double len = std::sqrt(double(dx * dx + dy * dy));
                const int l = len > kRadius ? 255 : int(std::lround(len));
                cell[std::size_t(dx * (2 * kRadius + 1) + dy + kRadius)] =
                    std::uint16_t(l | angle256(std::atan2(double(dy), double(dx))) << 8);
            }
    }
    std::uint16_t at(int dx, int dy) const { return cell[std::size_t(dx * (2 * kRadius + 1) + dy + kRadius)]; }
};

// A function-local static, built once on first use even when several threads call at once.
const EdgeTable& edgeTable()
{
    static const EdgeTable table;
    return table;
}

// Cosine and sine for each of the 256 turns, indexed by an angle cast to uint8 so negative turns
// wrap.
struct TrigTable {
    std::array<float, 256> c{}, s{};
    TrigTable()
    {
        for (int i = 0; i < 256; ++i) {
            c[std::size_t(i)] = float(std::cos(i * M_PI / 128.0));
            s[std::size_t(i)] = float(std::sin(i * M_PI / 128.0));
        }
    }
};

const TrigTable& trig()
{
    static const TrigTable table;
    return table;
}

int lengthBin(int length)
{
    return length / kLengthBin;
}
// Direction is the innermost index, so the direction bins of one length, alpha and beta are
// consecutive and score can add a direction bin to a base computed with d = 0.
int cellOf(int l, int a, int b, int d)
{
    return ((l * kAlphaBins + a) * kBetaBins + b) * kDirectionBins + d;
}

// The bin a value falls in and the neighbour on the side it lies nearest to.
int lengthBins(int length, int out[2])
{
    const int bin = lengthBin(length);
    int n = 0;
    if (bin < kLengthBins)
        out[n++] = bin;
    const int other = (length % kLengthBin < kLengthBin / 2) ? bin - 1 : bin + 1;
    if (other >= 0 && other < kLengthBins)
        out[n++] = other;
    return n;
}

// Angles wrap, so the neighbour does too: angle 3 with shift 4 gives bin 0 and, being in the lower
// half, bin 15.
void angleBins(int angle, int shift, int out[2])
{
    const int bins = 256 >> shift, width = 1 << shift;
    const int bin = angle >> shift;
    out[0] = bin;
    out[1] = ((angle & (width - 1)) < width / 2) ? (bin + bins - 1) % bins : (bin + 1) % bins;
}

} // namespace

// Over kMaxMinutiae, the minutiae nearest their mean position are kept; the stable sort keeps
// equal distances in input order. Coordinates are clamped to the 12 bits a Packed holds.
std::vector<Packed> prepareSample(const std::vector<StoredPrint::Minutia>& minutiae)
{
    std::vector<StoredPrint::Minutia> kept = minutiae;
    if (int(kept.size()) > kMaxMinutiae) {
        double cx = 0, cy = 0;
        for (const auto& m : kept) {
            cx += m.x;
            cy += m.y;
        }
        cx /= double(kept.size());
        cy /= double(kept.size());
        std::stable_sort(kept.begin(), kept.end(), [cx, cy](const auto& a, const auto& b) {
            return std::hypot(a.x - cx, a.y - cy) < std::hypot(b.x - cx, b.y - cy);
        });
        kept.resize(kMaxMinutiae);
    }
    std::vector<Packed> out;
    out.reserve(kept.size());
    for (const auto& m : kept)
        // Degrees to 1/256 turns, rounded: never halfway, as 64 * degrees + 45 is odd.
        out.push_back(pack(std::clamp(m.x, 0, 4095), std::clamp(m.y, 0, 4095),
                           ((((m.angle % 360) + 360) % 360) * 64 + 45) / 90 % 256));
    // The order by x, then y, is what score's early break and verify's binary search depend on.
    std::sort(out.begin(), out.end(), [](Packed a, Packed b) {
        return packedX(a) != packedX(b) ? packedX(a) < packedX(b) : packedY(a) < packedY(b);
    });
    return out;
}

// The centre is the mean of the kept minutiae and stays 0, 0 for an empty probe.
Probe::Probe(const std::vector<StoredPrint::Minutia>& minutiae) : m_minutiae(prepareSample(minutiae))
{
    const int n = count();
    for (const Packed m : m_minutiae) {
        m_cx += float(packedX(m));
        m_cy += float(packedY(m));
    }
    if (n) {
        m_cx /= float(n);
        m_cy /= float(n);
    }
    // Every pair within reach, in both directions.
    struct Filed {
        int cell;
        Edge edge;
    };
    std::vector<Filed> filed;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            if (i == j)
                continue;
            const int dx = packedX(m_minutiae[std::size_t(j)]) - packedX(m_minutiae[std::size_t(i)]);
            const int dy = packedY(m_minutiae[std::size_t(j)]) - packedY(m_minutiae[std::size_t(i)]);
            const int len2 = dx * dx + dy * dy;
            if (len2 < kMinEdge * kMinEdge || len2 > kRadius * kRadius)
                continue;
            const int length = int(std::lround(std::sqrt(double(len2))));
            if (length > kRadius)
                continue;
            const int direction = angle256(std::atan2(double(dy), double(dx)));
            const int ti = packedAngle(m_minutiae[std::size_t(i)]);
            const int tj = packedAngle(m_minutiae[std::size_t(j)]);
            // Each pair is filed from both ends (i to j and j to i), so score only needs to walk
            // each sample pair once. Alpha and beta are taken relative to the first minutia's
            // direction, which makes them independent of the touch's rotation; the uint8 casts
            // wrap them to 0..255.
            const Edge e{std::uint8_t(i),       std::uint8_t(j),
                         std::uint8_t(length),  std::uint8_t(direction - ti),
                         std::uint8_t(tj - ti), std::uint8_t(direction)};
            int lb[2], ab[2], bb[2];
            const int ln = lengthBins(length, lb);
            angleBins(e.alpha, kAlphaShift, ab);
            angleBins(e.beta, kBetaShift, bb);
            // An edge is filed under up to 2 * 2 * 2 = 8 cells, once for each combination of its
            // bins and their nearer neighbours.
            for (int x = 0; x < ln; ++x)
                for (int y = 0; y < 2; ++y)
                    for (int z = 0; z < 2; ++z)
                        filed.push_back(Filed{cellOf(lb[x], ab[y], bb[z], direction >> kDirectionShift), e});
        }
    // Counting sort: each cell's count goes to slot cell + 1, the running sum turns counts into
    // start offsets, and the last of the kCells + 1 entries becomes the total.
    m_cellStart.assign(kCells + 1, 0);
    for (const Filed& f : filed)
        ++m_cellStart[std::size_t(f.cell) + 1];
    for (int c = 0; c < kCells; ++c)
        m_cellStart[std::size_t(c) + 1] += m_cellStart[std::size_t(c)];
    m_edges.resize(filed.size());
    // The next free slot of each cell, starting at its offset; after the loop each cell's edges
    // fill exactly its range.
    std::vector<std::uint32_t> fill(m_cellStart.begin(), m_cellStart.end() - 1);
    for (const Filed& f : filed)
        m_edges[fill[std::size_t(f.cell)]++] = f.edge;
}

Comparer::Comparer()
{
    m_hits.reserve(4096);
    // Sized for every motion cell once; score leaves it all zero after each call by clearing only
    // the cells it touched.
    m_votes.assign(kMotionCells, 0);
    m_touched.reserve(8192);
    // verify flags at most kMaxMinutiae sample minutiae, as score caps the sample at that count.
    m_taken.assign(kMaxMinutiae, 0);
}

int Comparer::score(const Probe& probe, SampleView sample)
{
    const int ng = std::min(sample.count, kMaxMinutiae);
    // Fewer than two minutiae on either side make no edge, hence no motion.
    if (probe.count() < 2 || ng < 2)
        return 0;
    const EdgeTable& table = edgeTable();
    const TrigTable& t = trig();
    const Packed* g = sample.minutiae;
    const Packed* p = probe.m_minutiae.data();

    // 1. Edges of the sample that look like edges of the probe; each gives a
    //    motion (turn, and where the probe's centre lands) and counts for it.
    m_hits.clear();
    m_touched.clear();
    int bestVotes = 0;
    std::uint32_t bestCell = 0;
    // Each unordered sample pair is taken once, from the minutia earlier in x order, so dx is
    // never negative and the table applies.
    for (int a = 0; a < ng; ++a) {
        const int xa = packedX(g[a]), ya = packedY(g[a]), ta = packedAngle(g[a]);
        for (int b = a + 1; b < ng; ++b) {
            const int dx = packedX(g[b]) - xa;
            if (dx > kRadius)
                break; // sorted by x
            const int dy = packedY(g[b]) - ya;
            if (dy > kRadius || dy < -kRadius)
                continue;
            // One table read replaces the sqrt and atan2 that the Probe constructor computes
            // directly.
            const std::uint16_t le = table.at(dx, dy);
            const int length = le & 0xff;
            if (length > kRadius || length < kMinEdge)
                continue;
            const int direction = le >> 8;
            const int alpha = std::uint8_t(direction - ta);
            const int beta = std::uint8_t(packedAngle(g[b]) - ta);
            // Only the sample value's own bins are looked up, since the probe filed each edge
            // under neighbouring bins as well.
            const int base = cellOf(lengthBin(length), alpha >> kAlphaShift, beta >> kBetaShift, 0);
            // The direction bins a probe edge may lie in when turned by up to kMaxRotation either
            // way, with wrap: direction 10 gives lowest 223 >> 5 = 6, highest 53 >> 5 = 1 and
            // steps (1 - 6 + 8) % 8 + 1 = 4, so bins 6, 7, 0, 1.
            const int lowest = std::uint8_t(direction - kMaxRotation) >> kDirectionShift;
            const int highest = std::uint8_t(direction + kMaxRotation) >> kDirectionShift;
            const int steps = (highest - lowest + kDirectionBins) % kDirectionBins + 1;
            for (int step = 0; step < steps; ++step) {
                const int cell = base + (lowest + step) % kDirectionBins;
                for (std::uint32_t k = probe.m_cellStart[std::size_t(cell)];
                     k < probe.m_cellStart[std::size_t(cell) + 1]; ++k) {
                    const Probe::Edge& e = probe.m_edges[k];
                    // The turn carrying the probe edge onto the sample edge; bins are coarse, so
                    // the exact limit and each tolerance are checked per edge.
                    const int rotation = circularDiff(direction, e.direction);
                    if (rotation > kMaxRotation || rotation < -kMaxRotation)
                        continue;
                    if (std::abs(int(e.length) - length) > kLengthTol)
                        continue;
                    if (std::abs(circularDiff(alpha, e.alpha)) > kAlphaTol)
                        continue;
                    if (std::abs(circularDiff(beta, e.beta)) > kBetaTol)
                        continue;
                    // The probe's centre lands where the sample's first minutia is, less the
                    // rotated offset of the probe's first minutia from the probe's centre; adding
                    // 0.5 rounds, the shifted value being positive in the accepted range.
                    const float c = t.c[std::uint8_t(rotation)], s = t.s[std::uint8_t(rotation)];
                    const float px = float(packedX(p[e.from])) - probe.m_cx,
                                py = float(packedY(p[e.from])) - probe.m_cy;
                    const float hx = float(xa) - (c * px - s * py), hy = float(ya) - (s * px + c * py);
                    const int sx = int(hx + float(kShiftOrigin) + 0.5f), sy = int(hy + float(kShiftOrigin) + 0.5f);
                    // Keeping hits within cells 1..62 means the 3 by 3 by 3 neighbour sum below
                    // never leaves the array.
                    if (sx < 16 || sy < 16 || sx >= (kShiftCells - 1) * 16 || sy >= (kShiftCells - 1) * 16)
                        continue;
                    m_hits.push_back(
                        Hit{std::int8_t(rotation), std::int16_t(sx - kShiftOrigin), std::int16_t(sy - kShiftOrigin)});
                    const int cellIndex =
                        (((rotation + kMaxRotation + 8) >> 3) * kShiftCells + (sx >> 4)) * kShiftCells + (sy >> 4);
                    // Votes saturate at 255; a cell is recorded in m_touched on its first vote, so
                    // only touched cells are later scanned and reset.
                    std::uint8_t& v = m_votes[std::size_t(cellIndex)];
                    if (v == 0)
                        m_touched.push_back(std::uint32_t(cellIndex));
                    if (v < 255)
                        ++v;
                }
            }
        }
    }
    // The motion most hits agree on: the best cell together with its
    // neighbours, looked for among the cells that hold many hits themselves.
    int most = 0;
    for (const std::uint32_t cell : m_touched)
        most = std::max(most, int(m_votes[cell]));
    // Only cells with at least half the top count are summed with their 26 neighbours; on equal
    // sums the first one touched stays.
    for (const std::uint32_t cell : m_touched) {
        if (m_votes[cell] * 2 < most)
            continue;
        int sum = 0;
        for (int dr = -1; dr <= 1; ++dr)
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy)
                    sum += m_votes[std::size_t(int(cell) + (dr * kShiftCells + dx) * kShiftCells + dy)];
        if (sum > bestVotes) {
            bestVotes = sum;
            bestCell = cell;
        }
    }
    // Resetting the touched cells restores the all-zero state the next call relies on.
    for (const std::uint32_t cell : m_touched)
        m_votes[cell] = 0;
    if (bestVotes < kMinVotes)
        return 0;

    // 2. The motion: the mean of the hits that counted for the best cell.
    const int rc = int(bestCell) / (kShiftCells * kShiftCells);
    const int xc = (int(bestCell) / kShiftCells) % kShiftCells, yc = int(bestCell) % kShiftCells;
    const float r0 = float(rc * 8 + 4 - kMaxRotation - 8), x0 = float(xc * 16 + 8 - kShiftOrigin),
                y0 = float(yc * 16 + 8 - kShiftOrigin);
    // Hits of the best cell and its neighbours.
    double sr = 0, sx = 0, sy = 0;
    int n = 0;
    for (const Hit& h : m_hits) {
        // A window of about one and a half cells either way takes in the hits of the best cell and
        // its neighbours.
        if (std::abs(h.rotation - r0) > 12 || std::abs(h.x - x0) > 24 || std::abs(h.y - y0) > 24)
            continue;
        sr += h.rotation;
        sx += h.x;
        sy += h.y;
        ++n;
    }
    if (n == 0)
        return 0;
    return verify(probe, SampleView{g, ng}, int(std::lround(sr / n)), float(sx / n), float(sy / n));
}

// The motion maps a probe minutia p to t + R(p - centre), with R the turn by rotation.
int Comparer::verify(const Probe& probe, SampleView sample, int rotation, float tx, float ty)
{
    const Packed* g = sample.minutiae;
    const int ng = sample.count;
    const TrigTable& t = trig();
    const float c = t.c[std::size_t(std::uint8_t(rotation))], s = t.s[std::size_t(std::uint8_t(rotation))];
    std::fill(m_taken.begin(), m_taken.begin() + ng, 0);
    // The common area: each side's minutiae that fall within the other's outline (its bounding box).
    int gx0 = 4096, gx1 = 0, gy0 = 4096, gy1 = 0;
    for (int k = 0; k < ng; ++k) {
        gx0 = std::min(gx0, packedX(g[k]));
        gx1 = std::max(gx1, packedX(g[k]));
        gy0 = std::min(gy0, packedY(g[k]));
        gy1 = std::max(gy1, packedY(g[k]));
    }
    int px0 = 4096, px1 = 0, py0 = 4096, py1 = 0;
    int probeInside = 0, paired = 0;
    for (const Packed p : probe.m_minutiae) {
        px0 = std::min(px0, packedX(p));
        px1 = std::max(px1, packedX(p));
        py0 = std::min(py0, packedY(p));
        py1 = std::max(py1, packedY(p));
        const float dx = float(packedX(p)) - probe.m_cx, dy = float(packedY(p)) - probe.m_cy;
        const float qx = tx + c * dx - s * dy, qy = ty + s * dx + c * dy;
        if (qx >= float(gx0 - kOutlineMargin) && qx <= float(gx1 + kOutlineMargin) &&
            qy >= float(gy0 - kOutlineMargin) && qy <= float(gy1 + kOutlineMargin))
            ++probeInside;
        const int qa = packedAngle(p) + rotation;
        // The pairing radius grows 0.03 pixel per pixel away from the probe's centre up to
        // kPairDistanceMax: 100 pixels out it is 5 + 3 = 8, and from about 134 pixels on it is 9.
        const float tol = std::min(kPairDistanceMax, kPairDistance + std::sqrt(dx * dx + dy * dy) * kPairGrowth);
        const float tol2 = tol * tol;
        // The sample is sorted by x, so only the run within tol of qx is scanned, starting at the
        // first minutia not left of qx - tol.
        const int lo =
            int(std::lower_bound(g, g + ng, qx - tol, [](Packed m, float x) { return float(packedX(m)) < x; }) - g);
        int bestK = -1;
        float bestD = tol2 + 1;
        // Each probe minutia, in x order, takes the nearest untaken sample minutia within its
        // radius and pairing angle; taken ones cannot pair again, keeping the pairing one to one.
        for (int k = lo; k < ng && float(packedX(g[k])) <= qx + tol; ++k) {
            if (m_taken[std::size_t(k)])
                continue;
            const float ex = float(packedX(g[k])) - qx, ey = float(packedY(g[k])) - qy;
            const float d2 = ex * ex + ey * ey;
            if (d2 > tol2 || d2 >= bestD)
                continue;
            if (std::abs(circularDiff(packedAngle(g[k]), qa)) > kPairAngle)
                continue;
            bestD = d2;
            bestK = k;
        }
        if (bestK >= 0) {
            m_taken[std::size_t(bestK)] = 1;
            ++paired;
        }
    }
    if (paired < kMinPaired)
        return 0;
    int sampleInside = 0;
    for (int k = 0; k < ng; ++k) {
        // The sample's minutia in the probe's frame.
        const float ex = float(packedX(g[k])) - tx, ey = float(packedY(g[k])) - ty;
        // The inverse motion, R turned back applied to g - t, then the probe's centre added,
        // places the sample's minutia in the probe's frame.
        const float ux = c * ex + s * ey + probe.m_cx, uy = -s * ex + c * ey + probe.m_cy;
        if (ux >= float(px0 - kOutlineMargin) && ux <= float(px1 + kOutlineMargin) &&
            uy >= float(py0 - kOutlineMargin) && uy <= float(py1 + kOutlineMargin))
            ++sampleInside;
    }
    // Paired minutiae as a share of those both sides could have paired.
    const double common = std::sqrt(double(std::max(probeInside, paired)) * double(std::max(sampleInside, paired)));
    return int(100.0 * paired / common);
}

int defaultThreads()
{
    // hardware_concurrency may return 0 when the count is unknown; then one thread is used, and
    // never more than 64.
    const unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : int(std::min(n, 64u));
}

// Indices are handed out in chunks of 16 by an atomic counter, so chunks are claimed in increasing
// order; there are never more threads than chunks, e.g. count 40 gives 3 chunks and at most 3
// threads. The calling thread works as worker 0 and joins the others before returning.
int firstInOrder(int count, int threads, const std::function<bool(int, int)>& test, const std::function<bool()>& stop)
{
    if (count <= 0)
        return -1;
    if (threads <= 0)
        threads = defaultThreads();
    constexpr int kChunk = 16;
    threads = std::max(1, std::min(threads, (count + kChunk - 1) / kChunk));
    std::atomic<int> next{0};
    std::atomic<int> found{INT_MAX};
    std::atomic<bool> stopped{false};
    auto work = [&](int worker) {
        for (;;) {
            // stop is polled before each chunk; once it holds, the result is -1 even if an index
            // was already found.
            if (stop && stop()) {
                stopped = true;
                return;
            }
            const int start = next.fetch_add(1, std::memory_order_relaxed) * kChunk;
            if (start >= count || start >= found.load(std::memory_order_relaxed))
                return;
            const int end = std::min(count, start + kChunk);
            for (int i = start; i < end; ++i) {
                // Indices at or above the lowest found so far cannot change the answer and are
                // skipped.
                if (i >= found.load(std::memory_order_relaxed))
                    return;
                if (test(i, worker)) {
                    int seen = found.load();
                    // found only ever moves down: the exchange is retried while i is lower than
                    // what another thread stored.
                    while (i < seen && !found.compare_exchange_weak(seen, i)) {
                    }
                    return;
                }
            }
        }
    };
    std::vector<std::thread> helpers;
    helpers.reserve(std::size_t(threads - 1));
    for (int w = 1; w < threads; ++w)
        helpers.emplace_back(work, w);
    work(0);
    for (std::thread& h : helpers)
        h.join();
    if (stopped)
        return -1;
    const int f = found.load();
    return f == INT_MAX ? -1 : f;
}

} // namespace Matcher
