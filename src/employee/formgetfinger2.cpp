/*
 * Shows a dialog that captures one fingerprint picture from the station's reader for the employee
 * in sNIK, saves it as JPEG, or loads the stored one back into the picture box. RUN asks the
 * reader to capture and sets bRUNNING. The reader's captured, failed and unplugged signals clear
 * it, and captured and failed are ignored unless it is set, so a result arriving after CANCEL or a
 * close is dropped. The picture box is the one holder of the sample: a capture is scaled into it,
 * Load fills it and Save encodes what it shows.
 */
#include "employee/formgetfinger2.h"

#include "data/apperror.h"
#include "devices/fingerreader.h"
#include "devices/imagefiles.h"
#include "employee/employeeimages.h"
#include "shell/installation.h"
#include "shell/msgbox.h"
#include "shell/windowplace.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace {
const QString kTamvira = QStringLiteral("Tamvira");
} // namespace

formGETFINGER2::formGETFINGER2(QWidget* parent, EmployeeDevices devices)
    : QDialog(parent), m_devices(std::move(devices)), m_reader(m_devices.reader)
{
    setObjectName(QStringLiteral("formGETFINGER2"));
    setWindowTitle(QStringLiteral("::. appl TAMVIRA FINANCE"));

    auto* heading = new QLabel(QStringLiteral("Get Image Finger"), this);
    heading->setObjectName(QStringLiteral("lblHEADING"));
    QFont f = heading->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 4);
    heading->setFont(f);
    picSample = new QLabel(this);
    picSample->setObjectName(QStringLiteral("picSample"));
    // The box size also fixes the stored picture: onCaptured scales every capture to exactly 160
    // by 200 pixels, ignoring the aspect ratio.
    picSample->setFixedSize(160, 200);
    picSample->setFrameShape(QFrame::Box);
    auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        // Keeps Return from clicking whichever of these buttons has the focus, as QDialog would do
        // for auto-default buttons.
        b->setAutoDefault(false);
        return b;
    };
    cmdRUN = button("cmdRUN", QStringLiteral("RUN"));
    cmdCANCEL = button("cmdCANCEL", QStringLiteral("CANCEL"));
    cmdSAVE = button("cmdSAVE", QStringLiteral("Save"));
    cmdLOAD = button("cmdLOAD", QStringLiteral("Load Finger"));
    auto label = [this](const char* name) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setMinimumWidth(220);
        return l;
    };
    lblUSER = label("lblUSER");
    lblMessages = label("lblMessages");
    lblEvents = label("lblEvents");

    auto* grid = new QGridLayout(this);
    grid->addWidget(heading, 0, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("NIP/Nama  :"), this), 1, 0);
    grid->addWidget(lblUSER, 1, 1, 1, 2);
    grid->addWidget(picSample, 2, 0, 4, 1);
    grid->addWidget(cmdRUN, 2, 1);
    grid->addWidget(cmdCANCEL, 2, 2);
    grid->addWidget(cmdSAVE, 3, 1);
    grid->addWidget(cmdLOAD, 3, 2);
    grid->addWidget(lblMessages, 4, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Events"), this), 6, 0);
    grid->addWidget(lblEvents, 6, 1, 1, 2);

    connect(cmdRUN, &QPushButton::clicked, this, &formGETFINGER2::cmdRUN_Click);
    connect(cmdCANCEL, &QPushButton::clicked, this, &formGETFINGER2::cmdCANCEL_Click);
    connect(cmdSAVE, &QPushButton::clicked, this, &formGETFINGER2::cmdSAVE_Click);
    connect(cmdLOAD, &QPushButton::clicked, this, &formGETFINGER2::cmdLOAD_Click);
    // Without a reader no device signals are wired, and RUN only reports that the reader is
    // missing.
    if (m_reader) {
        connect(m_reader, &FingerReader::plugged, this,
                [this] { lblEvents->setText(QStringLiteral("Device connected")); });
        connect(m_reader, &FingerReader::unplugged, this, [this] {
            lblEvents->setText(QStringLiteral("Device disconnected"));
            bRUNNING = false; // the reader ended the capture
        });
        connect(m_reader, &FingerReader::captured, this, &formGETFINGER2::onCaptured);
        connect(m_reader, &FingerReader::failed, this, [this](const QString& error) {
            // A failure that arrives with no capture running, such as one after CANCEL, leaves the
            // labels as they are.
            if (!bRUNNING)
                return;
            bRUNNING = false;
            lblEvents->setText(QStringLiteral("Error is ") + error);
        });
    }
}

formGETFINGER2::~formGETFINGER2()
{
    // Covers a destruction that did not pass through done(), so the reader is not left capturing
    // for a dialog that is gone.
    if (bRUNNING && m_reader)
        m_reader->cancel();
}

void formGETFINGER2::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // showEvent runs on every show; m_loaded limits Form_Load, and with it the centring and the
    // finger panel, to the first one.
    if (m_loaded)
        return;
    m_loaded = true;
    Form_Load();
}

void formGETFINGER2::Form_Load()
{
    adjustSize();
    placeCentred(this);
    bRUNNING = false;
    cmdSAVE->setEnabled(false);
    QString shown = nmUSER;
    // Only trailing spaces are dropped: "0012 / NAME   " shows as "0012 / NAME".
    while (shown.endsWith(u' '))
        shown.chop(1);
    lblUSER->setText(shown);
    if (m_devices.fingerPanel && m_reader)
        if (QWidget* panel = m_devices.fingerPanel(m_reader, sNIK, nmUSER.section(QStringLiteral(" / "), 1))) {
            panel->setParent(this);
            // The layout is the QGridLayout built in the constructor; row 7 puts the panel under
            // the Events row, across all three columns.
            static_cast<QGridLayout*>(layout())->addWidget(panel, 7, 0, 1, 3);
        }
}

void formGETFINGER2::cmdRUN_Click()
{
    lblMessages->setText(QStringLiteral("Put your finger on the sensor"));
    // The old picture and events are cleared before the reader checks, so even a RUN that stops
    // early blanks them.
    clearPicture(picSample);
    lblEvents->clear();
    if (!m_reader) {
        MsgBox::show(this, QStringLiteral("No fingerprint reader of kind \"%1\" in this program.")
                               .arg(Installation::current().reader));
        return;
    }
    if (!m_reader->isPlugged()) {
        lblEvents->setText(QStringLiteral("Device disconnected"));
        return;
    }
    // The flag is set before capture() so that a captured signal emitted during the call is still
    // accepted.
    bRUNNING = true;
    m_reader->capture();
}

void formGETFINGER2::onCaptured(const QImage& picture)
{
    if (!bRUNNING)
        return;
    // Cleared first so that any second captured signal for the same run is ignored.
    bRUNNING = false;
    lblEvents->setText(QStringLiteral("Done"));
    // The sample as the box shows it: the picture stored is that size.
    picSample->setPixmap(
        QPixmap::fromImage(picture.scaled(picSample->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    cmdSAVE->setEnabled(true);
}

void formGETFINGER2::cmdSAVE_Click()
{
    if (!hasPicture(picSample)) {
        MsgBox::show(this, QStringLiteral("Finger belum di Loading....."), kTamvira, MsgBox::Information);
        return;
    }
    try {
        // On an AppError the picture stays in the box and Save stays enabled, so the user can try
        // again.
        storeFingerImage(sNIK, jpegBytes(pictureOf(picSample)));
    } catch (const AppError& e) {
        MsgBox::show(this, e.description(), QStringLiteral("Error"), MsgBox::Critical);
        return;
    }
    MsgBox::show(this, QStringLiteral("Finger berhasil disimpan"), kTamvira, MsgBox::Information);
    // After a successful save the box is emptied and Save disabled, so the same sample is not
    // stored twice unless it is captured or loaded again.
    cmdSAVE->setEnabled(false);
    clearPicture(picSample);
    lblEvents->clear();
    lblMessages->clear();
}

void formGETFINGER2::cmdLOAD_Click()
{
    try {
        const std::optional<QByteArray> bytes = storedFingerImage(sNIK);
        // When no picture is stored, the box keeps what it had and no message is shown.
        if (!bytes)
            return;
        const QImage img = decodePicture(*bytes);
        // Bytes that do not decode clear the box instead of keeping an older picture.
        picSample->setPixmap(img.isNull() ? QPixmap() : QPixmap::fromImage(img));
    } catch (const AppError& e) {
        MsgBox::show(this, e.description(), QStringLiteral("Error"), MsgBox::Critical);
    }
}

void formGETFINGER2::cmdCANCEL_Click()
{
    // The reader is asked to cancel only while a capture runs. In every case the box, the events
    // and Save are reset.
    if (bRUNNING) {
        if (m_reader)
            m_reader->cancel();
        lblMessages->setText(QStringLiteral("Operation canceled"));
        bRUNNING = false;
    }
    clearPicture(picSample);
    lblEvents->clear();
    cmdSAVE->setEnabled(false);
}

void formGETFINGER2::done(int result)
{
    // A capture left running writes nothing after the window closes.
    if (bRUNNING && m_reader)
        m_reader->cancel();
    // done() handles accept, reject and Escape alike. Clearing the flag keeps the destructor from
    // cancelling a second time.
    bRUNNING = false;
    QDialog::done(result);
}
