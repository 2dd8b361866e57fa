#pragma once
#include "attendance/galleryrefresh.h"
#include "data/connection.h"

#include <QDateTime>
#include <QHash>

#include <vector>

// The gallery as the station last read it, kept in the station's own file
// so that a station started while the server cannot be reached still
// recognises its employees.
struct GallerySnapshot {
    GalleryPtr gallery;       // null: none kept
    QDateTime serverClock;    // the server clock when it was read
    qint64 clockOffsetMs = 0; // server clock minus this workstation's clock then
};

// What keeping one gallery wrote.
struct SnapshotWrite {
    int written = 0; // rows inserted or replaced
    int removed = 0;
    qint64 bytes = 0; // size of the values written
};

// Keeps the gallery in the station file open on cn (a StationJournal's
// connection), row by row: a row is written only when its signature differs
// from the one the file holds, and rows the gallery no longer has are
// removed. The rows hold the decoded prints, not the stored templates, so
// reading them back parses nothing and the station keeps no template bytes
// for it. Use on the thread that owns cn.
class GallerySnapshotWriter {
public:
    explicit GallerySnapshotWriter(const Connection& cn) : m_cn(cn) {}
    // Brings the file to g, read at serverClock, in one transaction. Throws AppError.
    SnapshotWrite save(const Gallery& g, const QDateTime& serverClock);

private:
    const Connection& m_cn;
    struct Held {
        bool karyawan2;
        QString nip;
        RowSignature signature;
    };
    bool m_known = false;     // m_held is what the file holds
    std::vector<Held> m_held; // in the station's order
    QHash<QString, QDate> m_heldExpiry;
};

// Replaces the snapshot kept on cn by g, read at serverClock (writing only
// what differs from it). Throws AppError.
SnapshotWrite saveGallerySnapshot(const Connection& cn, const Gallery& g, const QDateTime& serverClock);
// The snapshot kept there; one in the previous version's form is taken over
// into the present one first. Throws AppError.
GallerySnapshot loadGallerySnapshot(const Connection& cn);
