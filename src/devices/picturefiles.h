#pragma once
#include "data/safefile.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QVariant>

class Recordset;

// Picture files and image columns, below the windows. An image column holds
// a picture file's bytes unchanged; every reader finds the format from the
// content, whatever the file's name says. Every picture file lives under the
// installation's document root: names taken from tables (a NIP, a branch
// code) are plain names, never paths.

// Decodes picture bytes by their content (BMP, JPEG, GIF, and PNG/TIFF where Qt has the plugins).
QImage decodePicture(const QByteArray& bytes);

// Fits the image inside maxWidth x maxHeight, keeping its aspect ratio.
QImage scaleIMAGE(const QImage& image, int maxWidth, int maxHeight);

// Creates every missing level of the folder; silent on any failure.
void CreateNewDirectory(const QString& path);

// True for a name that stays a single file inside its folder: not empty, no
// folder separators, no drive, not "." or "..", no control characters.
bool isPlainFileName(const QString& name);
// folder + name after the checks: a plain name, a folder under the document
// root. Fails with a description otherwise.
QString pictureFilePath(const QString& folder, const QString& name);
// Fails with a description unless path is a plain file name in a folder
// under the document root (no ".." on the way).
void checkPicturePath(const QString& path);

// Writes the bytes to the file whole through SafeFile (a longer old file is
// fully replaced; a failed write leaves the old one; a link standing at the
// name is refused). Fails with the reason when the path is refused or the
// write fails.
[[nodiscard]] SafeFile::Result writePictureBytes(const QString& path, const QByteArray& bytes);
// Writes the picture as JPEG (quality 90) the same way.
[[nodiscard]] SafeFile::Result savePictureFile(const QImage& picture, const QString& path);
// "File <path> tidak dapat ditulis: <reason>"
QString notWrittenText(const QString& path, const QString& reason);

// Decodes picture bytes only when the picture is whole: a JPEG cut short
// (which the decoder would fill with grey) gives a null image.
QImage decodeWholePicture(const QByteArray& bytes);

// An image column holds a picture when it is neither NULL nor blank.
bool holdsPicture(const QVariant& column);
// Puts all bytes of the file into the column of the recordset's current row, unchanged.
void setPictureColumn(Recordset& rs, const QString& column, const QByteArray& bytes);

// The document folder of the branch ("<root>/<branch>/") and the
// face-photo folder ("<root>/PICT/"). A branch code that is no plain name
// fails with a description.
QString documentFOLDER();
QString pictFOLDER();
