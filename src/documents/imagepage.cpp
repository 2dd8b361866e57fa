/*
 * Builds a one-page document for a contract: the number and name on two lines at the top, and the
 * picture under them, scaled to fit. layout turns the page size into rectangles, draw paints with
 * them, and writePdf renders an A4 PDF into memory and hands the bytes to SafeFile::write.
 */
#include "documents/imagepage.h"

#include <QBuffer>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace ImagePage {

Layout layout(const QRectF& page, const QSize& picture)
{
    // Proportions of the page, so a screen preview and a 1200 dpi printer agree.
    const qreal margin = page.width() * 0.08;
    const qreal line = page.height() * 0.03;
    const QRectF inner = page.adjusted(margin, margin, -margin, -margin);
    Layout l;
    // On a 1000 by 1400 page the margin is 80 and a line is 42 high. The number fills y 80 to 122,
    // the name 122 to 164, and the picture room starts one blank line lower, at 206.
    l.number = QRectF(inner.left(), inner.top(), inner.width(), line);
    l.name = QRectF(inner.left(), l.number.bottom(), inner.width(), line);
    const QRectF room(inner.left(), l.name.bottom() + line, inner.width(), inner.bottom() - l.name.bottom() - line);
    // An empty picture or no room leaves l.picture empty, and draw then skips the image.
    if (picture.isEmpty() || room.isEmpty())
        return l;
    // A 352 by 288 picture in an 840 by 1114 room is limited by width, giving 840 by about 687. It
    // is centred horizontally and sits at the top of the room.
    const QSizeF fitted = QSizeF(picture).scaled(room.size(), Qt::KeepAspectRatio);
    l.picture = QRectF(QPointF(room.left() + (room.width() - fitted.width()) / 2, room.top()), fitted);
    return l;
}

void draw(QPainter& p, const QRectF& page, const QString& nopk, const QString& nama, const QImage& picture)
{
    const Layout l = layout(page, picture.size());
    p.save();
    p.fillRect(page, Qt::white);
    QFont f = p.font();
    // The text is three quarters of the line height: a 42-pixel line gives 31-pixel type, never
    // less than 1.
    f.setPixelSize(qMax(1, int(l.number.height() * 0.75)));
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::black);
    p.drawText(l.number, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("NO. PK : ") + nopk);
    p.drawText(l.name, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("NAMA : ") + nama);
    if (!l.picture.isEmpty()) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(l.picture, picture);
    }
    p.restore();
}

SafeFile::Result writePdf(const QString& path, const QString& nopk, const QString& nama, const QImage& picture)
{
    // Made in memory, then written whole: a failed write keeps the older file.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The painter and writer finish inside this block, so the buffer holds the whole PDF
        // before it is written.
        QPdfWriter pdf(&buffer);
        pdf.setTitle(kTitle);
        pdf.setCreator(QStringLiteral("TAMVIRA"));
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter p;
        if (!p.begin(&pdf))
            return {false, QStringLiteral("halaman tidak dapat dibuat")};
        draw(p, QRectF(0, 0, pdf.width(), pdf.height()), nopk, nama, picture);
        if (!p.end())
            return {false, QStringLiteral("halaman tidak dapat diselesaikan")};
    }
    return SafeFile::write(path, bytes);
}

} // namespace ImagePage
