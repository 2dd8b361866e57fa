/*
 * Each character's Windows-1252 code is shifted by the code of a key character, wrapping modulo
 * 256; unscrambling shifts back by the same amounts. A character outside the code page enters as
 * code 63 and cannot come back, which firstOutsideCodePage lets callers detect beforehand.
 */
#include "shell/scramble.h"

#include "data/apperror.h"

namespace {
// 0x80..0x9F; the five codes without a character stand for U+0081 and so on.
constexpr char16_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString walk(const QString& text, const QString& key, int sign)
{
    // The key is upper-cased, so keys that differ only in case scramble alike.
    const QString k = key.toUpper();
    const qsizetype l = k.size();
    if (l == 0)
        return text;
    // The original counted positions in 16 bits.
    if (text.size() > 32767)
        throw AppError(QStringLiteral("Overflow"));
    QString out(text.size(), QChar());
    for (qsizetype i = 1; i <= text.size(); ++i) {
        const int c = cp1252Code(text.at(i - 1));
        // Positions count from 1, so character i takes key character i % length; with key "AB" the
        // first character uses "B".
        const int kc = cp1252Code(k.at(i % l));
        // Example: "!" (33) with key "A" (65) gives 98, "b". Unscrambling gives 98 - 65 = 33. For
        // a negative difference such as 33 - 65 = -32, the double modulo gives 224.
        out[i - 1] = cp1252Char(((c + sign * kc) % 256 + 256) % 256);
    }
    return out;
}
} // namespace

int cp1252Code(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return u;
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == u)
            return 0x80 + i;
    return 63;
}

QChar cp1252Char(int code)
{
    if (code >= 0x80 && code < 0xA0)
        return QChar(kHigh[code - 0x80]);
    return QChar(char16_t(code));
}

QString scrambleTEXT(const QString& text, const QString& key)
{
    return walk(text, key, +1);
}

QString unscrambleTEXT(const QString& text, const QString& key)
{
    return walk(text, key, -1);
}

QString firstOutsideCodePage(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A real "?" legitimately has code 63, so it is skipped rather than reported.
        if (c == u'?' || cp1252Code(c) != 63)
            continue;
        const bool pair = c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        return text.mid(i, pair ? 2 : 1);
    }
    return {};
}
