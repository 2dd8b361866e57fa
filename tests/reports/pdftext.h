#pragma once
// Reads a PDF back as poppler's pdftotext sees it, so tests judge the file a
// reader gets rather than the code that drew it.
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

namespace PdfText {

struct Word {
    QString text;
    double xMin, yMin, xMax, yMax;
};

inline QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QStringLiteral("<%1 failed: %2>").arg(program, QString::fromLocal8Bit(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The text of one page (from 1), in reading order.
inline QString page(const QString& file, int n)
{
    return run(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QString::number(n), QStringLiteral("-l"),
                                             QString::number(n), QStringLiteral("-layout"), file, QStringLiteral("-")});
}

inline int pages(const QString& file)
{
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(run(QStringLiteral("pdfinfo"), {file}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Every word with its box in points, and the page width.
inline QList<Word> words(const QString& file, double* pageWidth = nullptr)
{
    const QString html = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")});
    if (pageWidth) {
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("<page width=\"([\\d.]+)\"")).match(html);
        *pageWidth = m.hasMatch() ? m.captured(1).toDouble() : -1;
    }
    QList<Word> out;
    static const QRegularExpression re(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    for (auto it = re.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out.append({m.captured(5), m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                    m.captured(4).toDouble()});
    }
    return out;
}

} // namespace PdfText
