/*
 * Reads a consumer's DATACS row for the photo window and stores a new face in it. readConsumer
 * reports found = false for a text that is not a number or for a missing row. saveFace rewrites
 * WAJAH of an existing row only, and throws AppError when that row no longer exists.
 */
#include "documents/consumerphoto.h"

#include "data/apperror.h"
#include "data/recordset.h"
#include "data/sql.h"
#include "devices/picturefiles.h"
#include "documents/contractnumber.h"
#include "shell/globals.h"

namespace ConsumerPhoto {

namespace {
const QString kTable = QStringLiteral("DATACS");
} // namespace

Consumer readConsumer(const QString& nopk)
{
    Consumer c;
    if (!isContractNumber(nopk))
        return c;
    QSqlQuery q =
        runQuery(cnAR, QStringLiteral("SELECT PENERIMA, NOPOLISI, NOBPKB, WAJAH FROM DATACS WHERE NOPK = ?"), {nopk});
    if (!q.next())
        return c;
    c.found = true;
    c.penerima = q.value(0).toString();
    // For example, NOPOLISI "AB 12 " with NOBPKB "X9" gives "AB 12 / X9". Only the police number
    // is trimmed.
    c.ket = q.value(1).toString().trimmed() + QStringLiteral(" / ") + q.value(2).toString();
    if (holdsPicture(q.value(3)))
        c.wajah = q.value(3).toByteArray();
    return c;
}

void saveFace(const QString& nopk, const QByteArray& bytes)
{
    Recordset rs(cnAR, kTable, QStringLiteral("NOPK = ?"), {nopk});
    // Recordset finds no row, so no row is created here.
    if (rs.isEOF())
        throw AppError(QStringLiteral("No PK : ") + nopk + QStringLiteral(" tidak ada di data CS"));
    setPictureColumn(rs, QStringLiteral("WAJAH"), bytes);
    rs.update();
}

} // namespace ConsumerPhoto
