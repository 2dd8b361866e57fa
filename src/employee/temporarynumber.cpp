/*
 * Issues temporary employee numbers per branch. nextTemporaryNumber reads the branch's greatest
 * NIPS in TBLKARYAWAN_NONIK, and followingNumber adds one to that number's last six characters.
 * issueTemporaryNumber repeats the read inside a write-locked transaction, moves past numbers any
 * row already holds, and inserts the new row with its issue and expiry dates.
 */
#include "employee/temporarynumber.h"

#include "data/apperror.h"
#include "data/dialect.h"
#include "data/sql.h"
#include "data/utility.h"
#include "shell/globals.h"

#include <QSqlQuery>

namespace {
const QString kTable = QStringLiteral("TBLKARYAWAN_NONIK");

// The numeric value of a text's leading digits (spaces before them skipped); none gives 0.
qint64 leadingValue(const QString& text)
{
    // Digits stop adding once the value passes eleven digits, so the qint64 cannot overflow; a
    // non-ASCII digit ends the run. Example: "  0042x" gives 42.
    qint64 v = 0;
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == u' ')
        ++i;
    for (; i < text.size() && text.at(i).isDigit() && text.at(i).unicode() < 128; ++i) {
        if (v > 99999999999LL)
            break;
        v = v * 10 + (text.at(i).unicode() - '0');
    }
    return v;
}
} // namespace

QString followingNumber(const QString& branch, const QString& nips)
{
    // Example: branch "01" and nips "01000041" give "000041", so 41 + 1 = 42 and the result
    // "01000042". Empty nips gives "01000001"; 999999 becomes 1000000 and is written with seven
    // digits.
    const qint64 next = nips.isEmpty() ? 1 : leadingValue(nips.right(6)) + 1;
    return branch + QStringLiteral("%1").arg(next, 6, 10, QChar(u'0'));
}

QString nextTemporaryNumber(const Connection& cn, const QString& branch)
{
    const Engine e = cn.engine();
    QSqlQuery q = runQuery(cn,
                           Dialect::selectTop1(e, QStringLiteral("NIPS"), Dialect::lockedRead(e, kTable),
                                               QStringLiteral("CABANG = ?"), QStringLiteral("NIPS DESC")),
                           {branch});
    // With no row for the branch the empty text makes the series start at 1.
    return followingNumber(branch, q.next() ? q.value(0).toString() : QString());
}

QString nextNIPS()
{
    return nextTemporaryNumber(cnUSER, gKODECAB);
}

TemporaryNumber issueTemporaryNumber(const Connection& cn, const QString& branch, const QString& name,
                                     const QDateTime& now, const std::function<void()>& afterRead)
{
    TemporaryNumber t;
    // One reading of the clock for both dates: a midnight between two
    // readings would move the expiry.
    t.issued = now.date();
    t.expires = addMONTH(now, 1).date();
    t.nips = inTransaction(
        cn,
        [&] {
            QString nips = nextTemporaryNumber(cn, branch);
            if (afterRead)
                afterRead();
            // A number held already (by another branch's row, say) is passed over.
            for (int tries = 0; isEXIST(cn, kTable, QStringLiteral("NIPS = ?"), {nips}); ++tries) {
                if (tries >= 1000)
                    throw AppError(QStringLiteral("No free temporary number after %1").arg(nips));
                nips = followingNumber(branch, nips);
            }
            // The values are positional: branch, number, name, then the issue and expiry dates as
            // yyyy-MM-dd text.
            execSQL(cn, QStringLiteral("INSERT INTO %1 VALUES (?, ?, ?, ?, ?)").arg(kTable),
                    {branch, nips, name, t.issued.toString(QStringLiteral("yyyy-MM-dd")),
                     t.expires.toString(QStringLiteral("yyyy-MM-dd"))});
            return nips;
        },
        TxLock::Write);
    return t;
}
