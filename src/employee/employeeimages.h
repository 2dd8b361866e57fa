#pragma once
#include <QByteArray>
#include <QImage>
#include <QString>
#include <optional>

// The employee's pictures and templates on cnUSER: face photo (wajah) and
// fingerprint picture (imagejari) of DATAIMGKARYAWAN, templates finger1 and
// finger2 of DATAKARYAWAN.

// Stores a template as template text into finger 1 or 2 of the employee's
// row. False when no row has that NIP (nothing written).
bool storeFingerTemplate(const QString& nip, int finger, const QByteArray& templ);

// Whether a fingerprint picture is stored (imagejari not NULL).
bool hasFingerImage(const QString& nip);
// The stored fingerprint picture; nothing when it is NULL or has no row.
std::optional<QByteArray> storedFingerImage(const QString& nip);
// Stores the fingerprint picture, adding the employee's image row when missing.
void storeFingerImage(const QString& nip, const QByteArray& bytes);

// The stored face photo; nothing unless wajah holds a picture (not NULL, not blank).
std::optional<QByteArray> storedPhoto(const QString& nip);

// An uploaded image as it is kept: halved when 1000 pixels wide or wider.
QImage fitUpload(const QImage& image);
// A picture as JPEG bytes (quality 90); empty for a null image.
QByteArray jpegBytes(const QImage& image);
