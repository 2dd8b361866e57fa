#pragma once
#include <QByteArray>
#include <QString>

// What the consumer-photo window reads and writes of table DATACS (cnAR).
// The window never creates a DATACS row; it only changes WAJAH.
namespace ConsumerPhoto {

// The file suffix of the consumer's face.
inline const QString kSuffix = QStringLiteral("W");

struct Consumer {
    bool found = false;
    QString penerima; // recipient name
    QString ket;      // police number trimmed + " / " + BPKB number
    QByteArray wajah; // the stored face; empty when the column holds no picture
};

// The DATACS row of a contract number; not found for a text that is no number.
Consumer readConsumer(const QString& nopk);

// Stores the picture bytes in WAJAH of the existing row; fails with
// "No PK : <n> tidak ada di data CS" when the row is gone meanwhile.
void saveFace(const QString& nopk, const QByteArray& bytes);

} // namespace ConsumerPhoto
