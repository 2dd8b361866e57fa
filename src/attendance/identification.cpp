/*
 * Turns employees' stored template texts into fingerprint entries and builds them into the gallery
 * the reader matches against, recording for each print the row it came from. The other functions
 * answer what is needed once a touch is identified: the greeting and its line, whether a temporary
 * number has expired, the stored face photo and the employee's user level.
 */
#include "attendance/identification.h"

#include "data/logcategories.h"
#include "data/sql.h"
#include "data/utility.h"
#include "devices/fingerreader.h"
#include "shell/globals.h"

#include <QDebug>
#include <QSqlQuery>

// Decoded only when its row is new or changed, so each damaged value is
// reported once, not at every refresh. The text is read once, straight into
// the bytes the entry is decoded from.
FingerGallery::EntryPtr decodeStoredFinger(const QVariant& stored, const QString& nip, int finger, int* skipped)
{
    QByteArray bytes;
    bool ok = false;
    // Template text held as bytes is viewed in place and trimmed, with no conversion to QString;
    // anything else goes through toString. A value that is empty after trimming means not
    // enrolled, so it returns null and is not counted in *skipped.
    if (stored.typeId() == QMetaType::QByteArray) {
        const QByteArrayView text = QByteArrayView(*static_cast<const QByteArray*>(stored.constData())).trimmed();
        if (text.isEmpty())
            return {};
        ok = decodeTemplateText(text, bytes);
    } else {
        const QString s = stored.toString();
        const QStringView text = QStringView(s).trimmed();
        if (text.isEmpty())
            return {};
        ok = decodeTemplateText(text, bytes);
    }
    // One damaged template must not hide the employees after it.
    if (!ok) {
        qCWarning(lcStation).noquote() << "stored template of" << nip << "finger" << finger
                                       << "is not template text, skipped";
        if (skipped)
            ++*skipped;
        return {};
    }
    // Text that decodes can still be unusable as a template. Such an entry is reported with its
    // own problem and counted, the same as text that does not decode.
    FingerGallery::EntryPtr e = FingerGallery::Entry::decode(bytes);
    if (e->kind() == FingerGallery::Entry::Unusable) {
        qCWarning(lcStation).noquote() << "stored template of" << nip << "finger" << finger
                                       << "skipped:" << e->problem();
        if (skipped)
            ++*skipped;
        return {};
    }
    return e;
}

Gallery Gallery::of(QList<GalleryRow> rows)
{
    Gallery g;
    g.rows = std::move(rows);
    std::vector<FingerGallery::EntryPtr> entries;
    // Prints are collected row by row, finger1 before finger2, and owner gets each print's row
    // index. For example, rows A (both fingers), B (none) and C (finger2 only) give prints A1, A2,
    // C2 and owner 0, 0, 2.
    for (int r = 0; r < g.rows.size(); ++r) {
        const GalleryRow& row = g.rows.at(r);
        g.skipped += row.skipped;
        for (const FingerGallery::EntryPtr& e : {row.finger1, row.finger2}) {
            if (!e)
                continue;
            entries.push_back(e);
            g.owner << r;
        }
    }
    g.prints = std::make_shared<const FingerGallery>(std::move(entries));
    return g;
}

QString greetingFor(const QTime& local)
{
    // Compared as text, which orders correctly because HH:mm:ss is fixed-width: 11:00:00 itself is
    // PAGI, 11:00:01 is SIANG and 18:00:01 is MALAM. An invalid time gives an empty string, which
    // counts as PAGI.
    const QString t = local.toString(QStringLiteral("HH:mm:ss"));
    if (t <= QStringLiteral("11:00:00"))
        return QStringLiteral("SELAMAT PAGI");
    if (t <= QStringLiteral("14:00:00"))
        return QStringLiteral("SELAMAT SIANG");
    if (t <= QStringLiteral("18:00:00"))
        return QStringLiteral("SELAMAT SORE");
    return QStringLiteral("SELAMAT MALAM");
}

QString userLine(const QString& greeting, const EmployeeRow& e)
{
    return greeting + QStringLiteral(",  ") + e.nama.trimmed() + QStringLiteral(" (ID : ") + e.nip + u')';
}

bool isExpiredTemporary(const QString& nip, const QDate& serverDate)
{
    QSqlQuery q = runQuery(cnUSER, QStringLiteral("SELECT tglexp FROM TBLKARYAWAN_NONIK WHERE NIPS = ?"), {nip});
    // No row for the number, or no tglexp, counts as not expired. A tglexp equal to the server
    // date is still valid that day.
    if (!q.next() || q.value(0).isNull())
        return false;
    return toDateValue(q.value(0)) < serverDate;
}

QByteArray storedFace(const QString& nip)
{
    return storedFace(cnUSER, nip);
}

QByteArray storedFace(const Connection& user, const QString& nip)
{
    QSqlQuery q = runQuery(user, QStringLiteral("SELECT wajah FROM DATAIMGKARYAWAN WHERE NIP = ?"), {nip});
    return q.next() ? q.value(0).toByteArray() : QByteArray();
}

int registrationLevel(const EmployeeRow& e)
{
    return registrationLevel(e, AttendanceTarget::program());
}

int registrationLevel(const EmployeeRow& e, const AttendanceTarget& target)
{
    // No user id gives 9 without a query, and a user id missing from TBLUSER also gives 9.
    if (e.userid.trimmed().isEmpty())
        return 9;
    auto levelIn = [&](const Connection& c) {
        QSqlQuery q = runQuery(c, QStringLiteral("SELECT level FROM TBLUSER WHERE namauser = ?"), {e.userid});
        return q.next() ? q.value(0).toInt() : 9;
    };
    if (e.cabang == target.branch)
        return levelIn(*target.ar);
    // The other branch's database is opened on target.other for this one lookup. It is closed
    // again whether the query succeeds or throws, and the exception passes on.
    openDBL(*target.other, e.cabang, target);
    try {
        const int level = levelIn(*target.other);
        target.other->close();
        return level;
    } catch (...) {
        target.other->close();
        throw;
    }
}
