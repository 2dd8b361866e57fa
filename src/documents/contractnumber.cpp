#include "documents/contractnumber.h"

bool isContractNumber(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

QString completeNOPK(const QString& typed, const QString& branchNumber)
{
    const QString t = typed.trimmed();
    if (t.isEmpty() || t.size() >= 9)
        return t;
    // Formatted as a number: leading zeros go, then at least seven digits.
    QString digits = t;
    while (digits.size() > 1 && digits.front() == u'0')
        digits.remove(0, 1);
    return branchNumber + digits.rightJustified(7, u'0');
}
