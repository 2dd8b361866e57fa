#pragma once
#include "attendance/galleryrefresh.h"
#include "data/connection.h"

#include <QDateTime>

// The gallery as the station last read it, kept in the station's own file
// so that a station started while the server cannot be reached still
// recognises its employees.
struct GallerySnapshot {
    GalleryPtr gallery;       // null: none kept
    QDateTime serverClock;    // the server clock when it was read
    qint64 clockOffsetMs = 0; // server clock minus this workstation's clock then
};

// Replaces the snapshot kept in the station file open on cn (a
// StationJournal's connection) by g, read at serverClock. Throws AppError.
void saveGallerySnapshot(const Connection& cn, const Gallery& g, const QDateTime& serverClock);
// The snapshot kept there. Throws AppError.
GallerySnapshot loadGallerySnapshot(const Connection& cn);
