#pragma once
#include <QByteArray>
#include <QImage>
#include <QString>
#include <QWidget>

class QPrintPreviewWidget;
class QPrinter;
class QPushButton;

// The preview "Tampilan Gambar" of one stored picture: one A4 page with the
// contract number, the name and the picture, to print or save as PDF.
class ImagePreview : public QWidget {
    Q_OBJECT
public:
    explicit ImagePreview(QWidget* parent = nullptr);
    ~ImagePreview() override;

    // Shows another picture in this preview.
    void setPage(const QString& nopk, const QString& nama, const QImage& picture);
    QString nopk() const { return m_nopk; }
    QString nama() const { return m_nama; }
    QImage picture() const { return m_picture; }
    // Pages the preview holds (always one once a picture is set).
    int pageCount() const;
    // The whole page, with the picture shown at its own size.
    QSize sizeHint() const override;
    // The picture's shown width over its own width (1 at its own size).
    double pictureScale() const;

    // Asks for a printer and prints the page.
    void cmdPRINT_Click();
    // Asks for a file name and writes the page as PDF.
    void cmdPDF_Click();

private:
    void paintPage(QPrinter* printer);
    // The view's scale, page pixels to screen pixels, at which the picture shows at its own size.
    double naturalScale() const;

    QPrintPreviewWidget* m_preview;
    QPrinter* m_printer;
    QPushButton* cmdPRINT;
    QPushButton* cmdPDF;
    QString m_nopk, m_nama;
    QImage m_picture;
};

// Shows the picture bytes enlarged with the contract number and the name, in
// the main window (on its own without one). The picture is taken in memory;
// no table is written. Returns the preview, reused from one call to the next.
ImagePreview* showIMAGEREPORT(const QString& nopk, const QString& nama, const QByteArray& picture);
