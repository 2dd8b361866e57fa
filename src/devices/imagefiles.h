#pragma once
#include "devices/picturefiles.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <optional>

class QLabel;
class QWidget;

// Picture files shown in picture controls (mdlGEOTAG); the file and column
// routines below the windows are in picturefiles.h.

// The bytes of a picture file, or nothing after exactly one message box:
// "Format File Gambar Salah!" when the content is no picture, otherwise the
// description of the failure (a missing or unreadable file).
std::optional<QByteArray> getFILESTREAM(const QString& path, QWidget* parent = nullptr);

// Writes the stored bytes to path (a longer old file is fully replaced) and
// shows that file in the picture control. Fails with the reason when the
// path is refused or the file cannot be written, and with no reason when the
// file holds no picture the control can show; the caller's action decides
// what that means.
[[nodiscard]] SafeFile::Result showSTOREDIMAGE(const QByteArray& bytes, const QString& path, QLabel* picture);
// The same for a window: a file that cannot be written is told with
// tellNotWritten. True when the picture is shown.
bool showStoredPicture(QWidget* parent, const QByteArray& bytes, const QString& path, QLabel* picture);

// The picture of a file the user chose: only a regular file is read, and
// only a whole picture is taken. Otherwise nothing after exactly one message
// box: "Format File Gambar Salah!" when it is no whole picture, else
// "File <path> tidak dapat dibaca: <reason>".
std::optional<QImage> loadUploadedPicture(const QString& path, QWidget* parent);

// The message of a picture file that could not be written.
void tellNotWritten(QWidget* parent, const QString& path, const QString& reason);

// Picture controls: a picture control holds a picture when its pixmap is not null.
bool hasPicture(const QLabel* picture);
QImage pictureOf(const QLabel* picture);
void clearPicture(QLabel* picture);
// Shows the picture file; false (and the control emptied) when it is no picture.
bool loadPicture(QLabel* picture, const QString& path);
