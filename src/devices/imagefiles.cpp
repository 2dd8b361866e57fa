#include "devices/imagefiles.h"

#include "shell/msgbox.h"

#include <QFile>
#include <QLabel>

std::optional<QByteArray> getFILESTREAM(const QString& path, QWidget* parent)
{
    // Read once, then decode what was read: the bytes returned are the ones checked.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        MsgBox::show(parent, file.errorString(), {}, MsgBox::NoIcon, MsgBox::OkOnly);
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFile::NoError) {
        MsgBox::show(parent, file.errorString(), {}, MsgBox::NoIcon, MsgBox::OkOnly);
        return std::nullopt;
    }
    if (decodePicture(bytes).isNull()) {
        MsgBox::show(parent, QStringLiteral("Format File Gambar Salah!"), {}, MsgBox::NoIcon, MsgBox::OkOnly);
        return std::nullopt;
    }
    return bytes;
}

bool showSTOREDIMAGE(const QByteArray& bytes, const QString& path, QLabel* picture)
{
    if (!writePictureBytes(path, bytes))
        return false;
    return picture ? loadPicture(picture, path) : true;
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

bool loadPicture(QLabel* picture, const QString& path)
{
    QFile file(path);
    const QImage img = file.open(QIODevice::ReadOnly) ? decodePicture(file.readAll()) : QImage();
    picture->setPixmap(img.isNull() ? QPixmap() : QPixmap::fromImage(img));
    return !img.isNull();
}

