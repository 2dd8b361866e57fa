#pragma once
#include <QByteArray>
#include <QImage>
#include <QString>
#include <optional>

class QLabel;
class Recordset;

// Picture files, picture controls and image columns (mdlGEOTAG). An image
// column holds a picture file's bytes unchanged; every reader finds the
// format from the content, whatever the file's name says.

// The bytes of a picture file, or nothing after exactly one message box:
// "Format File Gambar Salah!" when the content is no picture, otherwise the
// description of the failure (a missing or unreadable file).
std::optional<QByteArray> getFILESTREAM(const QString& path);

// Writes the stored bytes to path (a longer old file is fully replaced) and
// shows that file in the picture control. False when either step failed;
// the caller's action decides what that means.
bool showSTOREDIMAGE(const QByteArray& bytes, const QString& path, QLabel* picture);

// Fits the image inside maxWidth x maxHeight, keeping its aspect ratio.
QImage scaleIMAGE(const QImage& image, int maxWidth, int maxHeight);

// Creates every missing level of the folder; silent on any failure.
void CreateNewDirectory(const QString& path);

// Decodes picture bytes by their content (BMP, JPEG, GIF, and PNG/TIFF where Qt has the plugins).
QImage decodePicture(const QByteArray& bytes);

// Picture controls: a picture control holds a picture when its pixmap is not null.
bool hasPicture(const QLabel* picture);
QImage pictureOf(const QLabel* picture);
void clearPicture(QLabel* picture);
// Shows the picture file; false (and the control emptied) when it is no picture.
bool loadPicture(QLabel* picture, const QString& path);

// An image column holds a picture when it is neither NULL nor blank.
bool holdsPicture(const QVariant& column);
// Puts all bytes of the file into the column of the recordset's current row, unchanged.
void setPictureColumn(Recordset& rs, const QString& column, const QByteArray& bytes);

// The document folder of the branch ("<root>/<branch>/") and the face-photo folder ("<root>/PICT/").
QString documentFOLDER();
QString pictFOLDER();
