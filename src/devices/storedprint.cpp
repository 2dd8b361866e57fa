/*
 * Parses a libfprint stored print: the "FP3" header, then one serialized tuple in the GVariant
 * wire format. Every container is a Span, and the helpers split it into child Spans. They read
 * framing offsets from the container's end and check each offset against the container's bounds
 * and alignment padding. parse splits the top tuple, checks each member in order, and then reads
 * the variant payload; minutiae prints are decoded into Print::samples. Every failure goes through
 * Fail, which records one short reason and returns false.
 */
#include "devices/storedprint.h"

#include <cstring>

namespace StoredPrint {
namespace {

// A piece of the serialized value: offsets inside it are relative to its start.
struct Span {
    const unsigned char* p = nullptr;
    std::size_t n = 0;
};

// Lets each check end with return fail("reason"). The reason is written only when the caller
// passed somewhere to put it.
struct Fail {
    std::string* why;
    bool operator()(const char* text) const
    {
        if (why)
            *why = text;
        return false;
    }
};

// Framing offsets are as wide as the container they frame needs.
std::size_t offsetSize(std::size_t containerSize)
{
    // An empty container has no framing at all. Otherwise, for example, 200 bytes gives 1-byte
    // offsets and 300 bytes gives 2-byte offsets.
    if (containerSize == 0)
        return 0;
    if (containerSize <= 0xffu)
        return 1;
    if (containerSize <= 0xffffu)
        return 2;
    if (containerSize <= 0xffffffffu)
        return 4;
    return 8;
}

std::size_t readOffset(const unsigned char* p, std::size_t width)
{
    // Offsets are little-endian and as many bytes wide as the width given.
    std::size_t v = 0;
    for (std::size_t i = 0; i < width; ++i)
        v |= std::size_t(p[i]) << (8 * i);
    return v;
}

std::int32_t readInt32(const unsigned char* p)
{
    // The bytes are assembled into an unsigned value, then copied into a signed one, so negative
    // values keep their bit pattern.
    const std::uint32_t u =
        std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
    std::int32_t v;
    std::memcpy(&v, &u, sizeof v);
    return v;
}

std::size_t alignUp(std::size_t pos, std::size_t align)
{
    // Valid only for power-of-two alignments. For example, pos 5 with align 4 gives 8.
    return (pos + align - 1) & ~(align - 1);
}

// Normal form wants padding to be zero bytes.
bool zeroPadding(const Span& c, std::size_t from, std::size_t to)
{
    for (std::size_t i = from; i < to; ++i)
        if (c.p[i] != 0)
            return false;
    return true;
}

// One member of a tuple: its alignment and, when fixed, its size (0: variable).
struct Member {
    std::size_t align;
    std::size_t fixed;
};

// Splits a tuple whose last member is of variable size into its members.
bool splitTuple(const Span& c, const Member* members, std::size_t count, Span* out)
{
    std::size_t framed = 0;
    for (std::size_t i = 0; i + 1 < count; ++i)
        if (members[i].fixed == 0)
            ++framed;
    const std::size_t width = offsetSize(c.n);
    // This guard keeps the subtraction below from wrapping when the tail would not fit.
    if (framed * width > c.n)
        return false;
    const std::size_t bodyEnd = c.n - framed * width;
    std::size_t pos = 0, k = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t start = alignUp(pos, members[i].align);
        // Gaps left by alignment must lie inside the body and be all zero.
        if (start > bodyEnd || !zeroPadding(c, pos, start))
            return false;
        std::size_t end;
        if (members[i].fixed)
            end = start + members[i].fixed;
        else if (i + 1 == count)
            end = bodyEnd;
        else
            end = readOffset(c.p + c.n - width * ++k, width);
        // An offset pointing backwards or into the offset tail makes the whole tuple invalid.
        if (end < start || end > bodyEnd)
            return false;
        out[i] = Span{c.p + start, end - start};
        pos = end;
    }
    // Bytes left over after the last fixed member are refused.
    return pos == bodyEnd;
}

// Splits an array of variable-size elements; the offsets follow the elements in order.
bool splitArray(const Span& c, std::size_t align, std::vector<Span>& out, std::size_t maxCount)
{
    out.clear();
    if (c.n == 0)
        return true;
    const std::size_t width = offsetSize(c.n);
    // The last width bytes hold the end of the last element, which is also where the offset table
    // starts. For example, 20 bytes with width 1 and a last byte of 18 means a 2-byte table, so 2
    // elements.
    const std::size_t lastEnd = readOffset(c.p + c.n - width, width);
    if (lastEnd > c.n || (c.n - lastEnd) % width != 0)
        return false;
    const std::size_t count = (c.n - lastEnd) / width;
    // A non-empty array with no offsets is refused, and so is one with more elements than the
    // caller allows.
    if (count == 0 || count > maxCount)
        return false;
    std::size_t pos = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t start = alignUp(pos, align);
        // Offsets are read in element order, and each one must not go back before the previous
        // end.
        const std::size_t end = readOffset(c.p + lastEnd + i * width, width);
        if (start > end || end > lastEnd || !zeroPadding(c, pos, start))
            return false;
        out.push_back(Span{c.p + start, end - start});
        pos = end;
    }
    return pos == lastEnd;
}

bool validUtf8(const unsigned char* p, std::size_t n)
{
    std::size_t i = 0;
    while (i < n) {
        const unsigned char b = p[i];
        std::size_t more;
        std::uint32_t cp;
        if (b < 0x80) {
            ++i;
            continue;
        } else if ((b & 0xe0) == 0xc0) {
            more = 1;
            cp = b & 0x1f;
        } else if ((b & 0xf0) == 0xe0) {
            more = 2;
            cp = b & 0x0f;
        } else if ((b & 0xf8) == 0xf0) {
            more = 3;
            cp = b & 0x07;
        } else {
            return false;
        }
        // The whole sequence, lead byte included, must fit before n.
        if (i + more >= n)
            return false;
        for (std::size_t k = 1; k <= more; ++k) {
            if ((p[i + k] & 0xc0) != 0x80)
                return false;
            cp = cp << 6 | (p[i + k] & 0x3f);
        }
        // Overlong forms are refused: C0 80 decodes to 0, which is below 0x80. Surrogates and
        // values above 0x10FFFF are refused too.
        static const std::uint32_t least[] = {0, 0x80, 0x800, 0x10000};
        if (cp < least[more] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff))
            return false;
        i += more + 1;
    }
    return true;
}

// A string: its bytes, one terminating zero and no other.
bool readString(const Span& s, std::string* out)
{
    // Exactly one zero byte, at the end. An embedded zero would shorten the string, so it is
    // refused.
    if (s.n == 0 || s.p[s.n - 1] != 0)
        return false;
    if (std::memchr(s.p, 0, s.n - 1))
        return false;
    if (!validUtf8(s.p, s.n - 1))
        return false;
    if (out)
        out->assign(reinterpret_cast<const char*>(s.p), s.n - 1);
    return true;
}

// A maybe-string: empty for nothing, else the string and one zero byte.
bool readMaybeString(const Span& s)
{
    // An absent value is empty. A present string keeps its own terminator plus one more zero, so
    // an empty string is stored as two zero bytes.
    if (s.n == 0)
        return true;
    if (s.p[s.n - 1] != 0)
        return false;
    return readString(Span{s.p, s.n - 1}, nullptr);
}

// A variant: the value, a zero byte, then its type text.
bool splitVariant(const Span& v, Span& value, std::string& type)
{
    if (v.n == 0)
        return false;
    std::size_t zero = v.n;
    // The type text follows the last zero byte and cannot itself contain a zero, so scanning back
    // to that zero finds where the type starts.
    while (zero > 0 && v.p[zero - 1] != 0)
        --zero;
    if (zero == 0)
        return false;
    type.assign(reinterpret_cast<const char*>(v.p + zero), v.n - zero);
    if (type.empty())
        return false;
    // The type text must be printable ASCII with no spaces.
    for (const char ch : type)
        if (ch < 0x21 || ch > 0x7e)
            return false;
    value = Span{v.p, zero - 1};
    return true;
}

// A value of a basic type, as the expansion dictionary may hold.
bool checkBasicValue(const Span& v, const std::string& type)
{
    // Only basic types pass, each at its exact wire size. Booleans must be 0 or 1. Any other type
    // refuses the whole print.
    if (type == "s")
        return readString(v, nullptr);
    if (type == "b")
        return v.n == 1 && v.p[0] <= 1;
    if (type == "y")
        return v.n == 1;
    if (type == "n" || type == "q")
        return v.n == 2;
    if (type == "i" || type == "u")
        return v.n == 4;
    if (type == "x" || type == "t" || type == "d")
        return v.n == 8;
    return false;
}

// The expansion dictionary (empty in every print written so far): entries
// whose values are not of a basic type are refused rather than skipped over.
bool checkDictionary(const Span& d)
{
    std::vector<Span> entries;
    // Entries are {sv} pairs aligned to 8. The key is a string and the value a variant, both of
    // variable size, and at most 4096 entries are allowed.
    if (!splitArray(d, 8, entries, 4096))
        return false;
    static const Member entry[] = {{1, 0}, {8, 0}};
    for (const Span& e : entries) {
        Span parts[2];
        if (!splitTuple(e, entry, 2, parts) || !readString(parts[0], nullptr))
            return false;
        Span value;
        std::string type;
        if (!splitVariant(parts[1], value, type) || !checkBasicValue(value, type))
            return false;
    }
    return true;
}

bool readInt32Array(const Span& a, std::vector<std::int32_t>& out)
{
    // The length must be a whole number of int32 values and no more than kMaxStoredMinutiae of
    // them.
    if (a.n % 4 != 0 || a.n / 4 > kMaxStoredMinutiae)
        return false;
    out.resize(a.n / 4);
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = readInt32(a.p + 4 * i);
    return true;
}

bool readMinutiae(const Span& data, std::vector<std::vector<Minutia>>& samples, const Fail& fail)
{
    // (a(aiaiai)): the one member is the whole value.
    std::vector<Span> lists;
    if (!splitArray(data, 4, lists, kMaxSamples))
        return fail("bad sample list");
    // Each sample is a tuple of three int32 arrays, x, y and angle, each aligned to 4. The first
    // two are framed by tail offsets.
    static const Member xyt[] = {{4, 0}, {4, 0}, {4, 0}};
    std::vector<std::int32_t> xs, ys, ts;
    for (const Span& list : lists) {
        Span cols[3];
        if (!splitTuple(list, xyt, 3, cols))
            return fail("bad sample");
        if (!readInt32Array(cols[0], xs) || !readInt32Array(cols[1], ys) || !readInt32Array(cols[2], ts))
            return fail("bad minutiae columns");
        if (xs.size() != ys.size() || xs.size() != ts.size())
            return fail("minutiae columns differ in length");
        std::vector<Minutia> sample(xs.size());
        for (std::size_t i = 0; i < xs.size(); ++i) {
            if (xs[i] < 0 || xs[i] > kMaxCoordinate || ys[i] < 0 || ys[i] > kMaxCoordinate)
                return fail("minutia outside the picture");
            if (ts[i] < -360 || ts[i] > 360)
                return fail("minutia direction out of range");
            // Angles from -360 to 360 are folded into 0..359: -90 becomes 630 % 360, which is 270,
            // and 360 becomes 0.
            sample[i] = Minutia{xs[i], ys[i], (ts[i] + 720) % 360};
        }
        samples.push_back(std::move(sample));
    }
    return true;
}

} // namespace

bool hasHeader(const char* data, std::size_t size)
{
    // Null data, or fewer than three bytes, has no header.
    return data && size >= 3 && std::memcmp(data, "FP3", 3) == 0;
}

bool parse(const char* data, std::size_t size, Print& out, std::string* why)
{
    const Fail fail{why};
    // Starts from a default Print, so fields from an earlier parse never carry over.
    out = Print();
    if (!hasHeader(data, size))
        return fail("not a stored print");
    // The limit counts the header bytes too.
    if (size > kMaxBytes)
        return fail("oversized");
    const Span top{reinterpret_cast<const unsigned char*>(data) + 3, size - 3};
    if (top.n == 0)
        return fail("too short");

    // (i s s b y ms ms i a{sv} v)
    static const Member layout[] = {{4, 4}, {1, 0}, {1, 0}, {1, 1}, {1, 1}, {1, 0}, {1, 0}, {4, 4}, {8, 0}, {8, 0}};
    Span m[10];
    if (!splitTuple(top, layout, 10, m))
        return fail("damaged");
    const std::int32_t type = readInt32(m[0].p);
    if (type != int(Type::Raw) && type != int(Type::Minutiae))
        return fail("unknown print type");
    out.type = Type(type);
    if (!readString(m[1], &out.driver) || !readString(m[2], &out.deviceId))
        return fail("bad device name");
    // The boolean byte must be 0 or 1. The byte member m[4] is only size-checked.
    if (m[3].p[0] > 1)
        return fail("damaged");
    out.deviceStored = m[3].p[0] == 1;
    if (!readMaybeString(m[5]) || !readMaybeString(m[6]))
        return fail("bad user name or description");
    if (!checkDictionary(m[8]))
        return fail("damaged");

    Span value;
    std::string valueType;
    if (!splitVariant(m[9], value, valueType))
        return fail("no print data");
    // Only minutiae payloads are decoded. A raw payload of any type is accepted as long as it is
    // not empty.
    if (out.type == Type::Minutiae) {
        if (valueType != "(a(aiaiai))")
            return fail("bad minutiae");
        if (!readMinutiae(value, out.samples, fail))
            return false;
    } else if (value.n == 0) {
        return fail("no print data");
    }
    return true;
}

} // namespace StoredPrint
