/*
 * Builds, shows and outputs the one-page picture preview. ImagePreview owns a screen-resolution A4
 * printer and a QPrintPreviewWidget on top of it. Whenever the preview refreshes, it calls
 * paintPage, which passes the whole paper rectangle to ImagePage::draw, so the screen, the print
 * dialog's printer and the PDF all lay the page out through ImagePage. setPage stores the contract
 * number, name and picture and then redraws. showIMAGEREPORT keeps a single preview in a guarded
 * pointer: it creates one when none is alive, otherwise reuses it, and then sizes and raises it as
 * an MDI subwindow or as a window of its own.
 */
#include "documents/imagereport.h"

#include "devices/imagefiles.h"
#include "documents/imagepage.h"
#include "shell/filedialog.h"
#include "shell/mdiutama.h"
#include "shell/msgbox.h"
#include "shell/windowplace.h"

#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QtMath>

namespace {
// The guarded pointer turns null once the preview, which deletes itself on close, is destroyed.
// The next showIMAGEREPORT then builds a fresh one.
QPointer<ImagePreview> current;

// What the preview's view keeps around the page (margins and the page's shadow).
constexpr int kPageRoom = 40;
// Without a picture the page shows at half its size.
constexpr double kEmptyScale = 0.5;

// A full page puts the painter's origin at the paper's corner, so a rectangle from (0,0) with the
// paper's size covers the whole sheet. The preview's printer and the print dialog's printer are
// both set up here, so their pages match.
void setUpPrinter(QPrinter* p)
{
    p->setPageSize(QPageSize(QPageSize::A4));
    p->setPageOrientation(QPageLayout::Portrait);
    p->setFullPage(true);
}
} // namespace

ImagePreview::ImagePreview(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ImagePreview"));
    setWindowTitle(ImagePage::kTitle);
    // QPrinter is not a QObject, so no parent frees it; the destructor deletes it.
    m_printer = new QPrinter(QPrinter::ScreenResolution);
    setUpPrinter(m_printer);
    m_preview = new QPrintPreviewWidget(m_printer, this);
    m_preview->setObjectName(QStringLiteral("preview"));
    // The preview asks for the page through this signal each time it refreshes, for example after
    // updatePreview in setPage.
    connect(m_preview, &QPrintPreviewWidget::paintRequested, this, &ImagePreview::paintPage);

    cmdPRINT = new QPushButton(QStringLiteral("Cetak"), this);
    cmdPRINT->setObjectName(QStringLiteral("cmdPRINT"));
    cmdPDF = new QPushButton(QStringLiteral("Simpan PDF"), this);
    cmdPDF->setObjectName(QStringLiteral("cmdPDF"));
    connect(cmdPRINT, &QPushButton::clicked, this, &ImagePreview::cmdPRINT_Click);
    connect(cmdPDF, &QPushButton::clicked, this, &ImagePreview::cmdPDF_Click);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdPRINT);
    buttons->addWidget(cmdPDF);
    buttons->addStretch();
    auto* all = new QVBoxLayout(this);
    all->addLayout(buttons);
    all->addWidget(m_preview, 1);
    // This is only the starting size; showIMAGEREPORT resizes from sizeHint when it places the
    // window on its own.
    resize(640, 820);
}

ImagePreview::~ImagePreview()
{
    delete m_printer;
}

void ImagePreview::setPage(const QString& nopk, const QString& nama, const QImage& picture)
{
    m_nopk = nopk;
    m_nama = nama;
    m_picture = picture;
    // updatePreview repaints through paintPage, so the new values must be stored before it runs.
    // fitInView then zooms so the whole page shows.
    m_preview->updatePreview();
    m_preview->fitInView();
}

int ImagePreview::pageCount() const
{
    return m_preview->pageCount();
}

// Lays the page out in printer device pixels and divides the picture's own width by the width it
// gets on the page. Example: a 300-pixel picture fitted 600 pixels wide gives 0.5, so a page drawn
// at half size shows the picture at 300 pixels. A null or empty picture gives kEmptyScale.
double ImagePreview::naturalScale() const
{
    const QSizeF paper = m_printer->paperRect(QPrinter::DevicePixel).size();
    const QRectF shown = ImagePage::layout(QRectF(QPointF(0, 0), paper), m_picture.size()).picture;
    if (shown.isEmpty())
        return kEmptyScale;
    return m_picture.width() / shown.width();
}

QSize ImagePreview::sizeHint() const
{
    // The page at naturalScale, plus kPageRoom for the view's margin and shadow, the layout's
    // margins, and the button row's height and spacing above the preview.
    const QSizeF page = m_printer->paperRect(QPrinter::DevicePixel).size() * naturalScale();
    const QMargins m = layout()->contentsMargins();
    const int buttons = cmdPRINT->sizeHint().height() + layout()->spacing();
    return QSize(qCeil(page.width()) + kPageRoom + m.left() + m.right(),
                 qCeil(page.height()) + kPageRoom + m.top() + m.bottom() + buttons);
}

double ImagePreview::pictureScale() const
{
    const QSizeF paper = m_printer->paperRect(QPrinter::DevicePixel).size();
    const QRectF shown = ImagePage::layout(QRectF(QPointF(0, 0), paper), m_picture.size()).picture;
    if (shown.isEmpty())
        return 0;
    // The preview's zoom counts printer dots against the screen's.
    const double view = m_preview->zoomFactor() * m_preview->logicalDpiY() / m_printer->logicalDpiY();
    // Example: zoom 0.5 with equal screen and printer DPI, and a 300-pixel picture shown 600
    // device pixels wide, gives 0.5 × 600 / 300 = 1, its own size. A null picture gives 0.
    return view * shown.width() / m_picture.width();
}

// Uses the paper of whichever printer is passed, the preview's or the high-resolution one, so the
// layout follows that device's pixels.
void ImagePreview::paintPage(QPrinter* printer)
{
    QPainter p(printer);
    const QRectF paper = printer->paperRect(QPrinter::DevicePixel);
    ImagePage::draw(p, QRectF(QPointF(0, 0), paper.size()), m_nopk, m_nama, m_picture);
}

void ImagePreview::cmdPRINT_Click()
{
    // A separate high-resolution printer for real output; m_printer only feeds the on-screen
    // preview.
    QPrinter printer(QPrinter::HighResolution);
    setUpPrinter(&printer);
    QPrintDialog dialog(&printer, this);
    // Cancelling the dialog prints nothing.
    if (dialog.exec() != QDialog::Accepted)
        return;
    paintPage(&printer);
}

void ImagePreview::cmdPDF_Click()
{
    // Suggests a file in the home folder named after the contract number. An empty path means the
    // dialog was cancelled.
    const QString path = FileDialog::getSaveFileName(
        this, ImagePage::kTitle, QDir::home().filePath(m_nopk + QStringLiteral(".pdf")), QStringLiteral("PDF (*.pdf)"));
    if (path.isEmpty())
        return;
    const SafeFile::Result written = ImagePage::writePdf(path, m_nopk, m_nama, m_picture);
    // A failed SafeFile::Result tests false and carries the reason shown in the message.
    if (!written)
        MsgBox::show(this,
                     QStringLiteral("File %1 gagal disimpan: %2").arg(QDir::toNativeSeparators(path), written.reason),
                     {}, MsgBox::Critical);
}

ImagePreview* showIMAGEREPORT(const QString& nopk, const QString& nama, const QByteArray& picture)
{
    // main may be null, and then the preview becomes a top-level window.
    mdiUTAMA* main = mdiUTAMA::instance();
    // added is true on the first call and after the previous preview was closed and deleted.
    const bool added = !current;
    if (added) {
        current = new ImagePreview;
        current->setAttribute(Qt::WA_DeleteOnClose);
        if (main) {
            QMdiSubWindow* sub = main->area()->addSubWindow(current);
            // The subwindow is deleted on close as well, so closing it leaves no empty frame in
            // the area.
            sub->setAttribute(Qt::WA_DeleteOnClose);
        }
    }
    // The old picture's size, so a new picture of the same size does not resize the window again.
    const QSize before = current->picture().size();
    current->setPage(nopk, nama, decodePicture(picture));
    // Sized for its picture when it opens, and again for a picture of another
    // size unless the user has maximised it.
    const bool place = added || current->picture().size() != before;
    // The parent is a QMdiSubWindow only when the preview was added to the main window's area.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(current->parentWidget())) {
        sub->show();
        if (place && !sub->isMaximized())
            placeInFrame(sub);
        main->area()->setActiveSubWindow(sub);
        sub->raise();
    } else if (place && !current->isMaximized()) {
        // Outside the main window the size comes from sizeHint, clipped to the primary screen's
        // free area, and the window is then centred.
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            current->resize(current->sizeHint().boundedTo(screen->availableGeometry().size()));
        placeCentred(current);
    }
    current->show();
    current->raise();
    current->activateWindow();
    return current;
}
