#pragma once
#include <cstdint>
#include <vector>

// Synthetic fingerprints for measuring matchers: a ridge pattern grown from
// an orientation model with cores and deltas, and impressions of it that
// differ by position, turn, partial contact, pressure, stretch and noise.
// Pure C++, deterministic for a given seed.
namespace SynthPrint {

// An 8-bit picture, row after row; dark ridges on a light background.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};

// One finger: its ridge pattern (+1 ridge .. -1 valley) and its outline.
struct Finger {
    int width = 0;
    int height = 0;
    std::vector<float> ridges;
    std::vector<float> contact; // 1 inside the fingertip, 0 outside
};

// How one touch differs from the finger itself.
struct Touch {
    double dx = 0, dy = 0; // pixels
    double turnDegrees = 0;
    double pressure = 0;    // -1 dry (thin ridges) .. +1 wet (thick)
    double noise = 0.08;    // grey-level noise, 0..1
    double stretch = 2.0;   // largest elastic displacement, pixels
    double contact = 1.0;   // share of the fingertip that touches (0.5..1)
    std::uint64_t seed = 0; // the touch's own randomness
};

// Picture size of a touch (about 14 x 18 mm at 500 dpi).
constexpr int kTouchWidth = 280;
constexpr int kTouchHeight = 360;

// The finger of this seed (same seed, same finger).
Finger makeFinger(std::uint64_t seed);
// One touch of the finger.
Picture makeTouch(const Finger& finger, const Touch& touch);
// A touch drawn at random for the n-th impression of a finger: the first is
// centred and upright, later ones move, turn up to maxTurn degrees and vary.
Touch randomTouch(std::uint64_t fingerSeed, int n, double maxTurn = 30.0);

} // namespace SynthPrint
