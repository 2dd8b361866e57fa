/*
 * Synthesizes grey fingerprint pictures. makeFinger turns a seed into a finger in three steps.
 * First, an orientation model of cores and deltas gives every pixel a filter direction and a ridge
 * period. Then repeated Gabor filtering of noise grows ridges that follow the model. Finally, an
 * ellipse marks the fingertip. randomTouch derives one touch's shift, turn, pressure, noise,
 * stretch and contact from the finger seed and a touch number. makeTouch maps each output pixel
 * back onto the finger, inks it, and blurs the result. All randomness comes from the local
 * generator, seeded from those values.
 */
#include "devices/synthprint.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>

namespace SynthPrint {
namespace {

// Size of the finger canvas in pixels; makeTouch samples from it.
constexpr int kFingerWidth = 360;
constexpr int kFingerHeight = 440;
constexpr int kKernelRadius = 5; // 11 x 11 filters
constexpr int kKernelSide = 2 * kKernelRadius + 1;
// 32 bins over half a turn makes each bin 180/32, or 5.625 degrees, wide.
constexpr int kDirections = 32; // filter bank: directions over half a turn
constexpr int kPeriods = 6;     // ... and ridge periods
// The six period bins are 8 + 3p/5 pixels: 8.0, 8.6, 9.2, 9.8, 10.4 and 11.0.
constexpr double kMinPeriod = 8.0, kMaxPeriod = 11.0;
constexpr int kGrowSteps = 14;

// A small, fast generator whose sequence is the same on every platform.
class Random {
public:
    // Equal seeds give equal sequences. A zero seed still starts from a non-zero state.
    explicit Random(std::uint64_t seed) : m_state(seed ^ 0x9e3779b97f4a7c15ull) {}
    std::uint64_t next()
    {
        std::uint64_t z = (m_state += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    // Uses the top 53 bits of next(), so each draw fills a double's precision.
    double uniform() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }
    double uniform(double lo, double hi) { return lo + (hi - lo) * uniform(); }
    double normal()
    {
        // A Box–Muller draw. u1 is kept above zero so that log never sees 0.
        const double u1 = std::max(uniform(), 1e-12), u2 = uniform();
        return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * M_PI * u2);
    }

private:
    std::uint64_t m_state;
};

std::uint64_t mix(std::uint64_t a, std::uint64_t b)
{
    // Combines two values into one seed. makeFinger and randomTouch salt the same finger seed
    // differently, so their streams differ.
    Random r(a * 0x100000001b3ull + b);
    return r.next();
}

struct Singularity {
    double x, y;
};

// Ridge direction (radians, modulo pi) of the finger at a point.
struct OrientationModel {
    std::vector<Singularity> cores, deltas;
    bool plainArch = false;
    double archStrength = 0;
    double base = 0;

    double at(double x, double y) const
    {
        // A plain arch has no singularities. Its angle leans with the horizontal offset from the
        // centre, and the lean fades with vertical distance from a point 55% of the way down.
        if (plainArch) {
            const double u = (x - kFingerWidth / 2.0) / kFingerWidth;
            const double v = (y - kFingerHeight * 0.55) / kFingerHeight;
            return base - std::atan(archStrength * u * std::exp(-v * v * 6.0));
        }
        double t = base;
        // Picture rows run downwards, which turns the model's sense around.
        for (const Singularity& d : deltas)
            t -= 0.5 * std::atan2(y - d.y, x - d.x);
        for (const Singularity& c : cores)
            t += 0.5 * std::atan2(y - c.y, x - c.x);
        return t;
    }
};

OrientationModel chooseModel(Random& r)
{
    OrientationModel m;
    // The core lands near x 180 ± 25 and y 184.8 ± 30, slightly above the middle of the 440-row
    // finger.
    const double cx = kFingerWidth / 2.0 + r.uniform(-25, 25), cy = kFingerHeight * 0.42 + r.uniform(-30, 30);
    // The thresholds split the patterns: 60% loops (30% per side), 28% whorls, 7% tented arches
    // and 5% plain arches.
    const double kind = r.uniform();
    m.base = r.uniform(-0.12, 0.12);
    if (kind < 0.60) {
        // A loop opening to the left or the right.
        const double side = kind < 0.30 ? 1.0 : -1.0;
        m.cores.push_back({cx, cy});
        // Rows run downwards, so the delta sits 90–140 pixels below the core and 60–110 to one
        // side.
        m.deltas.push_back({cx + side * r.uniform(60, 110), cy + r.uniform(90, 140)});
    } else if (kind < 0.88) {
        // A whorl: two cores and a delta on either side below them.
        const double gap = r.uniform(10, 35);
        m.cores.push_back({cx - r.uniform(-8, 8), cy - gap / 2});
        m.cores.push_back({cx + r.uniform(-8, 8), cy + gap / 2});
        m.deltas.push_back({cx - r.uniform(90, 130), cy + r.uniform(100, 150)});
        m.deltas.push_back({cx + r.uniform(90, 130), cy + r.uniform(100, 150)});
    } else if (kind < 0.95) {
        // A tented arch: core and delta one above the other.
        m.cores.push_back({cx, cy});
        m.deltas.push_back({cx + r.uniform(-10, 10), cy + r.uniform(45, 70)});
    } else {
        m.plainArch = true;
        m.archStrength = r.uniform(1.5, 3.0);
    }
    return m;
}

// Gabor filters that strengthen ridges of one direction and one period.
struct FilterBank {
    std::array<std::array<std::array<float, kKernelSide * kKernelSide>, kPeriods>, kDirections> k{};
    FilterBank()
    {
        for (int d = 0; d < kDirections; ++d)
            for (int p = 0; p < kPeriods; ++p) {
                const double theta = d * M_PI / kDirections;
                const double period = kMinPeriod + (kMaxPeriod - kMinPeriod) * p / (kPeriods - 1);
                // The Gaussian envelope widens with the period, so every filter covers about the
                // same number of ridges.
                const double sigma = period * 0.42;
                double sum = 0;
                auto& kernel = k[std::size_t(d)][std::size_t(p)];
                for (int y = -kKernelRadius; y <= kKernelRadius; ++y)
                    for (int x = -kKernelRadius; x <= kKernelRadius; ++x) {
                        // Across the ridge: the wave; along it: a plain Gaussian.
                        const double across = -x * std::sin(theta) + y * std::cos(theta);
                        const double g = std::exp(-(x * x + y * y) / (2 * sigma * sigma));
                        const double v = g * std::cos(2 * M_PI * across / period);
                        kernel[std::size_t((y + kKernelRadius) * kKernelSide + x + kKernelRadius)] = float(v);
                        sum += std::abs(v);
                    }
                // The sum of absolute weights is set to 2.2 for every filter, so no direction or
                // period grows faster than another.
                for (float& v : kernel)
                    v = float(v / sum * 2.2);
            }
    }
};

const FilterBank& bank()
{
    static const FilterBank b;
    return b;
}

float sampleBilinear(const std::vector<float>& img, int w, int h, double x, double y, float outside)
{
    // The 1.001 margin keeps x0 + 1 and the next row inside the image. With w = 360, x tops out
    // near 358.999, giving x0 = 358.
    if (x < 0 || y < 0 || x > w - 1.001 || y > h - 1.001)
        return outside;
    const int x0 = int(x), y0 = int(y);
    const float fx = float(x - x0), fy = float(y - y0);
    const float* row0 = &img[std::size_t(y0) * std::size_t(w)];
    const float* row1 = row0 + w;
    return (row0[x0] * (1 - fx) + row0[x0 + 1] * fx) * (1 - fy) + (row1[x0] * (1 - fx) + row1[x0 + 1] * fx) * fy;
}

} // namespace

Finger makeFinger(std::uint64_t seed)
{
    // A fixed salt keeps the finger's stream apart from the touch streams built from the same
    // seed.
    Random r(mix(seed, 0x5eed));
    const OrientationModel model = chooseModel(r);
    Finger f;
    f.width = kFingerWidth;
    f.height = kFingerHeight;
    const std::size_t n = std::size_t(f.width) * std::size_t(f.height);

    // Direction and period bin of the filter for every pixel.
    std::vector<std::uint8_t> dirBin(n), periodBin(n);
    const double period0 = r.uniform(8.6, 10.4);
    const double wave = r.uniform(0, 2 * M_PI), wave2 = r.uniform(0, 2 * M_PI);
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x) {
            // Directions are taken modulo pi into [0, pi), because a ridge has no forward sense.
            double t = std::fmod(model.at(x, y), M_PI);
            if (t < 0)
                t += M_PI;
            const std::size_t i = std::size_t(y) * std::size_t(f.width) + std::size_t(x);
            // A t just below pi rounds to bin 32, and % wraps it to 0, the same direction.
            dirBin[i] = std::uint8_t(int(std::lround(t / M_PI * kDirections)) % kDirections);
            // The period drifts by up to ±5% across columns and ±4% down rows around period0, both
            // changing slowly.
            const double period = period0 * (1 + 0.05 * std::sin(x / 70.0 + wave) + 0.04 * std::cos(y / 90.0 + wave2));
            // For example, a period of 9.5 gives p = 0.5, and lround(2.5) picks bin 3.
            const double p = (std::clamp(period, kMinPeriod, kMaxPeriod) - kMinPeriod) / (kMaxPeriod - kMinPeriod);
            periodBin[i] = std::uint8_t(std::lround(p * (kPeriods - 1)));
        }

    // Grow the ridges from noise: each step strengthens what follows the
    // orientation model and pushes every pixel towards ridge or valley.
    std::vector<float> cur(n), next(n);
    // Uniform noise in [-1, 1]; the filtering sharpens it into ridges.
    for (float& v : cur)
        v = float(r.uniform(-1, 1));
    const FilterBank& b = bank();
    for (int step = 0; step < kGrowSteps; ++step) {
        for (int y = 0; y < f.height; ++y)
            for (int x = 0; x < f.width; ++x) {
                const std::size_t i = std::size_t(y) * std::size_t(f.width) + std::size_t(x);
                const auto& kernel = b.k[dirBin[i]][periodBin[i]];
                float acc = 0;
                for (int ky = -kKernelRadius; ky <= kKernelRadius; ++ky) {
                    // Rows beyond the edge repeat the nearest edge row.
                    const int yy = std::clamp(y + ky, 0, f.height - 1);
                    const float* row = &cur[std::size_t(yy) * std::size_t(f.width)];
                    const float* krow = &kernel[std::size_t((ky + kKernelRadius) * kKernelSide)];
                    // Interior columns read the row directly. Only the five columns at each side
                    // need clamped indices.
                    if (x >= kKernelRadius && x < f.width - kKernelRadius) {
                        const float* src = row + x - kKernelRadius;
                        for (int kx = 0; kx < kKernelSide; ++kx)
                            acc += src[kx] * krow[kx];
                    } else {
                        for (int kx = -kKernelRadius; kx <= kKernelRadius; ++kx)
                            acc += row[std::clamp(x + kx, 0, f.width - 1)] * krow[kx + kKernelRadius];
                    }
                }
                // The gain above 1, together with the clamp, drives each pixel towards ±1 over the
                // steps.
                next[i] = std::clamp(acc * 1.6f, -1.0f, 1.0f);
            }
        // next is wholly overwritten on every step, so it needs no clearing after the swap.
        cur.swap(next);
    }
    f.ridges = std::move(cur);

    // The fingertip: an ellipse, a little wider at the top.
    f.contact.assign(n, 0.0f);
    const double ex = f.width / 2.0 + r.uniform(-8, 8), ey = f.height / 2.0 + r.uniform(-8, 8);
    const double rx = f.width * r.uniform(0.40, 0.46), ry = f.height * r.uniform(0.44, 0.49);
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x) {
            // From the centre row down, the horizontal radius is 0.92 times the top one, making
            // the tip wider above.
            const double u = (x - ex) / (rx * (y < ey ? 1.0 : 0.92)), v = (y - ey) / ry;
            const double d = std::sqrt(u * u + v * v);
            f.contact[std::size_t(y) * std::size_t(f.width) + std::size_t(x)] =
                float(std::clamp((1.0 - d) * 12.0, 0.0, 1.0));
        }
    return f;
}

Touch randomTouch(std::uint64_t fingerSeed, int n, double maxTurn)
{
    // Each touch number has its own stream, so the same finger seed and number always give the
    // same touch.
    Random r(mix(fingerSeed, 1000 + std::uint64_t(n)));
    Touch t;
    t.seed = r.next();
    // Touch 0 is the reference touch: unshifted and unturned, with stretch 1 and noise 0.06. Other
    // fields keep their Touch defaults.
    if (n == 0) {
        t.noise = 0.06;
        t.stretch = 1.0;
        return t;
    }
    t.dx = r.uniform(-35, 35);
    t.dy = r.uniform(-40, 40);
    t.turnDegrees = r.uniform(-maxTurn, maxTurn);
    t.pressure = r.uniform(-0.6, 0.6);
    t.noise = r.uniform(0.04, 0.14);
    t.stretch = r.uniform(1.0, 4.0);
    t.contact = r.uniform(0.6, 1.0);
    return t;
}

Picture makeTouch(const Finger& finger, const Touch& touch)
{
    Random r(touch.seed ^ 0x70c4);
    Picture out;
    out.width = kTouchWidth;
    out.height = kTouchHeight;
    out.pixels.assign(std::size_t(out.width) * std::size_t(out.height), 255);

    // Elastic stretch: a few slow waves of displacement.
    struct Wave {
        double kx, ky, phase, ax, ay;
    };
    std::array<Wave, 4> waves{};
    for (Wave& w : waves) {
        const double len = r.uniform(120, 300), dir = r.uniform(0, M_PI);
        // Wavelengths run 120–300 pixels. Amplitudes are normal draws scaled by half the stretch,
        // so stretch 4 gives a typical displacement of 2 pixels per wave.
        w = Wave{2 * M_PI / len * std::cos(dir), 2 * M_PI / len * std::sin(dir), r.uniform(0, 2 * M_PI),
                 r.normal() * touch.stretch / 2, r.normal() * touch.stretch / 2};
    }
    // Partial contact: the touching part of the tip is smaller and off-centre.
    const double shrink = std::sqrt(std::clamp(touch.contact, 0.3, 1.0));
    const double offDir = r.uniform(0, 2 * M_PI);
    const double offLen = (1 - shrink) * 0.5;
    // Pressure: dry touches break ridges in patches, wet ones fill valleys.
    const double level = touch.pressure * 0.45;
    const double patchPhaseX = r.uniform(0, 6.3), patchPhaseY = r.uniform(0, 6.3);

    const double turn = touch.turnDegrees * M_PI / 180;
    const double c = std::cos(turn), s = std::sin(turn);
    const double fcx = finger.width / 2.0, fcy = finger.height / 2.0;
    const double ocx = out.width / 2.0, ocy = out.height / 2.0;
    std::vector<float> grey(out.pixels.size());
    for (int v = 0; v < out.height; ++v)
        for (int u = 0; u < out.width; ++u) {
            // Output pixel back onto the finger.
            const double x0 = u - ocx - touch.dx, y0 = v - ocy - touch.dy;
            // The inverse rotation about the finger's centre maps each output pixel onto the
            // finger, after removing the touch's shift.
            double fx = c * x0 + s * y0 + fcx, fy = -s * x0 + c * y0 + fcy;
            for (const Wave& w : waves) {
                const double a = std::sin(w.kx * fx + w.ky * fy + w.phase);
                fx += w.ax * a;
                fy += w.ay * a;
            }
            // Off the finger, ridge is -1, which inks to about 0.007, so nearly white.
            const float ridge = sampleBilinear(finger.ridges, finger.width, finger.height, fx, fy, -1.0f);
            // The contact outline, shrunk about a shifted centre.
            const double cxm = fcx + std::cos(offDir) * offLen * finger.width;
            const double cym = fcy + std::sin(offDir) * offLen * finger.height;
            // Dividing by shrink stretches the contact mask about the shifted centre, so only a
            // smaller area lands inside it.
            const double sx = cxm + (fx - cxm) / shrink, sy = cym + (fy - cym) / shrink;
            const float contact = sampleBilinear(finger.contact, finger.width, finger.height, sx, sy, 0.0f);
            const double patch = 0.5 + 0.5 * std::sin(fx / 23.0 + patchPhaseX) * std::cos(fy / 29.0 + patchPhaseY);
            // A logistic of slope 5. Positive pressure raises every level and fills valleys.
            // Negative pressure also subtracts a patchy term: at -0.6, up to 0.15 in the darkest
            // patches.
            double ink =
                1.0 /
                (1.0 + std::exp(-(ridge + level - (touch.pressure < 0 ? 0.25 * patch * -touch.pressure : 0)) * 5.0));
            ink *= contact;
            grey[std::size_t(v) * std::size_t(out.width) + std::size_t(u)] =
                float(245.0 - ink * 205.0 + r.normal() * touch.noise * 255.0);
        }
    // A sensor's slight blur.
    for (int v = 0; v < out.height; ++v)
        for (int u = 0; u < out.width; ++u) {
            double acc = 0;
            int cnt = 0;
            for (int dv = -1; dv <= 1; ++dv)
                for (int du = -1; du <= 1; ++du) {
                    const int uu = u + du, vv = v + dv;
                    if (uu < 0 || vv < 0 || uu >= out.width || vv >= out.height)
                        continue;
                    acc += grey[std::size_t(vv) * std::size_t(out.width) + std::size_t(uu)] *
                           ((du == 0 && dv == 0) ? 4 : 1);
                    // The centre weighs 4 and each neighbour 1, and the divisor counts only
                    // neighbours that exist. An interior pixel divides by 12 and a corner by 7, so
                    // edges are not darkened.
                    cnt += (du == 0 && dv == 0) ? 4 : 1;
                }
            out.pixels[std::size_t(v) * std::size_t(out.width) + std::size_t(u)] =
                std::uint8_t(std::clamp(int(std::lround(acc / cnt)), 0, 255));
        }
    return out;
}

} // namespace SynthPrint
