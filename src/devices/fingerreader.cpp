#include "devices/fingerreader.h"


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
