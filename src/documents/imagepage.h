#pragma once
#include "data/safefile.h"

#include <QImage>
#include <QRectF>
#include <QString>

class QPainter;

// The one page that shows a stored picture enlarged: contract number, name
// and the picture fitted below them. Preview, print and PDF all draw it here.
namespace ImagePage {

inline const QString kTitle = QStringLiteral("Tampilan Gambar");

struct Layout {
    QRectF number;  // "NO. PK : ..." line
    QRectF name;    // "NAMA : ..." line
    QRectF picture; // the picture, aspect kept, inside the page's margins
};

// Where the parts go on a page of the given rectangle (device units).
Layout layout(const QRectF& page, const QSize& picture);

// Draws the page into the painter's rectangle `page`.
void draw(QPainter& p, const QRectF& page, const QString& nopk, const QString& nama, const QImage& picture);

// Writes the page as a one-page A4 PDF through SafeFile; fails with the
// reason when the file cannot be written (the older file is kept).
[[nodiscard]] SafeFile::Result writePdf(const QString& path, const QString& nopk, const QString& nama,
                                        const QImage& picture);

} // namespace ImagePage
