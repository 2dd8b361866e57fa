#include "devices/imagefiles.h"

#include "data/recordset.h"
#include "shell/globals.h"
#include "shell/installation.h"
#include "shell/msgbox.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QSaveFile>

QImage decodePicture(const QByteArray& bytes)
{
    QBuffer buf;
    buf.setData(bytes);
    buf.open(QIODevice::ReadOnly);
    QImageReader reader(&buf);
    reader.setDecideFormatFromContent(true);
    return reader.read();
}

std::optional<QByteArray> getFILESTREAM(const QString& path)
{
    // Read once, then decode what was read: the bytes returned are the ones checked.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        MsgBox::show(file.errorString(), {}, MsgBox::NoIcon, MsgBox::OkOnly);
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFile::NoError) {
        MsgBox::show(file.errorString(), {}, MsgBox::NoIcon, MsgBox::OkOnly);
        return std::nullopt;
    }
    if (decodePicture(bytes).isNull()) {
        MsgBox::show(QStringLiteral("Format File Gambar Salah!"), {}, MsgBox::NoIcon, MsgBox::OkOnly);
        return std::nullopt;
    }
    return bytes;
}

bool showSTOREDIMAGE(const QByteArray& bytes, const QString& path, QLabel* picture)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return false;
    return picture ? loadPicture(picture, path) : true;
}

QImage scaleIMAGE(const QImage& image, int maxWidth, int maxHeight)
{
    if (image.isNull() || maxWidth <= 0 || maxHeight <= 0)
        return image;
    return image.scaled(maxWidth, maxHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

void CreateNewDirectory(const QString& path)
{
    if (path.isEmpty())
        return;
    QString p = QDir::fromNativeSeparators(path);
    if (!p.endsWith('/'))
        p += '/';
    // Each level in turn; one that exists already (or the root) just fails quietly.
    for (qsizetype i = p.indexOf('/'); i >= 0; i = p.indexOf('/', i + 1)) {
        const QString level = p.left(i + 1);
        if (level != QLatin1String("/"))
            QDir().mkdir(level);
    }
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

bool holdsPicture(const QVariant& column)
{
    if (column.isNull() || !column.isValid())
        return false;
    const QByteArray bytes = column.toByteArray();
    return !bytes.trimmed().isEmpty();
}

void setPictureColumn(Recordset& rs, const QString& column, const QByteArray& bytes)
{
    rs.setValue(column, QVariant(bytes));
}

QString documentFOLDER()
{
    return QDir(Installation::current().documentRoot).filePath(gKODECAB) + QLatin1Char('/');
}

QString pictFOLDER()
{
    return QDir(Installation::current().documentRoot).filePath(QStringLiteral("PICT")) + QLatin1Char('/');
}
