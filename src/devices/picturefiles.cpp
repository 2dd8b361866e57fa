/*
 * Turns picture bytes into images by their content and writes picture files only inside the
 * installation's document root. decodeWholePicture adds a walk of a JPEG's segments, since a
 * cut-off JPEG still decodes. A path passes through isPlainFileName and checkPicturePath, which
 * throw AppError; writePictureBytes turns that into a failed SafeFile::Result before writing, and
 * savePictureFile first encodes the image as JPEG in memory. Folder names come from the
 * installation's documentRoot and the branch code.
 */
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

namespace {
QString cleanAbsolute(const QString& path)
{
    // A relative path is resolved against the current directory, then separators and dot
    // components are normalised.
    return QDir::cleanPath(QFileInfo(QDir::fromNativeSeparators(path)).absoluteFilePath());
}

bool underDocumentRoot(const QString& folder)
{
    const QString root = cleanAbsolute(Installation::current().documentRoot);
    const QString f = cleanAbsolute(folder);
    // Testing against root plus '/' keeps a folder whose name merely begins with the root's name
    // from passing.
    return !root.isEmpty() && (f == root || f.startsWith(root + QLatin1Char('/')));
}
} // namespace

namespace {
// Decodes by content, never by a name's suffix; format gets what was found.
QImage readByContent(const QByteArray& bytes, QByteArray* format = nullptr)
{
    QBuffer buf;
    buf.setData(bytes);
    buf.open(QIODevice::ReadOnly);
    QImageReader reader(&buf);
    // The format comes from the content, so bytes of any supported format decode whatever name
    // they were stored under.
    reader.setDecideFormatFromContent(true);
    if (format)
        *format = reader.format();
    return reader.read();
}
} // namespace

QImage decodePicture(const QByteArray& bytes)
{
    return readByContent(bytes);
}

namespace {
// After 0xFF these bytes do not end entropy-coded data: 0x00 is a stuffed byte, 0xFF fill, and
// 0xD0 to 0xD7 restart markers.
bool isRestartOrStuffing(uchar m)
{
    return m == 0x00 || m == 0xFF || (m >= 0xD0 && m <= 0xD7);
}

// Walks the segments of a JPEG to the end-of-image marker of the main
// picture. libjpeg only warns when the data stops early and hands back the
// rows it never got as grey, so the reader alone cannot tell.
bool jpegReachesItsEnd(const QByteArray& bytes)
{
    const auto* d = reinterpret_cast<const uchar*>(bytes.constData());
    const qsizetype n = bytes.size();
    // Bytes FF D8 are the JPEG start-of-image marker.
    if (n < 4 || d[0] != 0xFF || d[1] != 0xD8)
        return false;
    qsizetype i = 2;
    while (i < n) {
        // Stray bytes between segments are skipped, as the decoder does.
        while (i < n && d[i] != 0xFF)
            ++i;
        while (i < n && d[i] == 0xFF)
            ++i;
        if (i >= n)
            return false;
        const uchar marker = d[i++];
        if (marker == 0xD9)
            return true;
        // These markers stand alone, with no length field after them.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue;
        if (i + 2 > n)
            return false;
        // The big-endian length counts its own two bytes, so i + length is the first byte after
        // the segment.
        const qsizetype length = (qsizetype(d[i]) << 8) | d[i + 1];
        if (length < 2 || i + length > n)
            return false;
        i += length;
        // Only a start-of-scan segment (0xDA) is followed by entropy-coded data.
        if (marker != 0xDA)
            continue;
        // Entropy-coded data runs to the next marker that is neither a
        // stuffed byte nor a restart.
        while (i + 1 < n && !(d[i] == 0xFF && !isRestartOrStuffing(d[i + 1])))
            ++i;
        // Entropy data that runs to the end without a marker means the file stops early.
        if (i + 1 >= n)
            return false;
    }
    return false;
}
} // namespace

// A null image when the bytes do not decode, or when a JPEG lacks its end-of-image marker; other
// formats are left to the reader.
QImage decodeWholePicture(const QByteArray& bytes)
{
    QByteArray format;
    const QImage image = readByContent(bytes, &format);
    if (image.isNull())
        return image;
    if (format == "jpeg" && !jpegReachesItsEnd(bytes))
        return QImage();
    return image;
}

// The picture is fitted inside the box with its aspect ratio kept, enlarged as well as shrunk: 400
// by 300 in 200 by 200 becomes 200 by 150. Limits of zero or less return it unchanged.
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
    // A column of only whitespace bytes counts as no picture.
    return !bytes.trimmed().isEmpty();
}

void setPictureColumn(Recordset& rs, const QString& column, const QByteArray& bytes)
{
    rs.setValue(column, QVariant(bytes));
}

QString documentFOLDER()
{
    // The branch code becomes a folder name, so it must pass the same test as a picture file's
    // name.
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
    // Both separators, the drive colon, control characters and DEL are refused; all other
    // characters are accepted.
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
    // The built path is checked as a whole too, so a folder outside the document root also makes
    // this throw.
    checkPicturePath(path);
    return path;
}

void checkPicturePath(const QString& path)
{
    const QString p = QDir::fromNativeSeparators(path);
    const qsizetype slash = p.lastIndexOf(u'/');
    const QString folder = slash >= 0 ? p.left(slash + 1) : QString();
    // Any ".." component is refused outright, even one that would resolve back inside the root.
    const bool climbs = folder.split(u'/').contains(QStringLiteral(".."));
    if (!isPlainFileName(p.mid(slash + 1)) || climbs ||
        !underDocumentRoot(folder.isEmpty() ? QStringLiteral(".") : folder))
        throw AppError(QStringLiteral("File gambar \"%1\" ditolak: di luar folder dokumen.").arg(path));
}

SafeFile::Result writePictureBytes(const QString& path, const QByteArray& bytes)
{
    try {
        checkPicturePath(path);
    } catch (const AppError& e) {
        // The refusal's description becomes the failed result, so callers of this function never
        // see the exception.
        return {false, e.description()};
    }
    return SafeFile::write(path, bytes);
}

SafeFile::Result savePictureFile(const QImage& picture, const QString& path)
{
    if (picture.isNull() || path.isEmpty())
        return {false, QStringLiteral("tidak ada gambar")};
    QByteArray jpeg;
    QBuffer buf(&jpeg);
    buf.open(QIODevice::WriteOnly);
    // Always JPEG at quality 90, whatever suffix the path has, encoded in memory before anything
    // is written.
    QImageWriter writer(&buf, "jpg");
    writer.setQuality(90);
    if (!writer.write(picture))
        return {false, writer.errorString()};
    return writePictureBytes(path, jpeg);
}

QString notWrittenText(const QString& path, const QString& reason)
{
    // The path is shown with the platform's native separators.
    return QStringLiteral("File %1 tidak dapat ditulis: %2").arg(QDir::toNativeSeparators(path), reason);
}
