/*
 * Keeps a gallery in the station's SQLite file and reads it back. GallerySnapshotWriter::save, on
 * its first call or after a failed one, creates the tables and loads each kept row's key and
 * signature into m_held. It then compares the new gallery against m_held. In one transaction it
 * writes only rows that are new or whose signature differs, deletes rows no longer present,
 * rewrites the expiry table when it differs, and stores the server clock as row 1 of SNAPSHOTINFO.
 * loadGallerySnapshot rebuilds a gallery from those tables in SRC, NIP order, and gives no gallery
 * when no info row exists.
 */
#include "attendance/gallerysnapshot.h"

#include "data/logcategories.h"
#include "data/sql.h"

#include <QDebug>
#include <QSqlQuery>

#include <algorithm>

namespace {
// The same format writes SERVERCLOCK and parses it back in loadGallerySnapshot, so the
// milliseconds survive the round trip.
const QString kMomentFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz");
// The order is fixed. keptRowHead reads positions 0 to 14, loadGallerySnapshot reads SKIPPED at 15
// and the prints at 16 and 17, and writeRow's value list must follow the same order.
const QString kRowColumns = QStringLiteral("SRC, NIP, NAMAKARYAWAN, USERID, USERID2, DEPT, AOTAGIH1, AOTAGIH2, "
                                           "AOTAGIH3, CABANG, SUMROW, SUMF1, LENF1, SUMF2, LENF2, SKIPPED, PRINT1, "
                                           "PRINT2");

// The cross-branch list gets "1:" and the branch list "2:", so a NIP present in both lists gives
// two keys. For example, "1:123" and "2:123".
QString keyOf(bool karyawan2, const QString& nip)
{
    return (karyawan2 ? QStringLiteral("1:") : QStringLiteral("2:")) + nip;
}

// Counts strings by characters, byte arrays by bytes and any other non-null value as 8. For
// example, {1, "A12"} counts 8 + 3 = 11.
qint64 sizeOf(const QVariantList& values)
{
    qint64 n = 0;
    for (const QVariant& v : values) {
        if (v.typeId() == QMetaType::QString)
            n += v.toString().size();
        else if (v.typeId() == QMetaType::QByteArray)
            n += v.toByteArray().size();
        else if (!v.isNull())
            n += 8;
    }
    return n;
}

// A missing print is stored as an empty byte-array value. entryOf reads that back as no entry.
QVariant keptOf(const FingerGallery::EntryPtr& e)
{
    return e ? QVariant(e->toKept()) : QVariant(QMetaType(QMetaType::QByteArray));
}

// Empty bytes mean no print. A print that decodes as Unusable is dropped with a warning, so one
// damaged print costs that finger rather than the whole load.
FingerGallery::EntryPtr entryOf(const QVariant& v)
{
    const QByteArray kept = v.toByteArray();
    if (kept.isEmpty())
        return {};
    FingerGallery::EntryPtr e = FingerGallery::Entry::fromKept(kept);
    if (e->kind() != FingerGallery::Entry::Unusable)
        return e;
    qCWarning(lcStation).noquote() << "a print kept on the station is damaged, skipped";
    return {};
}

bool hasTable(const Connection& cn, const QString& name)
{
    // Looks the table up in SQLite's catalog, which never throws for a missing table.
    QSqlQuery q = runQuery(cn, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"), {name});
    return q.next();
}

SnapshotWrite writeRow(const Connection& cn, const GalleryRow& r)
{
    const EmployeeRow& e = r.employee;
    const RowSignature& s = r.signature;
    const QVariantList values{
        e.karyawan2 ? 1 : 2, e.nip,      e.nama,          e.userid,  e.userid2,         e.dept,
        e.aotagih1,          e.aotagih2, e.aotagih3,      e.cabang,  s.columns,         s.finger1,
        s.finger1Length,     s.finger2,  s.finger2Length, r.skipped, keptOf(r.finger1), keptOf(r.finger2)};
    // SNAPSHOTROW's primary key is (SRC, NIP), so INSERT OR REPLACE rewrites a changed row in
    // place instead of adding a second one.
    execSQL(cn,
            QStringLiteral("INSERT OR REPLACE INTO SNAPSHOTROW (%1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                           "?, ?, ?, ?)")
                .arg(kRowColumns),
            values);
    SnapshotWrite w;
    w.written = 1;
    w.bytes = sizeOf(values);
    return w;
}

// The employee and the signature, the first fifteen columns of both kept forms.
GalleryRow keptRowHead(const QSqlQuery& q)
{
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
    // Fills the signature in the column order columns, finger1, finger1 length, finger2, finger2
    // length.
    r.signature = {q.value(10).toLongLong(), q.value(11).toLongLong(), q.value(12).toLongLong(),
                   q.value(13).toLongLong(), q.value(14).toLongLong()};
    return r;
}

// The previous version kept the rows in their order with the stored
// templates; they are decoded once more here and kept in the present form.
void takeOverPreviousForm(const Connection& cn)
{
    // With no SNAPSHOT table there is nothing to take over, and SNAPSHOTROW is left as it is.
    if (!hasTable(cn, QStringLiteral("SNAPSHOT")))
        return;
    // Copying and dropping share one transaction, so the rows are moved completely or not at all.
    inTransaction(cn, [&] {
        QSqlQuery q = runQuery(cn, QStringLiteral("SELECT SRC, NIP, NAMAKARYAWAN, USERID, USERID2, DEPT, AOTAGIH1, "
                                                  "AOTAGIH2, AOTAGIH3, CABANG, SUMROW, SUMF1, LENF1, SUMF2, LENF2, "
                                                  "FINGER1, FINGER2 FROM SNAPSHOT ORDER BY ORD"));
        QList<GalleryRow> rows;
        while (q.next()) {
            GalleryRow r = keptRowHead(q);
            const QByteArray f1 = q.value(15).toByteArray(), f2 = q.value(16).toByteArray();
            if (!f1.isEmpty())
                r.finger1 = FingerGallery::Entry::decode(f1);
            if (!f2.isEmpty())
                r.finger2 = FingerGallery::Entry::decode(f2);
            rows << std::move(r);
        }
        // Releases the read of SNAPSHOT before rows are written and the table it reads is dropped.
        q.finish();
        for (const GalleryRow& r : rows)
            writeRow(cn, r);
        execSQL(cn, QStringLiteral("DROP TABLE SNAPSHOT"));
    });
}

void createTables(const Connection& cn)
{
    execSQL(cn, QStringLiteral("CREATE TABLE IF NOT EXISTS SNAPSHOTROW (SRC INTEGER NOT NULL, NIP TEXT NOT NULL, "
                               "NAMAKARYAWAN TEXT, USERID TEXT, USERID2 TEXT, DEPT TEXT, AOTAGIH1 TEXT, "
                               "AOTAGIH2 TEXT, AOTAGIH3 TEXT, CABANG TEXT, SUMROW INTEGER, SUMF1 INTEGER, "
                               "LENF1 INTEGER, SUMF2 INTEGER, LENF2 INTEGER, SKIPPED INTEGER, PRINT1 BLOB, "
                               "PRINT2 BLOB, PRIMARY KEY (SRC, NIP))"));
    execSQL(cn, QStringLiteral("CREATE TABLE IF NOT EXISTS SNAPSHOTEXPIRY (NIP TEXT PRIMARY KEY, TGLEXP TEXT)"));
    execSQL(cn, QStringLiteral("CREATE TABLE IF NOT EXISTS SNAPSHOTINFO (ID INTEGER PRIMARY KEY, SERVERCLOCK TEXT, "
                               "OFFSETMS INTEGER, SKIPPED INTEGER)"));
    // Runs after the CREATE statements, so SNAPSHOTROW exists when taken-over rows are written
    // into it.
    takeOverPreviousForm(cn);
}
} // namespace

SnapshotWrite GallerySnapshotWriter::save(const Gallery& g, const QDateTime& serverClock)
{
    // m_held mirrors the file only while m_known holds. A fresh writer, or one whose transaction
    // failed, reads the file again first.
    if (!m_known) {
        createTables(m_cn);
        m_held.clear();
        m_heldExpiry.clear();
        QSqlQuery q = runQuery(m_cn, QStringLiteral("SELECT SRC, NIP, SUMROW, SUMF1, LENF1, SUMF2, LENF2 FROM "
                                                    "SNAPSHOTROW ORDER BY SRC, NIP"));
        while (q.next())
            m_held.push_back(
                Held{q.value(0).toInt() == 1, q.value(1).toString(),
                     RowSignature{q.value(2).toLongLong(), q.value(3).toLongLong(), q.value(4).toLongLong(),
                                  q.value(5).toLongLong(), q.value(6).toLongLong()}});
        QSqlQuery x = runQuery(m_cn, QStringLiteral("SELECT NIP, TGLEXP FROM SNAPSHOTEXPIRY"));
        while (x.next())
            m_heldExpiry.insert(x.value(0).toString(), QDate::fromString(x.value(1).toString(), Qt::ISODate));
        m_known = true;
    }
    // What differs: one walk of both in the station's order, without a
    // look-up per row; rows in another order are looked up by key.
    auto before = [](bool k2a, const QString& a, bool k2b, const QString& b) { return k2a != k2b ? k2a : a < b; };
    // The walk below needs g strictly ascending in the station's order. A duplicate key or any row
    // out of order falls back to look-ups by key.
    bool ordered = true;
    for (qsizetype i = 1; ordered && i < g.rows.size(); ++i)
        ordered = before(g.rows.at(i - 1).employee.karyawan2, g.rows.at(i - 1).employee.nip,
                         g.rows.at(i).employee.karyawan2, g.rows.at(i).employee.nip);
    std::vector<const GalleryRow*> write;
    std::vector<const Held*> gone;
    // Works like merging two sorted lists. Held rows sorting before the current row are gone. An
    // equal key is rewritten only when its signature differs, and no equal key means the row is
    // new.
    if (ordered) {
        std::size_t h = 0;
        for (const GalleryRow& r : g.rows) {
            const EmployeeRow& e = r.employee;
            // For example, held keys 1:A, 1:C, 2:B and gallery rows 1:C, 2:D. 1:A is gone, 1:C is
            // compared, 2:B is gone, and 2:D is written.
            while (h < m_held.size() && before(m_held[h].karyawan2, m_held[h].nip, e.karyawan2, e.nip))
                gone.push_back(&m_held[h++]);
            if (h < m_held.size() && m_held[h].karyawan2 == e.karyawan2 && m_held[h].nip == e.nip) {
                if (!(m_held[h].signature == r.signature))
                    write.push_back(&r);
                ++h;
            } else {
                write.push_back(&r);
            }
        }
        while (h < m_held.size())
            gone.push_back(&m_held[h++]);
    } else {
        // Each held key found in g is erased, so whatever remains after the loop has left the
        // gallery.
        QHash<QString, const Held*> byKey;
        for (const Held& held : m_held)
            byKey.insert(keyOf(held.karyawan2, held.nip), &held);
        for (const GalleryRow& r : g.rows) {
            const auto was = byKey.constFind(keyOf(r.employee.karyawan2, r.employee.nip));
            if (was == byKey.cend() || !((*was)->signature == r.signature))
                write.push_back(&r);
            if (was != byKey.cend())
                byKey.erase(was);
        }
        for (const Held* held : byKey)
            gone.push_back(held);
    }

    SnapshotWrite out;
    try {
        inTransaction(m_cn, [&] {
            for (const GalleryRow* r : write) {
                const SnapshotWrite w = writeRow(m_cn, *r);
                out.written += w.written;
                out.bytes += w.bytes;
            }
            for (const Held* held : gone) {
                const QVariantList values{held->karyawan2 ? 1 : 2, held->nip};
                execSQL(m_cn, QStringLiteral("DELETE FROM SNAPSHOTROW WHERE SRC = ? AND NIP = ?"), values);
                out.bytes += sizeOf(values);
                ++out.removed;
            }
            // The expiry table is small and replaced whole, and only when it differs from what the
            // file holds.
            if (g.expiry != m_heldExpiry) {
                execSQL(m_cn, QStringLiteral("DELETE FROM SNAPSHOTEXPIRY"));
                for (auto it = g.expiry.cbegin(); it != g.expiry.cend(); ++it) {
                    const QVariantList values{it.key(), it.value().toString(Qt::ISODate)};
                    execSQL(m_cn, QStringLiteral("INSERT INTO SNAPSHOTEXPIRY (NIP, TGLEXP) VALUES (?, ?)"), values);
                    out.bytes += sizeOf(values);
                }
            }
            // OFFSETMS is the server clock minus local time. For example, a server at 10:00:05.000
            // and a station at 10:00:00.000 store 5000.
            const QVariantList info{serverClock.toString(kMomentFormat),
                                    QDateTime::currentDateTime().msecsTo(serverClock), g.skipped};
            execSQL(m_cn,
                    QStringLiteral("INSERT OR REPLACE INTO SNAPSHOTINFO (ID, SERVERCLOCK, OFFSETMS, SKIPPED) "
                                   "VALUES (1, ?, ?, ?)"),
                    info);
            out.bytes += sizeOf(info);
        });
    } catch (...) {
        // The transaction undid its writes, so m_held and m_heldExpiry may no longer match the
        // file.
        m_known = false; // rolled back: read what the file holds again next time
        throw;
    }
    // The file now holds g; kept in its order for the next walk.
    std::vector<Held> held;
    held.reserve(std::size_t(g.rows.size()));
    for (const GalleryRow& r : g.rows)
        held.push_back(Held{r.employee.karyawan2, r.employee.nip, r.signature});
    // A gallery that failed the order check is sorted, so the next save can use the single walk
    // again.
    if (!ordered)
        std::sort(held.begin(), held.end(),
                  [&](const Held& a, const Held& b) { return before(a.karyawan2, a.nip, b.karyawan2, b.nip); });
    m_held = std::move(held);
    m_heldExpiry = g.expiry;
    return out;
}

SnapshotWrite saveGallerySnapshot(const Connection& cn, const Gallery& g, const QDateTime& serverClock)
{
    // A fresh writer reads every kept signature before saving, so a single save still writes only
    // what differs.
    GallerySnapshotWriter writer(cn);
    return writer.save(g, serverClock);
}

GallerySnapshot loadGallerySnapshot(const Connection& cn)
{
    // Creating the tables also takes over rows from a SNAPSHOT table, so a file holding only that
    // table still loads.
    createTables(cn);
    GallerySnapshot out;
    QSqlQuery info =
        runQuery(cn, QStringLiteral("SELECT SERVERCLOCK, OFFSETMS, SKIPPED FROM SNAPSHOTINFO WHERE ID = 1"));
    // No info row means nothing was ever saved. The result then has no gallery, and its clock is
    // left at its default.
    if (!info.next())
        return out;
    out.serverClock = QDateTime::fromString(info.value(0).toString(), kMomentFormat);
    out.clockOffsetMs = info.value(1).toLongLong();
    const int skipped = info.value(2).toInt();
    // Releases the info query before the row query runs on the same connection.
    info.finish();
    QList<GalleryRow> rows;
    // The station's order: the cross-branch list first, each list by NIP.
    QSqlQuery q = runQuery(cn, QStringLiteral("SELECT %1 FROM SNAPSHOTROW ORDER BY SRC, NIP").arg(kRowColumns));
    while (q.next()) {
        GalleryRow r = keptRowHead(q);
        r.skipped = q.value(15).toInt();
        r.finger1 = entryOf(q.value(16));
        r.finger2 = entryOf(q.value(17));
        rows << std::move(r);
    }
    q.finish();
    // Gallery::of builds from the rows, and the kept count then replaces whatever g.skipped it
    // set.
    Gallery g = Gallery::of(std::move(rows));
    // The count as it was when kept (a copy taken over from the previous form has none per row).
    g.skipped = skipped;
    QSqlQuery x = runQuery(cn, QStringLiteral("SELECT NIP, TGLEXP FROM SNAPSHOTEXPIRY"));
    while (x.next())
        g.expiry.insert(x.value(0).toString(), QDate::fromString(x.value(1).toString(), Qt::ISODate));
    out.gallery = std::make_shared<const Gallery>(std::move(g));
    return out;
}
