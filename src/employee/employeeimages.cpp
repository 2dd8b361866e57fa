/*
 * Reads and writes the employee's pictures and fingerprint templates on cnUSER. Every read of
 * DATAIMGKARYAWAN goes through imageColumn, which gives a null QVariant both when no row matches
 * and when the column is NULL. The fingerprint picture is stored by checking for the row and then
 * updating or inserting inside one write transaction. Uploaded images are halved when wide and
 * encoded as JPEG.
 */
#include "employee/employeeimages.h"

#include "data/dialect.h"
#include "data/sql.h"
#include "devices/fingerreader.h"
#include "devices/picturefiles.h"
#include "shell/globals.h"

#include <QBuffer>
#include <QImageWriter>
#include <QSqlQuery>

namespace {
const QString kImages = QStringLiteral("DATAIMGKARYAWAN");

QVariant imageColumn(const QString& nip, const QString& column)
{
    // The column name is formatted into the SQL text, so only the fixed column names used in this
    // file go there; the NIP is bound.
    QSqlQuery q = runQuery(cnUSER, QStringLiteral("SELECT %1 FROM %2 WHERE nip = ?").arg(column, kImages), {nip});
    return q.next() ? q.value(0) : QVariant();
}
} // namespace

bool storeFingerTemplate(const QString& nip, int finger, const QByteArray& templ)
{
    // Any finger number other than 1 writes finger2.
    const QString column = finger == 1 ? QStringLiteral("finger1") : QStringLiteral("finger2");
    // True only when execSQL reports exactly one row, so a NIP with no row gives false.
    return execSQL(cnUSER, QStringLiteral("UPDATE DATAKARYAWAN SET %1 = ? WHERE nip = ?").arg(column),
                   {encodeFINGER(templ), nip}) == 1;
}

bool hasFingerImage(const QString& nip)
{
    return !imageColumn(nip, QStringLiteral("imagejari")).isNull();
}

std::optional<QByteArray> storedFingerImage(const QString& nip)
{
    const QVariant v = imageColumn(nip, QStringLiteral("imagejari"));
    if (v.isNull())
        return std::nullopt;
    return v.toByteArray();
}

void storeFingerImage(const QString& nip, const QByteArray& bytes)
{
    const Connection& cn = cnUSER;
    inTransaction(
        cn,
        [&] {
            QSqlQuery q = runQuery(
                cn, QStringLiteral("SELECT nip FROM %1 WHERE nip = ?").arg(Dialect::lockedRead(cn.engine(), kImages)),
                {nip});
            const bool hasRow = q.next();
            // finish releases the SELECT before the write runs on the same connection.
            q.finish();
            if (hasRow)
                execSQL(cn, QStringLiteral("UPDATE %1 SET imagejari = ? WHERE nip = ?").arg(kImages), {bytes, nip});
            else
                execSQL(cn, QStringLiteral("INSERT INTO %1 (nip, imagejari) VALUES (?, ?)").arg(kImages), {nip, bytes});
        },
        TxLock::Write);
}

std::optional<QByteArray> storedPhoto(const QString& nip)
{
    const QVariant v = imageColumn(nip, QStringLiteral("wajah"));
    if (!holdsPicture(v))
        return std::nullopt;
    return v.toByteArray();
}

QImage fitUpload(const QImage& image)
{
    // Example: a 1200×800 image becomes 600×400; one 999 pixels wide is kept as it is. Odd sizes
    // round, so 1001×667 becomes 501×334.
    if (image.width() < 1000)
        return image;
    // Half the size in both directions, whatever the screen.
    return scaleIMAGE(image, qRound(image.width() / 2.0), qRound(image.height() / 2.0));
}

QByteArray jpegBytes(const QImage& image)
{
    if (image.isNull())
        return {};
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    QImageWriter writer(&buf, "jpg");
    writer.setQuality(90);
    // A failed encode returns empty bytes, the same as a null image.
    if (!writer.write(image))
        return {};
    return bytes;
}
