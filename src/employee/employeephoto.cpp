/*
 * The employee's face photo panel. It pairs a picture label with a CaptureSession that drives
 * START, SAVE PICT and STOP, and adds an upload path. m_kept names the file behind the picture
 * kept for saving. A saved signal that wrote its file sets m_kept, while a failed write or a stop
 * clears it. upload and showStored set it only after their file is written or shown, and clearPICT
 * clears it. holdsPhoto needs both a kept file and a picture on the label. The NIP is read through
 * the callback each time it is needed, so the field's current text is always used.
 */
#include "employee/employeephoto.h"

#include "data/apperror.h"
#include "devices/capturesession.h"
#include "devices/imagefiles.h"
#include "employee/employeeimages.h"
#include "shell/filedialog.h"
#include "shell/msgbox.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
const QString kFilter =
    QStringLiteral("JPEG File (*.jpeg);;JPG File (*.jpg);;GIF File (*.gif);;PNG File (*.png);;TIFF File (*.tif);;"
                   "BMP File (*.bmp);;All Files (*.*)");
} // namespace

EmployeePhoto::EmployeePhoto(std::function<QString()> nip, QWidget* parent, CameraFactory camera)
    : QGroupBox(QStringLiteral("FOTO"), parent), m_nip(std::move(nip)),
      m_cap(new CaptureSession(this, std::move(camera)))
{
    setObjectName(QStringLiteral("Picture1"));
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    // The label is half a camera frame plus 40 pixels each way, and its scaled contents stretch
    // any picture to fill it.
    Image1->setFixedSize(CaptureSession::kFrameWidth / 2 + 40, CaptureSession::kFrameHeight / 2 + 40);
    Image1->setFrameShape(QFrame::Box);
    Image1->setScaledContents(true);
    auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        // With auto-default off, pressing Enter in the window's fields does not press these
        // buttons.
        b->setAutoDefault(false);
        return b;
    };
    cmdSTART = button("cmdSTART", QStringLiteral("START (WebCam)"));
    cmdSAVE1 = button("cmdSAVE1", QStringLiteral("SAVE PICT"));
    cmdSTOP = button("cmdSTOP", QStringLiteral("STOP"));
    cmdLOAD = button("cmdLOAD", QStringLiteral("Upload.."));
    txtFILELOCATION1 = new QLineEdit(this);
    txtFILELOCATION1->setObjectName(QStringLiteral("txtFILELOCATION1"));
    // This hidden field holds the path last chosen by upload, set to empty when the dialog is
    // cancelled.
    txtFILELOCATION1->setVisible(false);

    auto* grid = new QGridLayout(this);
    grid->addWidget(Image1, 0, 0, 1, 2, Qt::AlignCenter);
    grid->addWidget(cmdSTART, 1, 0);
    grid->addWidget(cmdSAVE1, 1, 1);
    grid->addWidget(cmdSTOP, 2, 0);
    grid->addWidget(cmdLOAD, 2, 1);

    // The session gets the NIP through a lambda, so it reads the field at the moment it needs the
    // file name.
    m_cap->addSlot(Image1, cmdSTART, cmdSAVE1, cmdSTOP, [this] { return m_nip(); });
    // Upload is off while the camera runs, as START is.
    connect(m_cap, &CaptureSession::started, this, [this] { cmdLOAD->setEnabled(false); });
    connect(m_cap, &CaptureSession::saved, this, [this](int, bool written) {
        cmdLOAD->setEnabled(true);
        // A frame that did not reach its file stays on screen for SAVE PICT
        // to try again, but Save must not store an older file for it.
        if (written)
            keep(m_cap->pictureFile());
        else
            m_kept.clear();
    });
    connect(m_cap, &CaptureSession::stopped, this, [this] {
        cmdLOAD->setEnabled(true);
        m_kept.clear();
    });
    connect(cmdLOAD, &QPushButton::clicked, this, &EmployeePhoto::upload);
}

void EmployeePhoto::setFolder(const QString& folder)
{
    m_cap->sFOLDER = folder;
}

QString EmployeePhoto::photoFile(const QString& nip) const
{
    return pictureFilePath(m_cap->sFOLDER, nip + QStringLiteral(".jpg"));
}

void EmployeePhoto::keep(const QString& file)
{
    m_kept = file;
}

void EmployeePhoto::clearPICT()
{
    // A running capture is ended first and the label is emptied afterwards, whatever stopCapture
    // put back.
    if (isCapturing())
        stopCapture();
    clearPicture(Image1);
    m_kept.clear();
}

void EmployeePhoto::stopCapture()
{
    if (!isCapturing())
        return;
    m_cap->stopWORK();
    m_cap->onBUTTON();
    cmdLOAD->setEnabled(true);
    // Puts the kept file back on the label. Without one, or when it cannot be read, the label is
    // emptied and the file forgotten.
    if (m_kept.isEmpty() || !loadPicture(Image1, m_kept)) {
        clearPicture(Image1);
        m_kept.clear();
    }
}

bool EmployeePhoto::isCapturing() const
{
    return m_cap->isCapturing();
}

bool EmployeePhoto::holdsPhoto() const
{
    return !m_kept.isEmpty() && hasPicture(Image1);
}

void EmployeePhoto::showStored(const QString& nip)
{
    const std::optional<QByteArray> bytes = storedPhoto(nip);
    if (!bytes)
        return;
    const QString file = photoFile(nip);
    // The file is kept only when the stored bytes were shown through it. An AppError from
    // photoFile is not caught here, unlike in upload.
    if (showStoredPicture(this, *bytes, file, Image1))
        keep(file);
}

void EmployeePhoto::upload()
{
    const QString nip = m_nip();
    // Without a NIP the photo file has no name, so nothing happens.
    if (nip.isEmpty())
        return;
    const QString chosen =
        FileDialog::getOpenFileName(window(), QStringLiteral("Pilih File gambar"), QString(), kFilter);
    txtFILELOCATION1->setText(chosen);
    if (chosen.isEmpty())
        return;
    const std::optional<QImage> loaded = loadUploadedPicture(chosen, this);
    if (!loaded)
        return;
    // Example: a 1600-pixel-wide upload is written and shown 800 pixels wide.
    const QImage image = fitUpload(*loaded);
    QString file;
    // photoFile throws AppError for a NIP that is not a plain file name, and then nothing is
    // written.
    try {
        file = photoFile(nip);
    } catch (const AppError& e) {
        MsgBox::show(this, e.description());
        return;
    }
    // The file is written before the label and m_kept change, so a save never points at a file
    // that failed.
    const SafeFile::Result written = savePictureFile(image, file);
    if (!written) {
        tellNotWritten(this, file, written.reason);
        return;
    }
    Image1->setPixmap(QPixmap::fromImage(image));
    keep(file);
}
