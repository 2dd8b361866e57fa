/*
 * Runs the consumer-photo window: a contract number typed into txtNOPK is completed with the
 * branch code and looked up, and the consumer's name, note and any stored face are shown. The
 * webcam then captures into the single slot Image1, saving each frame to a file named from the
 * contract number. SAVE DATA reads that file back and stores its bytes as the consumer's face. The
 * document folder lives in the capture session's sFOLDER and is recomputed on every activation, so
 * the picture paths and the capture slot use the same folder.
 */
#include "documents/formcs.h"

#include "data/apperror.h"
#include "devices/capturesession.h"
#include "devices/imagefiles.h"
#include "documents/consumerphoto.h"
#include "documents/contractnumber.h"
#include "shell/globals.h"
#include "shell/leavecheck.h"
#include "shell/msgbox.h"
#include "shell/textinput.h"
#include "shell/windowplace.h"

#include <QCloseEvent>
#include <QDir>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Caption of the refusal shown when a contract number has no consumer row.
const QString kTamvira = QStringLiteral("Tamvira");
} // namespace

formCS::formCS(QWidget* parent, CameraFactory camera) : QWidget(parent)
{
    setObjectName(QStringLiteral("formCS"));
    setWindowTitle(QStringLiteral("::. appl TAMVIRA FINANCE"));
    m_capture = new CaptureSession(this, std::move(camera));
    m_capture->frameTimer()->setObjectName(QStringLiteral("Timer1"));
    buildControls();

    // The slot's file name is read from the number box at save time: a valid contract number plus
    // the consumer-photo suffix, otherwise an empty name.
    m_capture->addSlot(Image1, cmdSTART1, cmdSAVE1, cmdSTOP1, [this] {
        const QString n = txtNOPK->text();
        return isContractNumber(n) ? n + ConsumerPhoto::kSuffix : QString();
    });
    // A new capture must not leave the older photo file ready to be stored.
    connect(m_capture, &CaptureSession::started, this, [this] { cmdSAVE->setEnabled(false); });
    connect(m_capture, &CaptureSession::saved, this, [this](int, bool written) {
        // A frame that did not reach its file stays on screen for SAVE PICT
        // to try again, but cannot be stored: an older file of that name
        // would be stored instead.
        if (written && hasPicture(Image1))
            cmdSAVE->setEnabled(true);
    });
    // When the camera stops, START and CANCEL come back on through onBUTTON.
    connect(m_capture, &CaptureSession::stopped, this, [this] { onBUTTON(); });
    connect(cmdSAVE, &QPushButton::clicked, this, &formCS::cmdSAVE_Click);
    connect(cmdCANCEL, &QPushButton::clicked, this, &formCS::cmdCANCEL_Click);

    TextInput::apply(txtNOPK, TextInput::EnterMovesOn | TextInput::DigitsOnly);
    // The check puts the focus back itself when it refuses.
    auto* leave = new LeaveCheck(this);
    // validateNOPK shows its own message and moves the focus back when it refuses, so the watcher
    // is always told the box may be left.
    leave->watch(txtNOPK, [this] {
        validateNOPK();
        return true;
    });

    // The window opens empty: nothing to cancel, every capture button off, the folder computed
    // once.
    cmdCANCEL->setEnabled(false);
    commBUTTONOFF();
    Form_Activate();
    txtNOPK->setFocus();
}

formCS::~formCS()
{
    m_capture->stopWORK();
}

void formCS::buildControls()
{
    // Each control is given an object name equal to its field name.
    auto label = [this](const char* name, const QString& text = {}) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    auto button = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    QLabel* Label1 = label("Label1", QStringLiteral("FOTO KONSUMEN"));
    QFont head = Label1->font();
    head.setPointSize(14);
    head.setBold(true);
    Label1->setFont(head);
    Label1->setAlignment(Qt::AlignCenter);
    QLabel* Label26 = label("Label26", QStringLiteral("NO. PK"));
    QLabel* Label27 = label("Label27", QStringLiteral(":"));
    txtNOPK = new QLineEdit(this);
    txtNOPK->setObjectName(QStringLiteral("txtNOPK"));
    txtNOPK->setMaxLength(kContractNumberLength);
    lblNAMA = label("lblNAMA");
    txtKET = new QLineEdit(this);
    txtKET->setObjectName(QStringLiteral("txtKET"));

    auto* Picture1 = new QFrame(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setFrameShape(QFrame::Box);
    Image1 = new QLabel(Picture1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setScaledContents(true);
    // The frame has a fixed 352 by 288 size and scaled contents, so every captured or loaded
    // picture is stretched to that box.
    Image1->setFixedSize(352, 288);
    auto* frameBox = new QVBoxLayout(Picture1);
    frameBox->setContentsMargins(2, 2, 2, 2);
    frameBox->addWidget(Image1);

    cmdSTART1 = button("cmdSTART1", QStringLiteral("START"));
    cmdSAVE1 = button("cmdSAVE1", QStringLiteral("SAVE PICT"));
    cmdSTOP1 = button("cmdSTOP1", QStringLiteral("STOP"));
    cmdSAVE = button("cmdSAVE", QStringLiteral("SAVE DATA"));
    cmdCANCEL = button("cmdCANCEL", QStringLiteral("CANCEL"));

    auto* grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0, 1, 3);
    grid->addWidget(Label26, 1, 0);
    grid->addWidget(Label27, 1, 1);
    grid->addWidget(txtNOPK, 1, 2);
    grid->addWidget(lblNAMA, 2, 2);
    grid->addWidget(txtKET, 3, 2);
    grid->addWidget(Picture1, 4, 0, 1, 3, Qt::AlignHCenter);
    auto* capture = new QHBoxLayout;
    for (QPushButton* b : {cmdSTART1, cmdSAVE1, cmdSTOP1})
        capture->addWidget(b);
    grid->addLayout(capture, 5, 0, 1, 3);
    auto* actions = new QHBoxLayout;
    actions->addStretch();
    actions->addWidget(cmdSAVE);
    actions->addWidget(cmdCANCEL);
    grid->addLayout(actions, 6, 0, 1, 3);

    // Tab runs from the number through the note, the three capture buttons, then SAVE DATA and
    // CANCEL.
    setTabOrder(txtNOPK, txtKET);
    setTabOrder(txtKET, cmdSTART1);
    setTabOrder(cmdSTART1, cmdSAVE1);
    setTabOrder(cmdSAVE1, cmdSTOP1);
    setTabOrder(cmdSTOP1, cmdSAVE);
    setTabOrder(cmdSAVE, cmdCANCEL);
}

QString formCS::sFOLDER() const
{
    return m_capture->sFOLDER;
}

void formCS::Form_Activate()
{
    // A branch code that cannot name a folder leaves none: the next picture
    // step then fails with the description.
    try {
        // documentFOLDER throws AppError when the branch code cannot name a folder. The folder is
        // then cleared rather than left pointing at an older branch's folder.
        m_capture->sFOLDER = documentFOLDER();
    } catch (const AppError&) {
        m_capture->sFOLDER.clear();
        return;
    }
    // A missing folder is created here, so captures and photoFile can write into it.
    if (!QDir(m_capture->sFOLDER).exists())
        CreateNewDirectory(m_capture->sFOLDER);
}

bool formCS::event(QEvent* e)
{
    // Each activation recomputes the folder, since the branch behind documentFOLDER may have
    // changed while the window was in the background.
    if (e->type() == QEvent::WindowActivate)
        Form_Activate();
    return QWidget::event(e);
}

void formCS::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // The folder is refreshed on every show. The placement below runs only on the first show,
    // guarded by m_placed.
    Form_Activate();
    if (m_placed)
        return;
    m_placed = true;
    // Inside the main frame the frame places it; alone, the screen does.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        connect(sub, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates, Qt::WindowStates now) {
            if (now & Qt::WindowActive)
                Form_Activate();
        });
    else
        placeCentred(this);
    txtNOPK->setFocus();
}

void formCS::closeEvent(QCloseEvent* e)
{
    m_capture->stopWORK();
    QWidget::closeEvent(e);
}

QString formCS::photoFile(const QString& nopk) const
{
    // The path is the folder plus contract number, consumer-photo suffix and ".jpg". This is the
    // same name the capture slot writes, apart from the extension, which is added here.
    return pictureFilePath(m_capture->sFOLDER, nopk + ConsumerPhoto::kSuffix + QStringLiteral(".jpg"));
}

void formCS::commBUTTONOFF()
{
    for (QPushButton* b : {cmdSTART1, cmdSAVE1, cmdSTOP1, cmdSAVE})
        b->setEnabled(false);
    clearPicture(Image1);
    // Besides emptying Image1, the session is told to drop any frame it holds but has not saved.
    m_capture->clearUnsaved();
}

void formCS::onBUTTON()
{
    m_capture->onBUTTON();
    cmdCANCEL->setEnabled(true);
}

void formCS::clearPICT()
{
    commBUTTONOFF();
}

void formCS::CLEAR_TEXT()
{
    commBUTTONOFF();
    txtNOPK->clear();
    txtKET->clear();
    lblNAMA->clear();
    txtNOPK->setEnabled(true);
}

void formCS::refuse(const QString& text, const QString& caption, int icon)
{
    // Every refusal also empties the number box and puts the focus back on it, so the user retypes
    // the number.
    MsgBox::show(this, text, caption, MsgBox::Icon(icon));
    txtNOPK->clear();
    txtNOPK->setFocus(Qt::OtherFocusReason);
}

void formCS::validateNOPK()
{
    // A blank box is let through unchecked, so the user can leave it empty.
    if (txtNOPK->text().trimmed().isEmpty())
        return;
    // The typed digits are completed with the branch code, and the full number is written back so
    // that the box, photoFile and the save all use it.
    const QString n = completeNOPK(txtNOPK->text(), gNOCABANG);
    txtNOPK->setText(n);
    try {
        const ConsumerPhoto::Consumer c = ConsumerPhoto::readConsumer(n);
        if (!c.found) {
            refuse(QStringLiteral("Error, No PK : ") + n + QStringLiteral(" tidak ada di data CS"), kTamvira,
                   MsgBox::Information);
            return;
        }
        lblNAMA->setText(c.penerima);
        txtKET->setText(c.ket);
        // Buttons and picture are reset before the stored face is shown, so a previous consumer's
        // frame never stays on screen.
        clearPICT();
        // A file that cannot be written is told and leaves the picture
        // empty: nothing taken for this contract yet.
        if (!c.wajah.isEmpty())
            showStoredPicture(this, c.wajah, photoFile(n), Image1);
        // Capture is offered only after a successful lookup. The number box is then locked until
        // CLEAR_TEXT reopens it, so the photo cannot be stored under another contract.
        onBUTTON();
        txtNOPK->setEnabled(false);
    } catch (const AppError& e) {
        CLEAR_TEXT();
        cmdCANCEL->setEnabled(false);
        refuse(e.description(), QStringLiteral("Error"), MsgBox::Critical);
    }
}

void formCS::cmdSAVE_Click()
{
    const QString n = txtNOPK->text();
    // Without a picture nothing is stored; the window is simply reset.
    if (hasPicture(Image1)) {
        const QString failed = QStringLiteral("Proses Penyimpanan Gambar Konsumen Gagal !\n");
        try {
            const QString file = photoFile(n);
            // An empty result means the file could not be read and its own message was already
            // shown. The AppError that follows adds the file's name to the failure text.
            const std::optional<QByteArray> bytes = getFILESTREAM(file, this);
            // After the file's own message, the save's: it names the file.
            if (!bytes)
                throw AppError(QDir::toNativeSeparators(file));
            ConsumerPhoto::saveFace(n, *bytes);
        } catch (const AppError& e) {
            MsgBox::show(this, failed + e.description(), QStringLiteral("Error"), MsgBox::Critical);
            // On failure the window keeps its contract and picture, so SAVE DATA can be tried
            // again.
            return;
        }
        MsgBox::show(this, QStringLiteral("GAMBAR KONSUMEN BERHASIL DISIMPAN"), QStringLiteral("TAMVIRA"),
                     MsgBox::Information);
    }
    // The camera is released before the window is emptied, and CANCEL goes off since there is
    // nothing left to cancel.
    m_capture->stopWORK();
    CLEAR_TEXT();
    clearPICT();
    cmdCANCEL->setEnabled(false);
    txtNOPK->setFocus();
}

void formCS::cmdCANCEL_Click()
{
    // The camera is not left held with every capture button off.
    m_capture->stopWORK();
    clearPICT();
    CLEAR_TEXT();
    txtNOPK->setFocus();
    cmdCANCEL->setEnabled(false);
}
