#include "devices/fingerreader.h"

#include <array>
#include <type_traits>

QString encodeFINGER(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex().toUpper());
}

namespace {
int hexDigit(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}
} // namespace

namespace {
// The value of each character as a hexadecimal digit, 0xff for any other.
constexpr std::array<std::uint8_t, 128> kHexValue = [] {
    std::array<std::uint8_t, 128> t{};
    t.fill(0xff);
    for (int c = 0; c < 10; ++c)
        t[std::size_t('0' + c)] = std::uint8_t(c);
    for (int c = 0; c < 6; ++c) {
        t[std::size_t('A' + c)] = std::uint8_t(10 + c);
        t[std::size_t('a' + c)] = std::uint8_t(10 + c);
    }
    return t;
}();
} // namespace

namespace {
template <typename Char>
bool decodeHex(const Char* p, qsizetype size, QByteArray& bytes)
{
    if (size == 0 || size % 2 != 0) {
        bytes.clear();
        return false;
    }
    bytes.resize(size / 2);
    auto* out = reinterpret_cast<std::uint8_t*>(bytes.data());
    // Any character outside the table, or not a digit in it, sets a high bit.
    unsigned bad = 0;
    for (qsizetype i = 0, n = bytes.size(); i < n; ++i) {
        const auto hi = std::make_unsigned_t<Char>(p[2 * i]), lo = std::make_unsigned_t<Char>(p[2 * i + 1]);
        const unsigned h = hi < 128 ? kHexValue[hi] : 0xff, l = lo < 128 ? kHexValue[lo] : 0xff;
        bad |= h | l;
        out[i] = std::uint8_t(h << 4 | (l & 0x0f));
    }
    if (bad & 0xf0) {
        bytes.clear();
        return false;
    }
    return true;
}
} // namespace

bool decodeTemplateText(QStringView text, QByteArray& bytes)
{
    return decodeHex(text.utf16(), text.size(), bytes);
}

bool decodeTemplateText(QByteArrayView text, QByteArray& bytes)
{
    return decodeHex(text.data(), text.size(), bytes);
}

// Each pair is read as a hexadecimal number that ends at the first character
// that is not a digit; a lone last character is a pair of its own.
QByteArray decodeFINGER(const QString& text)
{
    QByteArray out((text.size() + 1) / 2, '\0');
    for (qsizetype i = 0; i < text.size(); i += 2) {
        int value = 0;
        for (qsizetype j = i; j < qMin(i + 2, text.size()); ++j) {
            const int d = hexDigit(text.at(j));
            if (d < 0)
                break;
            value = value * 16 + d;
        }
        out[i / 2] = char(value);
    }
    return out;
}
