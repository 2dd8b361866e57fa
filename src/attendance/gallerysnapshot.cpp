#include "attendance/gallerysnapshot.h"

#include "data/sql.h"

#include <QSqlQuery>

namespace {
const QString kMomentFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz");

void createTables(const Connection& cn)
{
    execSQL(cn, QStringLiteral("CREATE TABLE IF NOT EXISTS SNAPSHOT (ORD INTEGER PRIMARY KEY, SRC INTEGER NOT NULL, "
                               "NIP TEXT, NAMAKARYAWAN TEXT, USERID TEXT, USERID2 TEXT, DEPT TEXT, AOTAGIH1 TEXT, "
                               "AOTAGIH2 TEXT, AOTAGIH3 TEXT, CABANG TEXT, SUMROW INTEGER, SUMF1 INTEGER, "
                               "LENF1 INTEGER, SUMF2 INTEGER, LENF2 INTEGER, FINGER1 BLOB, FINGER2 BLOB)"));
    execSQL(cn, QStringLiteral("CREATE TABLE IF NOT EXISTS SNAPSHOTEXPIRY (NIP TEXT PRIMARY KEY, TGLEXP TEXT)"));
    execSQL(cn, QStringLiteral("CREATE TABLE IF NOT EXISTS SNAPSHOTINFO (ID INTEGER PRIMARY KEY, SERVERCLOCK TEXT, "
                               "OFFSETMS INTEGER, SKIPPED INTEGER)"));
}
} // namespace

void saveGallerySnapshot(const Connection& cn, const Gallery& g, const QDateTime& serverClock)
{
    createTables(cn);
    inTransaction(cn, [&] {
        execSQL(cn, QStringLiteral("DELETE FROM SNAPSHOT"));
        execSQL(cn, QStringLiteral("DELETE FROM SNAPSHOTEXPIRY"));
        execSQL(cn, QStringLiteral("DELETE FROM SNAPSHOTINFO"));
        const QString insert = QStringLiteral(
            "INSERT INTO SNAPSHOT (ORD, SRC, NIP, NAMAKARYAWAN, USERID, USERID2, DEPT, AOTAGIH1, AOTAGIH2, AOTAGIH3, "
            "CABANG, SUMROW, SUMF1, LENF1, SUMF2, LENF2, FINGER1, FINGER2) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        for (int i = 0; i < g.rows.size(); ++i) {
            const GalleryRow& r = g.rows.at(i);
            const EmployeeRow& e = r.employee;
            const RowSignature& s = r.signature;
            execSQL(cn, insert,
                    {i, e.karyawan2 ? 1 : 2, e.nip, e.nama, e.userid, e.userid2, e.dept, e.aotagih1, e.aotagih2,
                     e.aotagih3, e.cabang, s.columns, s.finger1, s.finger1Length, s.finger2, s.finger2Length, r.stored1,
                     r.stored2});
        }
        for (auto it = g.expiry.cbegin(); it != g.expiry.cend(); ++it)
            execSQL(cn, QStringLiteral("INSERT INTO SNAPSHOTEXPIRY (NIP, TGLEXP) VALUES (?, ?)"),
                    {it.key(), it.value().toString(Qt::ISODate)});
        execSQL(cn, QStringLiteral("INSERT INTO SNAPSHOTINFO (ID, SERVERCLOCK, OFFSETMS, SKIPPED) VALUES (1, ?, ?, ?)"),
                {serverClock.toString(kMomentFormat), QDateTime::currentDateTime().msecsTo(serverClock), g.skipped});
    });
}

GallerySnapshot loadGallerySnapshot(const Connection& cn)
{
    createTables(cn);
    GallerySnapshot out;
    QSqlQuery info = runQuery(cn, QStringLiteral("SELECT SERVERCLOCK, OFFSETMS FROM SNAPSHOTINFO WHERE ID = 1"));
    if (!info.next())
        return out;
    out.serverClock = QDateTime::fromString(info.value(0).toString(), kMomentFormat);
    out.clockOffsetMs = info.value(1).toLongLong();
    info.finish();
    QList<GalleryRow> rows;
    QSqlQuery q = runQuery(cn, QStringLiteral("SELECT SRC, NIP, NAMAKARYAWAN, USERID, USERID2, DEPT, AOTAGIH1, "
                                              "AOTAGIH2, AOTAGIH3, CABANG, SUMROW, SUMF1, LENF1, SUMF2, LENF2, "
                                              "FINGER1, FINGER2 FROM SNAPSHOT ORDER BY ORD"));
    while (q.next()) {
        GalleryRow r;
        EmployeeRow& e = r.employee;
        e.karyawan2 = q.value(0).toInt() == 1;
        e.nip = q.value(1).toString();
        e.nama = q.value(2).toString();
        e.userid = q.value(3).toString();
        e.userid2 = q.value(4).toString();
        e.dept = q.value(5).toString();
        e.aotagih1 = q.value(6).toString();
        e.aotagih2 = q.value(7).toString();
        e.aotagih3 = q.value(8).toString();
        e.cabang = q.value(9).toString();
        r.signature = {q.value(10).toLongLong(), q.value(11).toLongLong(), q.value(12).toLongLong(),
                       q.value(13).toLongLong(), q.value(14).toLongLong()};
        r.stored1 = q.value(15).toByteArray();
        r.stored2 = q.value(16).toByteArray();
        if (!r.stored1.isEmpty())
            r.finger1 = FingerGallery::Entry::decode(r.stored1);
        if (!r.stored2.isEmpty())
            r.finger2 = FingerGallery::Entry::decode(r.stored2);
        rows << std::move(r);
    }
    q.finish();
    Gallery g = Gallery::of(std::move(rows));
    QSqlQuery x = runQuery(cn, QStringLiteral("SELECT NIP, TGLEXP FROM SNAPSHOTEXPIRY"));
    while (x.next())
        g.expiry.insert(x.value(0).toString(), QDate::fromString(x.value(1).toString(), Qt::ISODate));
    out.gallery = std::make_shared<const Gallery>(std::move(g));
    return out;
}
