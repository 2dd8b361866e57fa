/*
 * Turns a Table into CSV bytes or into pages on any QPagedPaintDevice, PDF included. Layout
 * measures with the painter's device: it computes column widths once when built, then paginate
 * picks each page's first row. paintPage and paintExtraPage draw with the same height functions,
 * so measuring and painting must change together. paintTable drives it: A4 layout, begin,
 * paginate, the table's pages, an optional last page drawn by the caller's PagePainter, then end.
 * Files go through save, which logs the reason and throws AppError when writing fails.
 */
#include "reports/recapexport.h"

#include "data/apperror.h"
#include "data/logcategories.h"
#include "data/safefile.h"

#include <QBuffer>
#include <QDir>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QTextOption>

namespace Recap {
namespace {

// Written whole or not at all (see SafeFile); the reason comes first.
void save(const QString& path, const QByteArray& bytes)
{
    const SafeFile::Result r = SafeFile::write(path, bytes);
    if (!r) {
        // The same message is logged and carried by the AppError, so the caller can show it
        // unchanged.
        const QString message =
            QStringLiteral("File %1 gagal disimpan: %2").arg(QDir::toNativeSeparators(path), r.reason);
        qCWarning(lcExport).noquote() << message;
        throw AppError(message);
    }
    qCInfo(lcExport).noquote() << "written:" << path;
}

// Sizes on paper, in millimetres and points.
constexpr double kMarginMm = 12.0;
constexpr double kPadMm = 0.8;
constexpr double kTitlePt = 12.0;
constexpr double kTextPt = 8.0;

class Layout {
public:
    Layout(QPainter& p, QPagedPaintDevice* dev, const Table& t) : m_p(p), m_t(t)
    {
        // Device dots per millimetre: about 11.8 at the PDF's 300 dpi, so the 0.8 mm padding is
        // about 9.4 dots.
        m_mm = dev->logicalDpiY() / 25.4;
        m_width = dev->width();
        m_height = dev->height();
        m_pad = kPadMm * m_mm;
        m_text = m_p.font();
        m_text.setPointSizeF(kTextPt);
        m_bold = m_text;
        m_bold.setBold(true);
        m_title = m_bold;
        m_title.setPointSizeF(kTitlePt);
        double x = 0;
        for (double cw : columnWidths()) {
            m_cols.append(QRectF(x, 0, cw, 0));
            x += cw;
        }
        m_wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        // Every page keeps one text line plus padding at its bottom for the page number.
        m_footer = lineHeight(m_text) + 2 * m_pad;
    }

    // Splits the rows into pages; the result holds the first row of each page.
    QList<int> paginate()
    {
        QList<int> starts{0};
        double y = headerHeight(true);
        for (int r = 0; r < m_t.rows.size(); ++r) {
            const double h = rowHeight(m_t.rows.at(r), m_text);
            // A row that would cross the footer starts a new page only when the page already holds
            // a row. The first row after a header always stays, so a row taller than a page is
            // placed alone instead of looping. Only the first page's header includes the summary.
            if (y + h > bodyBottom() && y > headerHeight(starts.size() == 1) + 0.5) {
                starts << r;
                y = headerHeight(false);
            }
            y += h;
        }
        return starts;
    }

    void paintPage(int page, int pages, int from, int to)
    {
        double y = paintHeader(page == 0);
        for (int r = from; r < to; ++r) {
            const QStringList& row = m_t.rows.at(r);
            const double h = rowHeight(row, m_text);
            // marked may be shorter than rows; rows without an entry count as unmarked.
            if (r < m_t.marked.size() && m_t.marked.at(r))
                m_p.fillRect(QRectF(0, y, m_width, h), QColor(235, 235, 235));
            paintCells(row, y, h, m_text);
            y += h;
        }
        paintFooter(page, pages);
    }

    // The page of the extra content: the header and the footer around it.
    QRectF paintExtraPage(int page, int pages)
    {
        // This page has no summary and no column headers; the area runs from below the title lines
        // down to the footer.
        const double top = paintHeader(false, false);
        paintFooter(page, pages);
        return QRectF(0, top, m_width, bodyBottom() - top);
    }

private:
    double lineHeight(const QFont& f) const { return QFontMetricsF(f, m_p.device()).height(); }

    // The page's width shared in proportion to the table's widths, but each
    // column at least as wide as the longest word of its header, so that a
    // header breaks between its words and never inside one.
    QList<double> columnWidths() const
    {
        const qsizetype n = m_t.columns.size();
        const QFontMetricsF fm(m_bold, m_p.device());
        QList<double> weight(n), least(n), out(n, 0.0);
        for (qsizetype c = 0; c < n; ++c) {
            // Columns beyond the given widths weigh 10.
            weight[c] = c < m_t.widths.size() ? m_t.widths.at(c) : 10;
            for (const QString& word : m_t.columns.at(c).split(u' ', Qt::SkipEmptyParts))
                least[c] = qMax(least[c], fm.horizontalAdvance(word) + 2 * m_pad + 1);
        }
        // Columns held at their least width leave the rest to the others.
        QList<bool> held(n, false);
        // Example: a page 2000 wide, weights 1 and 9, least widths 300 and 100. The first pass
        // gives 200 and 1800; the first column is below its least, so it is held at 300 and the
        // pass repeats with 1700 left for weight 9. A pass that holds no new column ends the loop,
        // so there are at most n+1 passes.
        for (bool changed = true; changed;) {
            changed = false;
            double room = m_width, share = 0;
            for (qsizetype c = 0; c < n; ++c) {
                if (held[c])
                    room -= least[c];
                else
                    share += weight[c];
            }
            for (qsizetype c = 0; c < n; ++c) {
                // qMax keeps the division defined when every column is held and no weight remains.
                out[c] = held[c] ? least[c] : room * weight[c] / qMax(1.0, share);
                if (!held[c] && out[c] < least[c]) {
                    held[c] = true;
                    changed = true;
                }
            }
        }
        return out;
    }
    double bodyBottom() const { return m_height - m_footer; }

    double textHeight(const QString& s, const QFont& f, double width) const
    {
        m_p.setFont(f);
        // Measured with a practically unlimited height, so the result is the full height of the
        // wrapped text; an empty string still counts as one line.
        const QRectF r = m_p.boundingRect(QRectF(0, 0, width, 1e7), s, m_wrap);
        return qMax(r.height(), lineHeight(f));
    }

    double rowHeight(const QStringList& row, const QFont& f) const
    {
        double h = lineHeight(f);
        for (int c = 0; c < m_cols.size() && c < row.size(); ++c)
            h = qMax(h, textHeight(row.at(c), f, m_cols.at(c).width() - 2 * m_pad));
        return h + 2 * m_pad;
    }

    void paintCells(const QStringList& row, double y, double h, const QFont& f)
    {
        m_p.setFont(f);
        // Width 0 is Qt's cosmetic pen: one device pixel at any scale.
        m_p.setPen(QPen(Qt::black, 0));
        for (int c = 0; c < m_cols.size(); ++c) {
            const QRectF cell(m_cols.at(c).x(), y, m_cols.at(c).width(), h);
            m_p.drawRect(cell);
            if (c < row.size())
                m_p.drawText(cell.adjusted(m_pad, m_pad, -m_pad, -m_pad), row.at(c), m_wrap);
        }
    }

    double summaryHeight() const
    {
        double h = 0;
        for (const QString& s : m_t.summary)
            h += textHeight(s, m_text, m_width);
        return h;
    }

    double headerHeight(bool first) const
    {
        // Must add up exactly as paintHeader draws: the title plus a pad, two bold lines and three
        // pads, then on the first page the summary and two pads, then the column row.
        double h = lineHeight(m_title) + 2 * lineHeight(m_bold) + m_pad * 4;
        if (first)
            h += summaryHeight() + m_pad * 2;
        return h + rowHeight(m_t.columns, m_bold);
    }

    // Title, branch and period; the summary on the first page; then the column headers.
    double paintHeader(bool first, bool columns = true)
    {
        double y = 0;
        m_p.setPen(Qt::black);
        m_p.setFont(m_title);
        m_p.drawText(QRectF(0, y, m_width, lineHeight(m_title)), Qt::AlignLeft | Qt::AlignVCenter, m_t.title);
        y += lineHeight(m_title) + m_pad;
        m_p.setFont(m_bold);
        for (const QString& line :
             {QStringLiteral("CABANG : ") + m_t.branch, QStringLiteral("PERIODE : ") + m_t.period}) {
            m_p.drawText(QRectF(0, y, m_width, lineHeight(m_bold)), Qt::AlignLeft | Qt::AlignVCenter, line);
            y += lineHeight(m_bold);
        }
        y += m_pad * 3;
        if (first) {
            m_p.setFont(m_text);
            for (const QString& s : m_t.summary) {
                const double h = textHeight(s, m_text, m_width);
                m_p.drawText(QRectF(0, y, m_width, h), s, m_wrap);
                y += h;
            }
            y += m_pad * 2;
        }
        if (!columns)
            return y;
        const double h = rowHeight(m_t.columns, m_bold);
        m_p.fillRect(QRectF(0, y, m_width, h), QColor(210, 220, 235));
        paintCells(m_t.columns, y, h, m_bold);
        return y + h;
    }

    void paintFooter(int page, int pages)
    {
        m_p.setFont(m_text);
        m_p.setPen(Qt::black);
        m_p.drawText(QRectF(0, m_height - m_footer, m_width, m_footer), Qt::AlignRight | Qt::AlignBottom,
                     QStringLiteral("Halaman %1 dari %2").arg(page + 1).arg(pages));
    }

    QPainter& m_p;
    const Table& m_t;
    double m_mm = 1;
    double m_width = 0;
    double m_height = 0;
    double m_pad = 0;
    double m_footer = 0;
    QFont m_text, m_bold, m_title;
    QList<QRectF> m_cols;
    QTextOption m_wrap;
};

} // namespace

QString csvField(const QString& text)
{
    QString quoted = text;
    // A cell a spreadsheet would run as a formula is kept as text.
    static const QString formulaStart = QStringLiteral("=+-@\t\r");
    // Example: "=SUM(A1)" becomes "'=SUM(A1)", and a text starting with + or - gets the same
    // apostrophe. A field holding a comma, quote or line break is wrapped in double quotes, with
    // each inner double quote doubled.
    if (!quoted.isEmpty() && formulaStart.contains(quoted.front()))
        quoted.prepend(u'\'');
    if (!quoted.contains(u',') && !quoted.contains(u'"') && !quoted.contains(u'\n') && !quoted.contains(u'\r'))
        return quoted;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QByteArray csvBytes(const Table& t)
{
    QByteArray out("\xEF\xBB\xBF");
    auto line = [&](const QStringList& fields) {
        QStringList quoted;
        for (const QString& f : fields)
            quoted << csvField(f);
        // Fields are joined by commas and each line ends with CR LF, the header line first.
        out += quoted.join(u',').toUtf8() + "\r\n";
    };
    line(t.columns);
    for (const QStringList& row : t.rows)
        line(row);
    return out;
}

void writeCsv(const Table& t, const QString& path)
{
    save(path, csvBytes(t));
}

int paintTable(QPagedPaintDevice* device, const Table& t, const PagePainter& extra)
{
    // A4 portrait with 12 mm margins is set before painting begins, so Layout measures the final
    // page.
    device->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                      QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm), QPageLayout::Millimeter));
    QPainter p;
    if (!p.begin(device))
        throw AppError(QStringLiteral("Halaman tidak dapat dibuat."));
    Layout layout(p, device, t);
    const QList<int> starts = layout.paginate();
    // The count includes the extra page, so every footer reads "Halaman n dari N" with the same N;
    // with no rows, paginate still gives one page of headers.
    const int pages = int(starts.size()) + (extra ? 1 : 0);
    for (int i = 0; i < starts.size(); ++i) {
        if (i > 0)
            device->newPage();
        // The last page runs to the end of the rows.
        const int to = i + 1 < starts.size() ? starts.at(i + 1) : int(t.rows.size());
        layout.paintPage(i, pages, starts.at(i), to);
    }
    if (extra) {
        device->newPage();
        const QRectF area = layout.paintExtraPage(pages - 1, pages);
        // The extra painter works on a saved state, so its pen, font or transform changes are
        // undone before end.
        p.save();
        extra(p, area);
        p.restore();
    }
    if (!p.end())
        throw AppError(QStringLiteral("Halaman tidak dapat diselesaikan."));
    return pages;
}

int writePdf(const Table& t, const QString& path, const PagePainter& extra)
{
    // Made in memory, then written whole.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    int pages = 0;
    {
        // The writer lives only in this block, so it is gone before the bytes reach save; a
        // painting error throws before any file is written.
        QPdfWriter pdf(&buffer);
        pdf.setResolution(300);
        pdf.setTitle(t.title + QStringLiteral(" - ") + t.period);
        pdf.setCreator(QStringLiteral("TAMVIRA"));
        pages = paintTable(&pdf, t, extra);
    }
    save(path, bytes);
    return pages;
}

} // namespace Recap
