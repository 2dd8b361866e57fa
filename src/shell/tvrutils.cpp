/*
 * Shared helpers are reached through a single instance. They check that setup finished, build
 * dates from formatted text, put defaults in place of null values and turn text into an SQL Server
 * string expression. The setup check reads the "Setup" store through tvrPARM.
 */
#include "shell/tvrutils.h"

#include "data/apperror.h"
#include "shell/globals.h"
#include "shell/tvrparm.h"

#include <QCoreApplication>
#include <QDir>

tvrUTILS& tvrUTILS::instance()
{
    static tvrUTILS u;
    return u;
}

bool tvrUTILS::isSetUp() const
{
    // Any non-empty COMPLETE value counts as set up; its content is not examined.
    return !tvrPARM::instance().getRParm(SetupKey::COMPLETE, QString()).isEmpty();
}

void tvrUTILS::reconnect()
{
    cnAR.close();
}

QDateTime tvrUTILS::toDate(const QString& sDate, const QString& sFormat) const
{
    const QDateTime now = QDateTime::currentDateTime();
    const QString f = sFormat.toLower();
    auto part = [&](const QString& token, int width, int fallback) -> int {
        // A part's position in the format is also its position in sDate, so the two must line up
        // character for character.
        const qsizetype at = f.indexOf(token);
        if (at < 0) return fallback;
        const QString text = sDate.mid(at, width);
        bool ok = false;
        const int v = text.trimmed().toInt(&ok);
        if (!ok) throw AppError(QStringLiteral("Type mismatch"));
        return v;
    };
    // Example: "0930" with format "hhnn" gives hour 9 and minute 30, with the date and seconds
    // taken from now. The format is lowered first, so minutes must be "nn"; "mm" and "MM" both
    // mean month.
    const int year = part(QStringLiteral("yyyy"), 4, now.date().year());
    const int month = part(QStringLiteral("mm"), 2, now.date().month());
    const int day = part(QStringLiteral("dd"), 2, now.date().day());
    const int hour = part(QStringLiteral("hh"), 2, now.time().hour());
    const int minute = part(QStringLiteral("nn"), 2, now.time().minute());
    const int second = part(QStringLiteral("ss"), 2, now.time().second());
    const QDate d(year, month, day);
    const QTime t(hour, minute, second);
    // Both parts that are not numbers and numbers out of range, such as month 13, end as "Type
    // mismatch".
    if (!d.isValid() || !t.isValid()) throw AppError(QStringLiteral("Type mismatch"));
    return QDateTime(d, t);
}

QVariant tvrUTILS::getNonNull(const QVariant& pvVar, const QVariant& pvDefault) const
{
    return pvVar.isNull() ? pvDefault : pvVar;
}

QString tvrUTILS::getExePath() const
{
    return QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
}

QString tvrUTILS::quote2MSSQL(const QString& psArg) const
{
    if (psArg.size() > 32767) throw AppError(QStringLiteral("Overflow"));
    // Text without a quote is simply wrapped in quotes, with a space on either side.
    if (!psArg.contains(u'\'')) return QStringLiteral(" '") + psArg + QStringLiteral("' ");
    QString out = QStringLiteral(" ");
    bool outside = true;
    bool first = true;
    // Each quote becomes CHAR(39), joined by + to the quoted runs around it. Example: O'Brien
    // gives " 'O' +  CHAR(39)  + 'Brien' ", so no quote ever sits inside a literal.
    for (const QChar c : psArg) {
        if (c == u'\'') {
            if (!outside) out += u'\'';
            if (!first) out += QStringLiteral(" + ");
            out += QStringLiteral(" CHAR(39) ");
            outside = true;
        } else {
            if (outside) {
                if (!first) out += QStringLiteral(" + ");
                out += u'\'';
            }
            out += c;
            outside = false;
        }
        first = false;
    }
    if (!outside) out += QStringLiteral("' ");
    return out;
}
