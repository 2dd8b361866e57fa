#pragma once
#include <QString>

// Reversible scrambling of stored server names and passwords on the
// Windows-1252 codes of their characters.
QString scrambleTEXT(const QString& text, const QString& key);
QString unscrambleTEXT(const QString& text, const QString& key);

// Windows-1252 code of a character (63, "?", when it has none) and back.
int cp1252Code(QChar c);
QChar cp1252Char(int code);
// The first character of text that has no Windows-1252 code, and so would
// scramble as "?" and never come back (a surrogate pair whole); empty when
// every character has one.
QString firstOutsideCodePage(const QString& text);
