/*
 * Reads, checks, writes and shows pictures for widgets. Files are read through SafeFile, the bytes
 * read are decoded to check them, and failures are shown in message boxes; pictures live as QLabel
 * pixmaps, which these helpers set, read or clear.
 */
#include "devices/imagefiles.h"

#include "shell/msgbox.h"

#include <QDir>
#include <QLabel>

// Gives back the bytes only when they decode as a picture; a read failure shows SafeFile's reason,
// a decode failure a fixed message, and both return nullopt.
std::optional<QByteArray> getFILESTREAM(const QString& path, QWidget* parent)
{
    // Read once, then decode what was read: the bytes returned are the ones checked.
    const SafeFile::Read file = SafeFile::read(path);
    if (!file) {
        MsgBox::show(parent, file.reason, {}, MsgBox::NoIcon, MsgBox::OkOnly);
        return std::nullopt;
    }
    const QByteArray& bytes = file.bytes;
    if (decodePicture(bytes).isNull()) {
        MsgBox::show(parent, QStringLiteral("Format File Gambar Salah!"), {}, MsgBox::NoIcon, MsgBox::OkOnly);
        return std::nullopt;
    }
    return bytes;
}

SafeFile::Result showSTOREDIMAGE(const QByteArray& bytes, const QString& path, QLabel* picture)
{
    const SafeFile::Result written = writePictureBytes(path, bytes);
    if (!written)
        return written;
    // The label is loaded back from the written file, so it shows what is on disk. A failed reload
    // returns false with an empty reason, and showStoredPicture then shows no message for it.
    if (picture && !loadPicture(picture, path))
        return {false, {}};
    return written;
}

bool showStoredPicture(QWidget* parent, const QByteArray& bytes, const QString& path, QLabel* picture)
{
    const SafeFile::Result shown = showSTOREDIMAGE(bytes, path, picture);
    // Only failures that carry a reason are shown.
    if (!shown && !shown.reason.isEmpty())
        tellNotWritten(parent, path, shown.reason);
    return bool(shown);
}

std::optional<QImage> loadUploadedPicture(const QString& path, QWidget* parent)
{
    // Looked at before it is opened: a pipe or a device would hold the window.
    const SafeFile::Read file = SafeFile::read(path);
    if (!file) {
        MsgBox::show(parent,
                     QStringLiteral("File %1 tidak dapat dibaca: %2").arg(QDir::toNativeSeparators(path), file.reason),
                     {}, MsgBox::Critical, MsgBox::OkOnly);
        return std::nullopt;
    }
    // The whole file is decoded here, and a read failure is shown with the path in native
    // separators.
    const QImage image = decodeWholePicture(file.bytes);
    if (image.isNull()) {
        MsgBox::show(parent, QStringLiteral("Format File Gambar Salah!"), {}, MsgBox::NoIcon, MsgBox::OkOnly);
        return std::nullopt;
    }
    return image;
}

void tellNotWritten(QWidget* parent, const QString& path, const QString& reason)
{
    MsgBox::show(parent, notWrittenText(path, reason), {}, MsgBox::Critical, MsgBox::OkOnly);
}

bool hasPicture(const QLabel* picture)
{
    return picture && !picture->pixmap().isNull();
}

QImage pictureOf(const QLabel* picture)
{
    return hasPicture(picture) ? picture->pixmap().toImage() : QImage();
}

void clearPicture(QLabel* picture)
{
    if (picture)
        picture->setPixmap(QPixmap());
}

// picture must not be null here. A failed read or decode clears the label and returns false.
bool loadPicture(QLabel* picture, const QString& path)
{
    const SafeFile::Read file = SafeFile::read(path);
    const QImage img = file ? decodePicture(file.bytes) : QImage();
    picture->setPixmap(img.isNull() ? QPixmap() : QPixmap::fromImage(img));
    return !img.isNull();
}
