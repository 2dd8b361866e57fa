#include "devices/picturefiles.h"

#include "data/apperror.h"
#include "data/recordset.h"
#include "shell/globals.h"
#include "shell/installation.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>

namespace {
QString cleanAbsolute(const QString& path)
{
    return QDir::cleanPath(QFileInfo(QDir::fromNativeSeparators(path)).absoluteFilePath());
}

bool underDocumentRoot(const QString& folder)
{
    const QString root = cleanAbsolute(Installation::current().documentRoot);
    const QString f = cleanAbsolute(folder);
    return !root.isEmpty() && (f == root || f.startsWith(root + QLatin1Char('/')));
}
} // namespace

QImage decodePicture(const QByteArray& bytes)
{
    QBuffer buf;
    buf.setData(bytes);
    buf.open(QIODevice::ReadOnly);
    QImageReader reader(&buf);
    reader.setDecideFormatFromContent(true);
    return reader.read();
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
    if (!isPlainFileName(gKODECAB))
        throw AppError(QStringLiteral("Kode cabang \"%1\" tidak bisa dipakai sebagai nama folder.").arg(gKODECAB));
    return QDir(Installation::current().documentRoot).filePath(gKODECAB) + QLatin1Char('/');
}

QString pictFOLDER()
{
    return QDir(Installation::current().documentRoot).filePath(QStringLiteral("PICT")) + QLatin1Char('/');
}

bool isPlainFileName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name)
        if (c == u'/' || c == u'\\' || c == u':' || c.unicode() < 32 || c.unicode() == 127)
            return false;
    return true;
}

QString pictureFilePath(const QString& folder, const QString& name)
{
    if (!isPlainFileName(name))
        throw AppError(QStringLiteral("Nama file gambar \"%1\" ditolak: bukan nama file biasa.").arg(name));
    QString f = QDir::fromNativeSeparators(folder);
    if (!f.endsWith(u'/'))
        f += u'/';
    const QString path = f + name;
    checkPicturePath(path);
    return path;
}

void checkPicturePath(const QString& path)
{
    const QString p = QDir::fromNativeSeparators(path);
    const qsizetype slash = p.lastIndexOf(u'/');
    const QString folder = slash >= 0 ? p.left(slash + 1) : QString();
    const bool climbs = folder.split(u'/').contains(QStringLiteral(".."));
    if (!isPlainFileName(p.mid(slash + 1)) || climbs || !underDocumentRoot(folder.isEmpty() ? QStringLiteral(".") : folder))
        throw AppError(QStringLiteral("File gambar \"%1\" ditolak: di luar folder dokumen.").arg(path));
}

bool writePictureBytes(const QString& path, const QByteArray& bytes)
{
    try {
        checkPicturePath(path);
    } catch (const AppError&) {
        return false;
    }
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

bool savePictureFile(const QImage& picture, const QString& path)
{
    if (picture.isNull() || path.isEmpty())
        return false;
    try {
        checkPicturePath(path);
    } catch (const AppError&) {
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QImageWriter writer(&file, "jpg");
    writer.setQuality(90);
    if (!writer.write(picture)) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
