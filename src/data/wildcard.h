#pragma once
#include <QList>
#include <QString>
#include <QStringView>

// The wildcard patterns of the browse window's search boxes: "?" any one
// character, "*" any run, "#" any digit, "[...]" any listed character
// ("A-Z" ranges, "!" first for "none of"). Everything else is literal and
// case counts.
namespace Wildcard {

// A pattern read once and matched against many texts (a search walks every
// row on each keystroke, so no regular expression per row).
class Pattern {
public:
    explicit Pattern(QStringView pattern);
    // False for an unclosed "[" or a reversed range ("[Z-A]"); such a pattern
    // matches nothing.
    bool isValid() const { return m_valid; }
    // Whether the whole text matches.
    bool matches(QStringView text) const;

private:
    enum class Kind { Literal, Any, Digit, List, Star };
    struct Token {
        Kind kind;
        char32_t c = 0;             // Literal
        bool none = false;          // List: "none of"
        qsizetype from = 0, to = 0; // List: its ranges in m_ranges
        QString after{};            // Star: the literal text that follows it, if any
    };
    bool accepts(const Token& t, char32_t c) const;

    QList<Token> m_tokens;
    QList<std::pair<char32_t, char32_t>> m_ranges;
    bool m_valid = true;
};

// Whether the whole text matches the pattern.
bool matches(QStringView text, QStringView pattern);

} // namespace Wildcard
