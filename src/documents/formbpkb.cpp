/*
 * The BPKB release window. The user types a contract number; the window checks it through
 * BpkbRelease::checkContract, fills in the name, posko and payment date, shows the stored
 * pictures, and enables buttons according to the stage. A CaptureSession drives the camera for
 * five slots: slots 1 to 4 share one turn group, slot 5 has its own. Anything stored in the
 * database is always read back from the jpg files the session wrote into sFOLDER. Simpan saves the
 * request from slots 1 to 4, and SAVE DATA saves the slot 5 collection photo. CLEAR and each
 * successful save return the window to an empty number box.
 */
#include "documents/formbpkb.h"

#include "data/apperror.h"
#include "data/mdltable.h"
#include "data/utility.h"
#include "devices/capturesession.h"
#include "devices/imagefiles.h"
#include "documents/contractnumber.h"
#include "documents/imagereport.h"
#include "shell/globals.h"
#include "shell/leavecheck.h"
#include "shell/msgbox.h"
#include "shell/textinput.h"
#include "shell/windowplace.h"

#include <QCloseEvent>
#include <QDateEdit>
#include <QDir>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using BpkbRelease::Stage;

namespace {
const QString kTamvira = QStringLiteral("Tamvira");
const QString kNotSaved = QStringLiteral("Gambar di layar belum tersimpan ke file. Ulangi SAVE PICT.");
const QDate kNoDate(1900, 1, 1); // dtpLUNAS at this date shows "__/__/____"
// Suffix of the file behind each picture, Image1 ... Image6.
const std::array<QString, 6> kFileSuffix = {BpkbRelease::kSuffix[0], BpkbRelease::kSuffix[1], BpkbRelease::kSuffix[2],
                                            BpkbRelease::kSuffix[3], BpkbRelease::kSuffix[4], BpkbRelease::kFaceSuffix};
} // namespace

formBPKB::formBPKB(QWidget* parent, CameraFactory camera) : QWidget(parent)
{
    setObjectName(QStringLiteral("formBPKB"));
    setWindowTitle(QStringLiteral("::. appl TAMVIRA FINANCE"));
    m_capture = new CaptureSession(this, std::move(camera));
    m_capture->frameTimer()->setObjectName(QStringLiteral("Timer1"));
    buildControls();

    for (int k = 0; k < BpkbRelease::kSlots; ++k) {
        // Slots 1-4 take turns; slot 5 (collection) stands apart.
        m_capture->addSlot(
            Image[k], cmdSTART[k], cmdSAVE[k], cmdSTOP[k],
            [this, k] {
                // The slot's file name is the contract number plus the slot's suffix (for example
                // "123" + "WS"). The name is empty while the box holds no number.
                const QString n = txtNOPK->text();
                return isContractNumber(n) ? n + BpkbRelease::kSuffix[k] : QString();
            },
            k < 4 ? 0 : 1);
    }
    // Starting the slot 5 camera turns SAVE DATA off, so a stale collection frame cannot be
    // stored.
    connect(m_capture, &CaptureSession::started, this, [this](int slot) {
        if (slot == 4)
            cmdSAVEDATA->setEnabled(false);
    });
    connect(m_capture, &CaptureSession::saved, this, [this](int slot, bool) {
        // A frame that did not reach its file stays on screen for SAVE PICT
        // to try again; until then SIMPAN and SAVE DATA store nothing for it.
        if (slot == 4 && !m_capture->isUnsaved(slot))
            cmdSAVEDATA->setEnabled(true);
    });
    connect(cmdSIMPAN, &QPushButton::clicked, this, &formBPKB::cmdSIMPAN_Click);
    connect(cmdSAVEDATA, &QPushButton::clicked, this, &formBPKB::cmdSAVEDATA_Click);
    connect(cmdCLEAR, &QPushButton::clicked, this, &formBPKB::cmdCLEAR_Click);

    TextInput::apply(txtNOPK, TextInput::EnterMovesOn | TextInput::DigitsOnly);
    TextInput::apply(txtPOSKO, TextInput::UpperCase);
    // The checks put the focus back themselves when they refuse.
    auto* leave = new LeaveCheck(this);
    // Both checks return true, so leaving a field is never blocked here. validateNOPK and
    // poskoLeft report their own errors.
    leave->watch(txtNOPK, [this] {
        validateNOPK();
        return true;
    });
    leave->watch(txtPOSKO, [this] {
        poskoLeft();
        return true;
    });
    // The filter handles three things: focus entering the number box turns Simpan off, Enter in
    // the posko box validates it, and a double-click on any picture opens its report.
    txtNOPK->installEventFilter(this);
    txtPOSKO->installEventFilter(this);
    for (QLabel* picture : Image)
        picture->installEventFilter(this);

    // Startup order: capture buttons off and pictures cleared, texts emptied, Simpan off, then the
    // document folder is chosen.
    commBUTTONOFF();
    CLEAR_TEXT();
    cmdSIMPAN->setEnabled(false);
    Form_Activate();
    txtNOPK->setFocus();
}

formBPKB::~formBPKB()
{
    m_capture->stopWORK();
}

void formBPKB::buildControls()
{
    auto label = [this](const char* name, const QString& text = {}, QWidget* parent = nullptr) {
        auto* l = new QLabel(text, parent ? parent : this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    auto button = [this](const QString& name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        return b;
    };
    QLabel* Label1 = label("Label1", QStringLiteral("PENGAJUAN PENGELUARAN BPKB"));
    QFont head = Label1->font();
    head.setPointSize(14);
    head.setBold(true);
    Label1->setFont(head);
    Label1->setAlignment(Qt::AlignCenter);

    txtNOPK = new QLineEdit(this);
    txtNOPK->setObjectName(QStringLiteral("txtNOPK"));
    txtNOPK->setMaxLength(kContractNumberLength);
    lblNAMA = label("lblNAMA");
    txtPOSKO = new QLineEdit(this);
    txtPOSKO->setObjectName(QStringLiteral("txtPOSKO"));
    lblPOSKO = label("lblPOSKO");
    lblLUNAS = label("lblLUNAS");
    dtpLUNAS = new QDateEdit(this);
    dtpLUNAS->setObjectName(QStringLiteral("dtpLUNAS"));
    dtpLUNAS->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    // Setting kNoDate as the minimum date, together with the special value text, makes "no date"
    // display as blanks. lunas() reads that same minimum back as no date.
    dtpLUNAS->setMinimumDate(kNoDate);
    dtpLUNAS->setSpecialValueText(QStringLiteral("__/__/____"));
    for (QWidget* box : {static_cast<QWidget*>(txtNOPK), static_cast<QWidget*>(txtPOSKO)})
        box->setMaximumWidth(140);

    auto* fields = new QGridLayout;
    fields->addWidget(label("Label26", QStringLiteral("NO. PK")), 0, 0);
    fields->addWidget(label("Label27", QStringLiteral(":")), 0, 1);
    fields->addWidget(txtNOPK, 0, 2);
    fields->addWidget(lblNAMA, 0, 3);
    fields->addWidget(label("Label3", QStringLiteral("Posko")), 1, 0);
    fields->addWidget(label("Label10", QStringLiteral(":")), 1, 1);
    fields->addWidget(txtPOSKO, 1, 2);
    fields->addWidget(lblPOSKO, 1, 3);
    fields->addWidget(label("Label2", QStringLiteral("Tgl LUNAS")), 2, 0);
    fields->addWidget(label("Label4", QStringLiteral(":")), 2, 1);
    fields->addWidget(lblLUNAS, 2, 2);
    fields->addWidget(dtpLUNAS, 2, 3, Qt::AlignLeft);
    fields->setColumnStretch(3, 1);

    // Six frames in one row, left to right: the consumer's face, then slots 1-5.
    struct Frame {
        const char* caption;
        const char* captionName;
        const char* frameName;
        int image;
    };
    // The face frame is drawn first but is stored at Image[5]; slots 0 to 4 follow it. Only images
    // below 5 get START, SAVE PICT and STOP buttons.
    const Frame frames[6] = {{"FOTO KONSUMEN", "lbl1", "Picture1", 5}, {"FOTO WAJAH", "Label9", "Picture2", 0},
                             {"FOTO KTP", "Label5", "Picture3", 1},    {"FOTO TTD", "Label11", "Picture4", 2},
                             {"FOTO SK", "Label12", "Picture5", 3},    {"FOTO AMBIL", "Label14", "Picture6", 4}};
    auto* row = new QHBoxLayout;
    for (const Frame& f : frames) {
        auto* column = new QVBoxLayout;
        QLabel* caption = label(f.captionName, QString::fromLatin1(f.caption));
        caption->setAlignment(Qt::AlignCenter);
        column->addWidget(caption);
        auto* frame = new QFrame(this);
        frame->setObjectName(QString::fromLatin1(f.frameName));
        frame->setFrameShape(QFrame::Box);
        auto* inner = new QVBoxLayout(frame);
        inner->setContentsMargins(2, 2, 2, 2);
        QLabel* picture = label(qPrintable(QStringLiteral("Image%1").arg(f.image + 1)), {}, frame);
        picture->setScaledContents(true);
        picture->setFixedSize(176, 144);
        inner->addWidget(picture);
        Image[f.image] = picture;
        column->addWidget(frame);
        if (f.image < 5) {
            const QString k = QString::number(f.image + 1);
            cmdSTART[f.image] = button(QStringLiteral("cmdSTART") + k, QStringLiteral("START"));
            cmdSAVE[f.image] = button(QStringLiteral("cmdSAVE") + k, QStringLiteral("SAVE PICT"));
            cmdSTOP[f.image] = button(QStringLiteral("cmdSTOP") + k, QStringLiteral("STOP"));
            for (QPushButton* b : {cmdSTART[f.image], cmdSAVE[f.image], cmdSTOP[f.image]})
                column->addWidget(b);
        }
        column->addStretch();
        row->addLayout(column);
    }

    cmdSIMPAN = button(QStringLiteral("cmdSIMPAN"), QStringLiteral("Simpan"));
    cmdSAVEDATA = button(QStringLiteral("cmdSAVEDATA"), QStringLiteral("SAVE DATA"));
    cmdCLEAR = button(QStringLiteral("cmdCLEAR"), QStringLiteral("CLEAR"));
    auto* actions = new QHBoxLayout;
    actions->addStretch();
    for (QPushButton* b : {cmdSIMPAN, cmdSAVEDATA, cmdCLEAR})
        actions->addWidget(b);

    auto* all = new QVBoxLayout(this);
    all->addWidget(Label1);
    all->addLayout(fields);
    all->addLayout(row);
    all->addLayout(actions);

    // Tab order runs from the number box, through posko, through each slot's three buttons, then
    // the action buttons, and ends on dtpLUNAS.
    setTabOrder(txtNOPK, txtPOSKO);
    QWidget* previous = txtPOSKO;
    for (int k = 0; k < 5; ++k)
        for (QPushButton* b : {cmdSTART[k], cmdSAVE[k], cmdSTOP[k]}) {
            setTabOrder(previous, b);
            previous = b;
        }
    for (QWidget* b : {static_cast<QWidget*>(cmdSIMPAN), static_cast<QWidget*>(cmdSAVEDATA),
                       static_cast<QWidget*>(cmdCLEAR), static_cast<QWidget*>(dtpLUNAS)}) {
        setTabOrder(previous, b);
        previous = b;
    }
}

QString formBPKB::sFOLDER() const
{
    return m_capture->sFOLDER;
}

void formBPKB::Form_Activate()
{
    // A branch code that cannot name a folder leaves none: the next picture
    // step then fails with the description.
    try {
        // documentFOLDER may throw AppError. In that case sFOLDER is cleared and no folder is
        // created.
        m_capture->sFOLDER = documentFOLDER();
    } catch (const AppError&) {
        m_capture->sFOLDER.clear();
        return;
    }
    if (!QDir(m_capture->sFOLDER).exists())
        CreateNewDirectory(m_capture->sFOLDER);
}

bool formBPKB::event(QEvent* e)
{
    // Every activation of the window chooses the folder again, so sFOLDER always follows
    // documentFOLDER's current answer.
    if (e->type() == QEvent::WindowActivate)
        Form_Activate();
    return QWidget::event(e);
}

void formBPKB::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    Form_Activate();
    // Placing the window and connecting to its MDI frame happen on the first show only; later
    // shows only refresh the folder.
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

void formBPKB::closeEvent(QCloseEvent* e)
{
    m_capture->stopWORK();
    QWidget::closeEvent(e);
}

bool formBPKB::eventFilter(QObject* obj, QEvent* ev)
{
    if (obj == txtNOPK && ev->type() == QEvent::FocusIn) {
        cmdSIMPAN->setEnabled(false);
    } else if (obj == txtPOSKO && ev->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(ev)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            poskoEnter();
            return true;
        }
    } else if (ev->type() == QEvent::MouseButtonDblClick) {
        // The indices 0 to 5 match kFileSuffix, so a double-click on Image[5] shows the WA face
        // file.
        for (int i = 0; i < 6; ++i)
            if (obj == Image[i]) {
                showPicture(i);
                return true;
            }
    }
    return QWidget::eventFilter(obj, ev);
}

QString formBPKB::photoFile(const QString& nopk, const QString& suffix) const
{
    // For example, contract "123" with suffix "WS" gives the file "123WS.jpg" inside sFOLDER.
    return pictureFilePath(m_capture->sFOLDER, nopk + suffix + QStringLiteral(".jpg"));
}

void formBPKB::commBUTTONOFF()
{
    for (int k = 0; k < 5; ++k) {
        for (QPushButton* b : {cmdSTART[k], cmdSAVE[k], cmdSTOP[k]})
            b->setEnabled(false);
        clearPicture(Image[k]);
    }
    // The unsaved marks are cleared together with the pictures, so no empty slot still blocks
    // Simpan.
    m_capture->clearUnsaved();
    cmdSAVEDATA->setEnabled(false);
}

void formBPKB::onBUTTON()
{
    m_capture->onBUTTON(0);
}

void formBPKB::clearPICT()
{
    commBUTTONOFF();
}

void formBPKB::clearPICT2()
{
    clearPicture(Image[5]);
}

void formBPKB::CLEAR_TEXT()
{
    lblNAMA->clear();
    txtPOSKO->clear();
    lblPOSKO->clear();
    lblLUNAS->clear();
    m_nama.clear();
    setLunas(std::nullopt);
    txtPOSKO->setEnabled(true);
}

void formBPKB::setLunas(const std::optional<QDate>& d)
{
    // No date sets kNoDate, which the box shows as "__/__/____".
    dtpLUNAS->setDate(d ? *d : kNoDate);
}

std::optional<QDate> formBPKB::lunas() const
{
    const QDate d = dtpLUNAS->date();
    // Only a date equal to the minimum (1900-01-01) reads as no date; any other date is returned
    // as it is.
    if (d == dtpLUNAS->minimumDate())
        return std::nullopt;
    return d;
}

void formBPKB::refuse(const QString& text)
{
    MsgBox::show(this, text, kTamvira, MsgBox::Information);
    // A refused number leaves every field and the number box empty, with the focus back in the
    // box.
    CLEAR_TEXT();
    txtNOPK->clear();
    txtNOPK->setFocus(Qt::OtherFocusReason);
}

void formBPKB::backToEmpty()
{
    // The camera is stopped first, before any picture or button is reset.
    m_capture->stopWORK();
    CLEAR_TEXT();
    clearPICT();
    clearPICT2();
    cmdSIMPAN->setEnabled(false);
    txtNOPK->clear();
    txtNOPK->setEnabled(true);
    txtNOPK->setFocus(Qt::OtherFocusReason);
}

void formBPKB::validateNOPK()
{
    // A blank box is left alone and no query runs.
    if (txtNOPK->text().trimmed().isEmpty())
        return;
    // For example, "345" becomes gNOCABANG + "0000345". A text of nine or more characters is kept
    // as typed.
    const QString n = completeNOPK(txtNOPK->text(), gNOCABANG);
    txtNOPK->setText(n);
    try {
        const BpkbRelease::Contract c = BpkbRelease::checkContract(n);
        if (c.result == BpkbRelease::Contract::NotInAR) {
            refuse(QStringLiteral("Error, No PK : ") + n + QStringLiteral(" tidak ada di data AR"));
            return;
        }
        if (c.result == BpkbRelease::Contract::NotPaid) {
            refuse(QStringLiteral("Error, No PK : ") + n +
                   QStringLiteral(" belum LUNAS (Angsuran masih ada yg blm dibayar)"));
            return;
        }
        lblNAMA->setText(c.nama);
        m_nama = c.nama;
        if (c.lunas) {
            lblLUNAS->setText(c.lunas->toString(QStringLiteral("dd-MM-yyyy")));
            setLunas(c.lunas);
        }
        // The face is shown before the number box is locked. loadGAMBAR clears slots 1 to 5 before
        // drawing the stored ones.
        loadFOTOKONS(n, c);
        txtNOPK->setEnabled(false);
        loadGAMBAR(n, c);
        m_stage = c.stage;
        // NewRequest enables the slots 1 to 4 capture turn and Simpan. Collection enables only
        // slot 5's START. Waiting and Collected only allow viewing. Every stage except NewRequest
        // locks the posko box.
        switch (c.stage) {
        case Stage::NewRequest:
            onBUTTON();
            cmdSIMPAN->setEnabled(true);
            break;
        case Stage::Collection:
            txtPOSKO->setEnabled(false);
            cmdSTART[4]->setEnabled(true);
            break;
        case Stage::Waiting:
        case Stage::Collected:
            txtPOSKO->setEnabled(false);
            break;
        }
    } catch (const AppError& e) {
        // Any database error resets the whole window to an empty number box.
        MsgBox::show(this, e.description(), QStringLiteral("Error"), MsgBox::Critical);
        backToEmpty();
    }
}

void formBPKB::loadFOTOKONS(const QString& nopk, const BpkbRelease::Contract& c)
{
    // Only a stored face replaces Image[5]. It is also written to its WA file, which a later
    // double-click reads.
    if (c.face.isEmpty())
        return;
    clearPICT2();
    showStoredPicture(this, c.face, photoFile(nopk, BpkbRelease::kFaceSuffix), Image[5]);
}

void formBPKB::loadGAMBAR(const QString& nopk, const BpkbRelease::Contract& c)
{
    clearPICT();
    // Without a request row, posko and its name stay empty and all five slots stay cleared.
    if (!c.hasRequest)
        return;
    txtPOSKO->setText(c.posko);
    lblPOSKO->setText(c.poskoName);
    // A file that cannot be written is told and leaves its picture empty,
    // so a save never stores an older file in its place.
    for (int k = 0; k < BpkbRelease::kSlots; ++k)
        if (!c.stored[k].isEmpty())
            showStoredPicture(this, c.stored[k], photoFile(nopk, BpkbRelease::kSuffix[k]), Image[k]);
}

void formBPKB::poskoEnter()
{
    try {
        // The posko text is replaced by the code validCABANGALPHA returns. On an error the focus
        // stays in the box.
        txtPOSKO->setText(validCABANGALPHA(txtPOSKO->text()));
    } catch (const AppError& e) {
        MsgBox::show(this, e.description(), QStringLiteral("Error"), MsgBox::Critical);
        return;
    }
    // Named here too: after a browse window the focus moves on before this
    // window is active again, and then no leaving is seen.
    poskoLeft();
    // The focus moves on as if Tab were pressed.
    sendTAB(txtPOSKO);
}

void formBPKB::poskoLeft()
{
    try {
        // An unknown code shows an empty name label; an error also clears the label.
        lblPOSKO->setText(getVALUE(cnAR, QStringLiteral("TBLCABANG"), QStringLiteral("kdcab = ?"), {txtPOSKO->text()},
                                   QStringLiteral("keterangan"))
                              .toString());
    } catch (const AppError& e) {
        lblPOSKO->clear();
        MsgBox::show(this, e.description(), QStringLiteral("Error"), MsgBox::Critical);
    }
}

void formBPKB::showFailure(const QString& description)
{
    MsgBox::show(this, QStringLiteral("Proses Penyimpanan Data BPKB Gagal !\n") + description, QStringLiteral("Error"),
                 MsgBox::Critical);
}

void formBPKB::cmdSIMPAN_Click()
{
    if (txtPOSKO->text().trimmed().isEmpty()) {
        MsgBox::show(this, QStringLiteral("Kode Posko tidak boleh posko....!"), kTamvira, MsgBox::Information);
        txtPOSKO->setFocus();
        return;
    }
    // A frame on screen whose file could not be written: the file holds
    // something else, so nothing is stored until SAVE PICT succeeds.
    for (int k = 0; k < 4; ++k) {
        if (m_capture->isUnsaved(k)) {
            MsgBox::show(this, kNotSaved, kTamvira, MsgBox::Information);
            return;
        }
    }
    // Face, KTP and signature are required; the letter (slot 4) is optional.
    if (!hasPicture(Image[0]) || !hasPicture(Image[1]) || !hasPicture(Image[2])) {
        MsgBox::show(this, QStringLiteral("Pengambilan Gambar Wajah/KTP/ Tanda Tangan Konsumen belum dilakukan."), {},
                     MsgBox::Information);
        return;
    }
    const QString n = txtNOPK->text();
    // The pictures come from their files, never from the screen; a file
    // refused has shown its own message and stops the save.
    std::array<QByteArray, 4> bytes;
    try {
        for (int k = 0; k < 4; ++k) {
            // With no letter on screen, bytes[3] stays empty and r.sk stays unset, so SK is not
            // written.
            if (k == 3 && !hasPicture(Image[3]))
                break;
            const std::optional<QByteArray> b = getFILESTREAM(photoFile(n, BpkbRelease::kSuffix[k]), this);
            // The file was refused and its own message has been shown, so nothing is saved.
            if (!b)
                return;
            bytes[k] = *b;
        }
    } catch (const AppError& e) {
        showFailure(e.description());
        return;
    }
    BpkbRelease::Request r;
    r.nopk = n;
    r.nama = m_nama;
    r.lunas = lunas();
    r.posko = txtPOSKO->text();
    r.wajah = bytes[0];
    r.ktp = bytes[1];
    r.tandatangan = bytes[2];
    if (hasPicture(Image[3]))
        r.sk = bytes[3];
    r.userId = m_user;
    try {
        BpkbRelease::saveRequest(r);
    } catch (const AppError& e) {
        showFailure(e.description());
        return;
    }
    MsgBox::show(this, QStringLiteral("DATA TELAH DISIMPAN"), kTamvira, MsgBox::Information);
    txtNOPK->clear();
    // Clearing the number before CLEAR leaves the box ready for the next contract.
    cmdCLEAR_Click();
}

void formBPKB::cmdSAVEDATA_Click()
{
    if (!hasPicture(Image[4])) {
        MsgBox::show(this, QStringLiteral("Pengambilan Wajah yg datang untuk ambil Bpkb belum dilakukan."), {},
                     MsgBox::Information);
        return;
    }
    const QString n = txtNOPK->text();
    try {
        // The collection photo is read from its AS file, not taken from the screen.
        const std::optional<QByteArray> b = getFILESTREAM(photoFile(n, BpkbRelease::kSuffix[4]), this);
        if (!b)
            return;
        BpkbRelease::saveCollection(n, *b, m_user);
    } catch (const AppError& e) {
        showFailure(e.description());
        return;
    }
    txtNOPK->clear();
    cmdCLEAR_Click();
}

void formBPKB::cmdCLEAR_Click()
{
    // The camera is not left held with every capture button off.
    m_capture->stopWORK();
    CLEAR_TEXT();
    clearPICT();
    clearPICT2();
    txtNOPK->setEnabled(true);
    cmdSIMPAN->setEnabled(false);
    txtNOPK->setFocus();
}

void formBPKB::showPicture(int index)
{
    // A double-click on an empty picture does nothing.
    if (!hasPicture(Image[index]))
        return;
    const QString n = txtNOPK->text();
    // The file is what was last stored or captured for this picture, even
    // while live frames are on the screen.
    std::optional<QByteArray> bytes;
    QString nama;
    try {
        bytes = getFILESTREAM(photoFile(n, kFileSuffix[index]), this);
        if (!bytes)
            return;
        // The contract's name is read from VIEW_AR for the report heading.
        nama = getVALUE(cnAR, QStringLiteral("VIEW_AR"), QStringLiteral("nopk = ?"), {n}, QStringLiteral("nama"))
                   .toString();
    } catch (const AppError& e) {
        MsgBox::show(this, e.description(), QStringLiteral("Error"), MsgBox::Critical);
        return;
    }
    showIMAGEREPORT(n, nama, *bytes);
}
