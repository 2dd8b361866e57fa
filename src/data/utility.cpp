/*
 * Small lookups that run one statement through runQuery and read at most the first row, plus
 * conversions that turn column values into dates and 16-bit integers. Failures surface as
 * AppError, using fixed texts such as "Type mismatch", "Overflow" and "Invalid use of Null". A
 * missing row is not an error for most lookups. They answer with a placeholder chosen by the
 * column's type code, an empty string, or false.
 */
#include "data/utility.h"

#include "data/apperror.h"
#include "data/dialect.h"
#include "data/fieldtypes.h"
#include "data/ping.h"
#include "data/sql.h"
#include "shell/globals.h"

#include <QSqlRecord>
#include <cmath>

namespace {
const QString kTypeMismatch = QStringLiteral("Type mismatch");
} // namespace

// Groups type codes into four answers: an empty string, a qint16 zero, the "__/__/____" date mask,
// or an invalid QVariant for any code not listed.
QVariant emptyVALUE(int adoType)
{
    switch (adoType) {
    case 0:
        return QString();
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 11:
    case 12:
    case 14:
    case 16:
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
    case 128:
    case 131:
    case 204:
    case 205:
        return QVariant::fromValue<qint16>(0);
    case 7:
    case 133:
    case 135:
        return QStringLiteral("__/__/____");
    case 8:
    case 9:
    case 10:
    case 13:
    case 72:
    case 129:
    case 130:
    case 132:
    case 134:
    case 136:
    case 200:
    case 201:
    case 202:
    case 203:
        return QString();
    default:
        return QVariant();
    }
}

// The column is looked up in the result's record before any row is read, so an unknown column
// throws even when no row matches. No row, or a NULL in the first row, gives the placeholder for
// that column's type.
QVariant getVALUE(const Connection& cn, const QString& table, const QString& condition, const QVariantList& values,
                  const QString& column)
{
    QSqlQuery q = runQuery(cn, QStringLiteral("SELECT * FROM %1 WHERE %2").arg(table, condition), values);
    const QSqlRecord rec = q.record();
    const int i = rec.indexOf(column);
    if (i < 0)
        throw AppError(
            QStringLiteral("Item cannot be found in the collection corresponding to the requested name or ordinal."));
    const QVariant empty = emptyVALUE(adoTypeOf(cn, table, rec.field(i)));
    if (!q.next())
        return empty;
    const QVariant v = q.value(i);
    return v.isNull() ? empty : v;
}

// With no row the answer is a fixed moment. A returned value still goes through toDateTimeValue,
// so a NULL or an unreadable text throws.
QDateTime getSERVERDATE()
{
    QSqlQuery q = runQuery(cnAR, Dialect::serverClockSelect(cnAR.engine()));
    if (!q.next())
        return QDateTime(QDate(1899, 12, 30), QTime(0, 0));
    return toDateTimeValue(q.value(0));
}

// The column name is "type" followed by number, e.g. "2" gives "type2". Unlike getVALUE, a missing
// row returns an empty string before the column is checked, so an unknown column throws only when
// a row exists.
QVariant getPARAMETER(const Connection& cn, const QString& name, const QString& number, const QString& table)
{
    QSqlQuery q = runQuery(cn, QStringLiteral("SELECT * FROM %1 WHERE keterangan = ?").arg(table), {name.trimmed()});
    const QString column = QStringLiteral("type") + number;
    if (!q.next())
        return QString();
    const int i = q.record().indexOf(column);
    if (i < 0)
        throw AppError(
            QStringLiteral("Item cannot be found in the collection corresponding to the requested name or ordinal."));
    return q.value(i);
}

bool hasROWS(const Connection& cn, const QString& table)
{
    QSqlQuery q = runQuery(cn, QStringLiteral("SELECT * FROM ") + table);
    return q.next();
}

bool isEXIST(const Connection& cn, const QString& table, const QString& condition, const QVariantList& values)
{
    QSqlQuery q = runQuery(cn, QStringLiteral("SELECT * FROM %1 WHERE %2").arg(table, condition), values);
    return q.next();
}

// rs is null afterwards in every case; a null rs is only reset.
void closeRS(RecordsetPtr& rs)
{
    if (rs)
        rs->close();
    rs.reset();
}

// QDate::addMonths clamps to the last day of the month, so the 31st plus one month lands on the
// 28th or 29th. The time of day is kept as it was.
QDateTime addMONTH(const QDateTime& date, int months)
{
    return QDateTime(date.date().addMonths(months), date.time());
}

QString getQUOTE(const QString& text)
{
    QString out;
    for (const QChar c : text)
        if (c == u'\'' || c == u'`')
            out += c;
    return out;
}

// Example: "  a\t " gives "a\t". The tab stops the scan from the end after one space is dropped.
QString trimSpaces(const QString& text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && text.at(from) == u' ')
        ++from;
    while (to > from && text.at(to - 1) == u' ')
        --to;
    return text.mid(from, to - from);
}

bool pingHOST(const QString& host)
{
    return Ping::probe(host);
}

// The text forms are tried in order and the first one that parses wins. An empty string fails
// every form and so throws "Type mismatch".
QDateTime toDateTimeValue(const QVariant& v)
{
    if (v.isNull())
        throw AppError(QStringLiteral("Invalid use of Null"));
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.metaType().id() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    const QString s = v.toString().trimmed();
    for (const QString& f : {QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"), QStringLiteral("yyyy-MM-dd HH:mm:ss"),
                             QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"), QStringLiteral("yyyy-MM-ddTHH:mm:ss"),
                             QStringLiteral("yyyy-MM-dd HH:mm"), QStringLiteral("yyyy-MM-dd")}) {
        const QDateTime d = QDateTime::fromString(s, f);
        if (d.isValid())
            return d;
    }
    throw AppError(kTypeMismatch);
}

QDate toDateValue(const QVariant& v)
{
    return toDateTimeValue(v).date();
}

qint16 toInt16(const QVariant& v)
{
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    if (v.isNull() || !ok)
        throw AppError(QStringLiteral("Type mismatch"));
    const double r = std::nearbyint(d);
    if (r > 32767 || r < -32768)
        throw AppError(QStringLiteral("Overflow"));
    return qint16(r);
}
