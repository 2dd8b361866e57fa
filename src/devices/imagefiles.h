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
// shows that file in the picture control. False when either step failed or
// the path is refused (see checkPicturePath); the caller's action decides
// what that means.
bool showSTOREDIMAGE(const QByteArray& bytes, const QString& path, QLabel* picture);

// Picture controls: a picture control holds a picture when its pixmap is not null.
bool hasPicture(const QLabel* picture);
QImage pictureOf(const QLabel* picture);
void clearPicture(QLabel* picture);
// Shows the picture file; false (and the control emptied) when it is no picture.
bool loadPicture(QLabel* picture, const QString& path);
