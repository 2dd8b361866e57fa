#include "data/mdltable.h"

#include "data/dialect.h"
#include "data/mdlbrowse.h"
#include "data/utility.h"
#include "shell/globals.h"

namespace {
const QString kCabang = QStringLiteral("TBLCABANG");
const QString kKdcab = QStringLiteral("kdcab");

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

QString validCABANG(const QString& code, bool digitInitial)
{
    const QString kind = digitTest(!digitInitial);
    if (isEXIST(cnAR, kCabang, QStringLiteral("kdcab = ? AND ") + kind, {code})) return code;
    const QString condition = kind + QStringLiteral(" AND ") + prefixCondition(kKdcab);
    const QVariantList values{prefixValue(code)};
    if (!digitInitial && !isEXIST(cnAR, kCabang, condition, values)) return showBROWSEALL(25);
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
    if (isEXIST(cnAR, table, QStringLiteral("kdcab = ? AND kdpossales = ?"), {branch, code})) return code;
    return showBROWSE(8, QStringLiteral("kdcab = ? AND ") + prefixCondition(QStringLiteral("kdpossales")),
                      {branch, prefixValue(code)});
}

QString validKOLEKTOR(const QString& code)
{
    const QString column = QStringLiteral("kdkolektor");
    if (isEXIST(cnAR, QStringLiteral("TBLKOLEKTOR"), column + QStringLiteral(" = ?"), {code.trimmed()})) return code;
    return showBROWSE(12, prefixCondition(column), {prefixValue(code)});
}

QString validSURVEYOR(const QString& code)
{
    const QString column = QStringLiteral("kdsurveyor");
    if (isEXIST(cnAR, QStringLiteral("TBLSURVEYOR"), column + QStringLiteral(" = ?"), {code})) return code;
    return showBROWSE(10, prefixCondition(column), {prefixValue(code)});
}
