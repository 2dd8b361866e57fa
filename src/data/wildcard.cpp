#include "data/wildcard.h"

namespace Wildcard {

namespace {
// One character of a bracketed list, safe inside a regex class.
QString classChar(QChar c)
{
    if (c == u'\\' || c == u']' || c == u'[' || c == u'^' || c == u'-') return QStringLiteral("\\") + c;
    return QString(c);
}
} // namespace

QRegularExpression toRegex(const QString& pattern)
{
    QString rx = QStringLiteral("\\A(?:");
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == u'?') {
            rx += u'.';
        } else if (c == u'*') {
            rx += QStringLiteral(".*");
        } else if (c == u'#') {
            rx += QStringLiteral("[0-9]");
        } else if (c == u'[') {
            const qsizetype close = pattern.indexOf(u']', i + 1);
            if (close < 0) return QRegularExpression(QStringLiteral("("));  // deliberately invalid
            QString list = pattern.mid(i + 1, close - i - 1);
            i = close;
            if (list.isEmpty()) continue;  // "[]" stands for nothing
            QString cls = QStringLiteral("[");
            if (list.startsWith(u'!') && list.size() > 1) {
                cls += u'^';
                list.remove(0, 1);
            }
            for (qsizetype k = 0; k < list.size(); ++k) {
                // "A-Z" is a range; a "-" first or last is itself.
                if (k + 2 < list.size() && list.at(k + 1) == u'-') {
                    cls += classChar(list.at(k)) + u'-' + classChar(list.at(k + 2));
                    k += 2;
                } else {
                    cls += classChar(list.at(k));
                }
            }
            rx += cls + u']';
        } else {
            rx += QRegularExpression::escape(QString(c));
        }
    }
    rx += QStringLiteral(")\\z");
    return QRegularExpression(rx, QRegularExpression::DotMatchesEverythingOption);
}

bool matches(const QString& text, const QString& pattern)
{
    const QRegularExpression re = toRegex(pattern);
    return re.isValid() && re.match(text).hasMatch();
}

} // namespace Wildcard
