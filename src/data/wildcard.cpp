/*
 * Compiles a wildcard pattern once into tokens: literal, any character, digit, character list and
 * star. List tokens point into a shared table of ranges, and consecutive stars collapse into one.
 * Each star also records the literal text that follows it, so matching can jump straight to where
 * that text occurs. matches() walks the text one code point at a time and keeps a single backtrack
 * point at the most recent star. A pattern that failed to compile matches nothing.
 */
#include "data/wildcard.h"

namespace Wildcard {

namespace {
// The character at i, a surrogate pair taken whole; i moves past it.
inline char32_t next(QStringView s, qsizetype& i)
{
    // A lone surrogate, or a high surrogate at the end, is returned as its own unit.
    const QChar c = s[i++];
    if (c.isHighSurrogate() && i < s.size() && s[i].isLowSurrogate())
        return QChar::surrogateToUcs4(c, s.at(i++));
    return c.unicode();
}

// Where run next occurs in text from `from` on, or -1. Looks for its first
// character first: far faster than a general search on short texts.
qsizetype find(QStringView text, QStringView run, qsizetype from)
{
    for (;; ++from) {
        from = text.indexOf(run.front(), from);
        if (from < 0 || text.size() - from < run.size())
            return -1;
        if (text.sliced(from, run.size()) == run)
            return from;
    }
}

QList<char32_t> characters(QStringView s)
{
    QList<char32_t> out;
    for (qsizetype i = 0; i < s.size();)
        out << next(s, i);
    return out;
}
} // namespace

Pattern::Pattern(QStringView pattern)
{
    const QList<char32_t> p = characters(pattern);
    for (qsizetype i = 0; i < p.size(); ++i) {
        const char32_t c = p.at(i);
        if (c == U'?') {
            m_tokens.append({Kind::Any});
        } else if (c == U'*') {
            // "a**b" yields the same tokens as "a*b".
            if (m_tokens.isEmpty() || m_tokens.last().kind != Kind::Star)
                m_tokens.append({Kind::Star});
        } else if (c == U'#') {
            m_tokens.append({Kind::Digit});
        } else if (c == U'[') {
            const qsizetype close = p.indexOf(U']', i + 1);
            if (close < 0) {
                m_valid = false;
                return;
            }
            qsizetype k = i + 1;
            i = close;
            // i already points at the "]", so the loop's ++i resumes after the list.
            if (k == close)
                continue; // "[]" stands for nothing
            Token t{Kind::List};
            // "[!]" has one character, so its "!" is listed literally rather than negating an
            // empty list.
            if (p.at(k) == U'!' && close - k > 1) {
                t.none = true;
                ++k;
            }
            t.from = m_ranges.size();
            for (; k < close; ++k) {
                // "A-Z" is a range; a "-" first or last is itself.
                if (k + 2 < close && p.at(k + 1) == U'-') {
                    if (p.at(k) > p.at(k + 2)) {
                        m_valid = false;
                        return;
                    }
                    m_ranges.append({p.at(k), p.at(k + 2)});
                    k += 2;
                } else {
                    m_ranges.append({p.at(k), p.at(k)});
                }
            }
            t.to = m_ranges.size();
            m_tokens.append(t);
        } else {
            m_tokens.append({Kind::Literal, c});
        }
    }
    // Collects the run of literal tokens after each star, stopping at the first non-literal or a
    // character outside the 16-bit range. For example, "*ab?c" gives "ab". Each collected token is
    // one UTF-16 unit, so the run's size also counts tokens.
    for (qsizetype i = 0; i < m_tokens.size(); ++i) {
        if (m_tokens.at(i).kind != Kind::Star)
            continue;
        QString after;
        for (qsizetype k = i + 1; k < m_tokens.size(); ++k) {
            const Token& t = m_tokens.at(k);
            if (t.kind != Kind::Literal || t.c > 0xFFFF)
                break;
            after += QChar(char16_t(t.c));
        }
        m_tokens[i].after = after;
    }
}

inline bool Pattern::accepts(const Token& t, char32_t c) const
{
    switch (t.kind) {
    case Kind::Literal:
        return c == t.c;
    case Kind::Any:
        return true;
    case Kind::Digit:
        return c >= U'0' && c <= U'9';
    case Kind::List: {
        bool listed = false;
        for (qsizetype r = t.from; r < t.to && !listed; ++r)
            listed = c >= m_ranges.at(r).first && c <= m_ranges.at(r).second;
        // Comparing with t.none inverts the answer for a "[!...]" list.
        return listed != t.none;
    }
    case Kind::Star:
        break;
    }
    return false;
}

bool Pattern::matches(QStringView text) const
{
    if (!m_valid)
        return false;
    // Greedy walk; on a mismatch the last "*" takes one more character.
    const qsizetype count = m_tokens.size();
    const Token* tokens = m_tokens.constData();
    qsizetype ti = 0, pi = 0, star = -1, starText = 0;
    // The literal text after a "*" can only match where it occurs: jump to
    // its next occurrence (a search box's "*NAME" walks every row on each key).
    const auto seek = [&] {
        const QString& after = tokens[star].after;
        if (after.isEmpty())
            return true;
        const qsizetype at = find(text, after, starText);
        if (at < 0)
            return false;
        starText = at;
        ti = at + after.size();
        pi = star + 1 + after.size();
        return true;
    };
    while (ti < text.size()) {
        // Entering a star records where it began in the text. seek then moves both positions past
        // the next occurrence of the star's literal run, or ends the match if there is none.
        if (pi < count && tokens[pi].kind == Kind::Star) {
            star = pi++;
            starText = ti;
            if (!seek())
                return false;
            continue;
        }
        qsizetype after = ti;
        const char32_t c = next(text, after);
        if (pi < count && accepts(tokens[pi], c)) {
            ++pi;
            ti = after;
            continue;
        }
        // Backtracking gives the last star one more code point, then jumps ahead to the next
        // occurrence of its run. Example: "*a" against "aba" first matches "a" at 0, fails on "b",
        // retries from 1, finds "a" at 2, and succeeds.
        if (star < 0)
            return false;
        pi = star + 1;
        next(text, starText);
        ti = starText;
        if (!seek())
            return false;
    }
    // Stars left over at the end match an empty rest of the text.
    while (pi < count && tokens[pi].kind == Kind::Star)
        ++pi;
    return pi == count;
}

// Compiles the pattern on every call; Pattern should be kept and reused when many texts are
// matched.
bool matches(QStringView text, QStringView pattern)
{
    return Pattern(pattern).matches(text);
}

} // namespace Wildcard
