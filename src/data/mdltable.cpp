/*
 * Checks typed codes against the code tables on cnAR. Each check refuses a code wider than its
 * column, then looks for an exact match with isEXIST. Only when that fails does it open the browse
 * window over the codes that start with the typed one: prefixCondition gives the condition with
 * its placeholder and prefixValue gives the bound value. Both branch checks go through
 * validCABANG, which also splits branch codes by whether their first character is a digit.
 */
#include "data/mdltable.h"

#include "data/dialect.h"
#include "data/mdlbrowse.h"
#include "data/utility.h"
#include "shell/globals.h"
#include "shell/msgbox.h"

namespace {
const QString kCabang = QStringLiteral("TBLCABANG");
const QString kKdcab = QStringLiteral("kdcab");
// The widths of the code columns (varchar on the server).
constexpr int kKdcabWidth = 4;
constexpr int kKdpossalesWidth = 3;
constexpr int kKdkolektorWidth = 5;
constexpr int kKdsurveyorWidth = 5;

// A code longer than its column is in no table, and the longest would reach
// the engine as a pattern it refuses in its own words: refused here first.
bool tooLong(const QString& code, int width)
{
    // The trimmed length is what counts: with width 4, "12  " passes as 2 characters and " 12345"
    // is refused as 5.
    if (code.trimmed().size() <= width)
        return false;
    MsgBox::show(nullptr, QStringLiteral("Kode terlalu panjang: paling banyak %1 karakter.").arg(width),
                 QStringLiteral("Informasi"), MsgBox::Information, MsgBox::OkOnly, MsgBox::None);
    return true;
}

QString digitTest(bool negate)
{
    return Dialect::firstCharIsDigit(cnAR.engine(), kKdcab, negate);
}

// "<column> starts with the trimmed code", the code matched literally.
QString prefixCondition(const QString& column)
{
    return Dialect::likeBound(column);
}

QString prefixValue(const QString& code)
{
    return Dialect::likePrefix(code.trimmed());
}

// The exact match also carries the digit test, so a code of the other kind falls through to the
// browse.
QString validCABANG(const QString& code, bool digitInitial)
{
    if (tooLong(code, kKdcabWidth))
        return {};
    const QString kind = digitTest(!digitInitial);
    if (isEXIST(cnAR, kCabang, QStringLiteral("kdcab = ? AND ") + kind, {code}))
        return code;
    const QString condition = kind + QStringLiteral(" AND ") + prefixCondition(kKdcab);
    const QVariantList values{prefixValue(code)};
    // Only for non-digit codes, and only when none starts with the typed text, the browse falls
    // back to entry 25 and lists every code of that kind instead of nothing.
    if (!digitInitial && !isEXIST(cnAR, kCabang, condition, values))
        return showBROWSEALL(25);
    return showBROWSE(9, condition, values);
}
} // namespace

QString validCABANGNUM(const QString& code)
{
    return validCABANG(code, true);
}

QString validCABANGALPHA(const QString& code)
{
    return validCABANG(code, false);
}

QString validPOSSALES(const QString& branch, const QString& code)
{
    const QString table = QStringLiteral("TBLPOSSALES");
    if (tooLong(code, kKdpossalesWidth))
        return {};
    if (isEXIST(cnAR, table, QStringLiteral("kdcab = ? AND kdpossales = ?"), {branch, code}))
        return code;
    // The branch is bound first, then the prefix, in the order of the two placeholders.
    return showBROWSE(8, QStringLiteral("kdcab = ? AND ") + prefixCondition(QStringLiteral("kdpossales")),
                      {branch, prefixValue(code)});
}

QString validKOLEKTOR(const QString& code)
{
    const QString column = QStringLiteral("kdkolektor");
    if (tooLong(code, kKdkolektorWidth))
        return {};
    if (isEXIST(cnAR, QStringLiteral("TBLKOLEKTOR"), column + QStringLiteral(" = ?"), {code.trimmed()}))
        return code;
    return showBROWSE(12, prefixCondition(column), {prefixValue(code)});
}

QString validSURVEYOR(const QString& code)
{
    const QString column = QStringLiteral("kdsurveyor");
    if (tooLong(code, kKdsurveyorWidth))
        return {};
    if (isEXIST(cnAR, QStringLiteral("TBLSURVEYOR"), column + QStringLiteral(" = ?"), {code}))
        return code;
    return showBROWSE(10, prefixCondition(column), {prefixValue(code)});
}
