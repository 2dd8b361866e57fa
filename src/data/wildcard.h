#pragma once
#include <QRegularExpression>
#include <QString>

// The wildcard patterns of the browse window's search boxes: "?" any one
// character, "*" any run, "#" any digit, "[...]" any listed character
// ("A-Z" ranges, "!" first for "none of"). Everything else is literal.
namespace Wildcard {
// The whole-text regular expression for a pattern; invalid (isValid() false)
// for a pattern with an unclosed "[", which then matches nothing.
QRegularExpression toRegex(const QString& pattern);
bool matches(const QString& text, const QString& pattern);
}
