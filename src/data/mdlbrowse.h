#pragma once
#include "data/connection.h"

#include <QString>
#include <QVariantList>

// What the browse window shows for one catalogue entry: its title and the
// query (columns KODE and KETERANGAN) with the values bound to it.
struct BrowseQuery {
    QString kategori;
    QString sql;
    QVariantList values;
};

// Filtered entries (8, 9, 10, 12): the caller's condition, with "?" for
// each of its values, selects the rows. Another number fails.
BrowseQuery browseQuery(quint8 nomor, const QString& condition, const QVariantList& values);
// Unfiltered entries (25). Another number fails.
BrowseQuery browseAllQuery(quint8 nomor, Engine engine);

// Show the browse window over the entry on cnAR and return the picked code,
// or "" when the window was closed without a pick.
QString showBROWSE(quint8 nomor, const QString& condition, const QVariantList& values = {});
QString showBROWSEALL(quint8 nomor);
