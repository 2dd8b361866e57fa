#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The stored print of libfprint ("FP3" followed by one serialized GVariant
// of type (issbymsmsia{sv}v)), read by our own code: every offset, length and
// count is checked against the bytes it lies in, nothing is read past the end,
// and anything that is not in normal form is refused.
namespace StoredPrint {

// One minutia as the image readers store it: position in pixels with the
// origin at the bottom left, ridge direction in degrees counter-clockwise.
struct Minutia {
    int x = 0;
    int y = 0;
    int angle = 0; // 0..359
};

enum class Type { Raw = 1, Minutiae = 2 };

struct Print {
    Type type = Type::Raw;
    std::string driver;
    std::string deviceId;
    bool deviceStored = false;
    // Minutiae prints: one list per enrolled sample, as stored.
    std::vector<std::vector<Minutia>> samples;
};

// Largest stored print accepted at all; a column beyond it is refused unread.
constexpr std::size_t kMaxBytes = 1 << 20;
// A sample with more minutiae than an image reader ever stores is refused.
constexpr std::size_t kMaxStoredMinutiae = 1000;
// Samples per print beyond this are refused.
constexpr std::size_t kMaxSamples = 64;
// Coordinates outside 0..kMaxCoordinate are refused.
constexpr int kMaxCoordinate = 4095;

// Whether the bytes carry the stored-print header at all.
bool hasHeader(const char* data, std::size_t size);
// Parses a stored print. On failure returns false and says why in *why.
bool parse(const char* data, std::size_t size, Print& out, std::string* why = nullptr);

} // namespace StoredPrint
