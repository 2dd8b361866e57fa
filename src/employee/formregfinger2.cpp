/*
 * Enrolls fingerprints of one employee. The opener sets sNIP and nmUSER; on first show they fill
 * the boxes, the program's reader panel is mounted if one is supplied, and START is enabled only
 * when a fingerprint picture of the employee is already stored. START and START 2 call start with
 * finger 1 or 2, which begins an enrollment on the station's shared reader, and onEnrolled stores
 * the result for that finger. m_running is the state every reader handler checks, so events of
 * operations this window did not start are ignored.
 */
#include "employee/formregfinger2.h"

#include "data/apperror.h"
#include "devices/fingerreader.h"
#include "employee/employeeimages.h"
#include "employee/formgetfinger2.h"
#include "shell/installation.h"
#include "shell/msgbox.h"
#include "shell/textinput.h"
#include "shell/windowplace.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
const QString kInformasi = QStringLiteral("Informasi");
} // namespace

// m_reader is taken from m_devices after the move, which works because m_devices is declared
// before m_reader; being a QPointer, it turns null if the reader object is destroyed, so the later
// null checks also cover a reader that went away.
formREGFINGER2::formREGFINGER2(QWidget* parent, EmployeeDevices devices)
    : QDialog(parent), m_devices(std::move(devices)), m_reader(m_devices.reader)
{
    setObjectName(QStringLiteral("formREGFINGER2"));
    setWindowTitle(QStringLiteral("::. appl TAMVIRA FINANCE"));

    auto* heading = new QLabel(QStringLiteral("Register Finger Karyawan"), this);
    QFont f = heading->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 4);
    heading->setFont(f);
    txtUSER = new QLineEdit(this);
    txtUSER->setObjectName(QStringLiteral("txtUSER"));
    TextInput::apply(txtUSER, TextInput::EnterMovesOn | TextInput::UpperCase);
    txtNAMA = new QLineEdit(this);
    txtNAMA->setObjectName(QStringLiteral("txtNAMA"));
    // Auto-default is off so that Enter, which TextInput uses to move through the boxes, does not
    // press one of these buttons through the dialog's default-button handling.
    auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    cmdSTART = button("cmdSTART", QStringLiteral("&START"));
    cmdSTART2 = button("cmdSTART2", QStringLiteral("&START 2"));
    cmdCANCEL = button("cmdCANCEL", QStringLiteral("&CANCEL"));
    chameleonButton1 = button("chameleonButton1", QStringLiteral("Get Image Finger"));
    lblEvents = new QLabel(this);
    lblEvents->setObjectName(QStringLiteral("lblEvents"));
    lblEvents->setMinimumWidth(260);
    lblEvents->setFrameShape(QFrame::Panel);
    lblEvents->setFrameShadow(QFrame::Sunken);

    auto* grid = new QGridLayout(this);
    grid->addWidget(heading, 0, 0, 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("N I P"), this), 1, 0);
    grid->addWidget(txtUSER, 1, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Nama"), this), 2, 0);
    grid->addWidget(txtNAMA, 2, 1, 1, 3);
    grid->addWidget(cmdSTART, 3, 0);
    grid->addWidget(cmdSTART2, 3, 1);
    grid->addWidget(cmdCANCEL, 3, 2);
    grid->addWidget(chameleonButton1, 3, 3);
    grid->addWidget(new QLabel(QStringLiteral("Events"), this), 4, 0);
    grid->addWidget(lblEvents, 4, 1, 1, 3);

    connect(cmdSTART, &QPushButton::clicked, this, [this] { start(1); });
    connect(cmdSTART2, &QPushButton::clicked, this, [this] { start(2); });
    connect(cmdCANCEL, &QPushButton::clicked, this, &formREGFINGER2::cmdCANCEL_Click);
    connect(chameleonButton1, &QPushButton::clicked, this, &formREGFINGER2::chameleonButton1_Click);
    if (m_reader) {
        // The reader is shared with the station: only this window's own enrollment counts here.
        connect(m_reader, &FingerReader::enrolled, this, &formREGFINGER2::onEnrolled);
        // Progress shows only during this window's own enrollment, for example "Scan 2 of 3".
        connect(m_reader, &FingerReader::enrollProgress, this, [this](int stage, int stages) {
            if (m_running)
                lblEvents->setText(QStringLiteral("Scan %1 of %2").arg(stage).arg(stages));
        });
        connect(m_reader, &FingerReader::unplugged, this, [this] {
            lblEvents->setText(QStringLiteral("Device disconnected"));
            // Cleared even when nothing was running, so onEnrolled drops any result that still
            // arrives for the interrupted enrollment.
            m_running = false; // the reader ended the enrollment
        });
        connect(m_reader, &FingerReader::failed, this, [this](const QString& error) {
            // A failure of another user of the shared reader leaves this window's label alone.
            if (!m_running)
                return;
            m_running = false;
            lblEvents->setText(QStringLiteral("Error is ") + error);
        });
    }
}

formREGFINGER2::~formREGFINGER2()
{
    stopReader();
}

void formREGFINGER2::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Form_Load runs on the first show only, so a dialog hidden and shown again keeps what was
    // typed and enabled.
    if (m_loaded)
        return;
    m_loaded = true;
    Form_Load();
}

void formREGFINGER2::Form_Load()
{
    adjustSize();
    placeCentred(this);
    // START 2 stays off until finger 1 has been stored by onEnrolled.
    cmdCANCEL->setEnabled(false);
    cmdSTART2->setEnabled(false);
    txtUSER->setText(sNIP);
    txtNAMA->setText(nmUSER);
    // The panel needs both the factory and a reader; it goes in row 5 under Events across all four
    // columns, and the cast relies on the layout being the QGridLayout set in the constructor.
    if (m_devices.fingerPanel && m_reader)
        if (QWidget* panel = m_devices.fingerPanel(m_reader, sNIP, nmUSER)) {
            panel->setParent(this);
            static_cast<QGridLayout*>(layout())->addWidget(panel, 5, 0, 1, 4);
        }
    // Runs after txtUSER is filled, because the stored-picture lookup reads the NIP from that box.
    getIMGFINGER();
}

void formREGFINGER2::getIMGFINGER()
{
    bool stored = false;
    try {
        stored = hasFingerImage(txtUSER->text());
    } catch (const AppError& e) {
        MsgBox::show(this, e.description());
    }
    cmdSTART->setEnabled(stored);
}

void formREGFINGER2::start(int finger)
{
    // Recorded before the checks; onEnrolled reads it to choose which finger the template is
    // stored as.
    nFINGER = finger;
    if (txtUSER->text().isEmpty()) {
        MsgBox::show(this, QStringLiteral("NIP karyawan tidak boleh kosong"), kInformasi, MsgBox::Information);
        txtUSER->setFocus();
        return;
    }
    if (txtNAMA->text().isEmpty()) {
        MsgBox::show(this, QStringLiteral("Nama karyawan tidak boleh kosong"), kInformasi, MsgBox::Information);
        txtNAMA->setFocus();
        return;
    }
    cmdCANCEL->setEnabled(true);
    if (!m_reader) {
        MsgBox::show(this, QStringLiteral("No fingerprint reader of kind \"%1\" in this program.")
                               .arg(Installation::current().reader));
        return;
    }
    lblEvents->clear();
    if (!m_reader->isPlugged()) {
        lblEvents->setText(QStringLiteral("Device disconnected"));
        return;
    }
    // Set just before enroll so that signals the reader sends during or after the call are
    // accepted by the handlers.
    m_running = true;
    m_reader->enroll();
}

void formREGFINGER2::cmdCANCEL_Click()
{
    stopReader();
    lblEvents->setText(QStringLiteral("Operation canceled by program"));
}

void formREGFINGER2::stopReader()
{
    // cancel is sent only for this window's own enrollment, so an operation someone else runs on
    // the shared reader is not stopped.
    if (m_running && m_reader)
        m_reader->cancel();
    m_running = false;
}

void formREGFINGER2::onEnrolled(const EnrollResult& r)
{
    // A result arriving after cancel, unplug or close is dropped unwritten.
    if (!m_running)
        return;
    m_running = false;
    if (!r.ok) {
        lblEvents->setText(QStringLiteral("Error is ") + r.error);
        return;
    }
    lblEvents->setText(QStringLiteral("Operation completed"));
    const QString nip = txtUSER->text();
    try {
        // False means no employee with this NIP was found, so nothing was stored.
        if (!storeFingerTemplate(nip, nFINGER, r.templ)) {
            MsgBox::show(
                this, QStringLiteral("NIP : ") + nip + QStringLiteral(" tidak ditemukan, data finger tidak disimpan"),
                kInformasi, MsgBox::Information);
            return;
        }
    } catch (const AppError& e) {
        MsgBox::show(this, e.description(), QStringLiteral("Error"), MsgBox::Critical);
        return;
    }
    // After finger 1 the user is asked about a second finger: Yes keeps the dialog open with START
    // 2 enabled, No clears the boxes and accepts. After finger 2 the dialog always closes.
    MsgBox::Answer answer = MsgBox::No;
    if (nFINGER == 1) {
        cmdSTART->setEnabled(false);
        answer = MsgBox::show(this,
                              QStringLiteral("DATA FINGER BERHASIL DISIMPAN, APAKAH ADA ALTERNATIF FINGER \r\n"
                                             "YANG LAIN ?? (TEKAN START2)"),
                              QStringLiteral("Hapus"), MsgBox::Question, MsgBox::YesNo);
        cmdSTART2->setEnabled(true);
    } else {
        MsgBox::show(this, QStringLiteral("DATA FINGER BERHASIL DISIMPAN"), kInformasi, MsgBox::Information);
    }
    if (answer == MsgBox::No || nFINGER == 2) {
        txtUSER->clear();
        txtNAMA->clear();
        accept();
    }
}

void formREGFINGER2::chameleonButton1_Click()
{
    // One operation at a time on the reader: the picture takes it over.
    if (m_running)
        cmdCANCEL_Click();
    // The picture dialog is modal; it gets the NIP and a "NIP / name" caption, and getIMGFINGER
    // runs afterwards so START turns on once a picture has been stored.
    formGETFINGER2 get(this, m_devices);
    get.nmUSER = txtUSER->text().trimmed() + QStringLiteral(" / ") + txtNAMA->text();
    get.sNIK = txtUSER->text();
    get.exec();
    getIMGFINGER();
}

void formREGFINGER2::done(int result)
{
    // Nothing of an enrollment left running is written after the window closes.
    stopReader();
    // accept, reject and closing the window all pass through done, so each of them stops this
    // window's enrollment first.
    QDialog::done(result);
}
