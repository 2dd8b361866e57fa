#include "data/wildcard.h"

namespace Wildcard {

namespace {
// The character at i, a surrogate pair taken whole; i moves past it.
char32_t next(QStringView s, qsizetype& i)
{
    const QChar c = s.at(i++);
    if (c.isHighSurrogate() && i < s.size() && s.at(i).isLowSurrogate())
        return QChar::surrogateToUcs4(c, s.at(i++));
    return c.unicode();
}

QList<char32_t> characters(QStringView s)
{
    QList<char32_t> out;
    for (qsizetype i = 0; i < s.size();) out << next(s, i);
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
            if (m_tokens.isEmpty() || m_tokens.last().kind != Kind::Star) m_tokens.append({Kind::Star});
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
            if (k == close) continue;  // "[]" stands for nothing
            Token t{Kind::List};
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
}

bool Pattern::accepts(const Token& t, char32_t c) const
{
    switch (t.kind) {
    case Kind::Literal: return c == t.c;
    case Kind::Any: return true;
    case Kind::Digit: return c >= U'0' && c <= U'9';
    case Kind::List: {
        bool listed = false;
        for (qsizetype r = t.from; r < t.to && !listed; ++r)
            listed = c >= m_ranges.at(r).first && c <= m_ranges.at(r).second;
        return listed != t.none;
    }
    case Kind::Star: break;
    }
    return false;
}

bool Pattern::matches(QStringView text) const
{
    if (!m_valid) return false;
    // Greedy walk; on a mismatch the last "*" takes one more character.
    const qsizetype count = m_tokens.size();
    qsizetype ti = 0, pi = 0, star = -1, starText = 0;
    while (ti < text.size()) {
        if (pi < count && m_tokens.at(pi).kind == Kind::Star) {
            star = pi++;
            starText = ti;
            continue;
        }
        qsizetype after = ti;
        const char32_t c = next(text, after);
        if (pi < count && accepts(m_tokens.at(pi), c)) {
            ++pi;
            ti = after;
            continue;
        }
        if (star < 0) return false;
        pi = star + 1;
        next(text, starText);
        ti = starText;
    }
    while (pi < count && m_tokens.at(pi).kind == Kind::Star) ++pi;
    return pi == count;
}

bool matches(QStringView text, QStringView pattern)
{
    return Pattern(pattern).matches(text);
}

} // namespace Wildcard
