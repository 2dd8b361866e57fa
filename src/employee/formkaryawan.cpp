/*
 * Maintains the employees of the current branch: a read-only grid lists them, and a record panel
 * laid over it adds or edits one. The grid's keys reach gridKey through the event filter: Enter
 * edits the current row, Insert opens an empty panel and F1 registers a finger. LeaveCheck runs a
 * check as the focus leaves a field, and code fields are validated and labelled with their
 * descriptions. Save runs the focused field's check and the record checks, then saveEmployee, and
 * writes the result into grid row nROW. Grid rows are counted from 1, and the helpers around
 * FLEX_GRID translate that.
 */
#include "employee/formkaryawan.h"

#include "data/apperror.h"
#include "data/mdltable.h"
#include "data/utility.h"
#include "devices/imagefiles.h"
#include "employee/employeelookups.h"
#include "employee/employeephoto.h"
#include "employee/formregfinger2.h"
#include "employee/temporarynumber.h"
#include "shell/globals.h"
#include "shell/leavecheck.h"
#include "shell/msgbox.h"
#include "shell/textinput.h"
#include "shell/windowplace.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

namespace {
const QString kTamvira = QStringLiteral("Tamvira");
const QString kInfo = QStringLiteral("Info");
// kFIN and kMKT are both the department button captions and the department values compared with
// stored and HR records.
const QString kFIN = QStringLiteral("FIN");
const QString kMKT = QStringLiteral("MKT");
const QString kCabang = QStringLiteral("TBLCABANG");
const QString kKdcab = QStringLiteral("kdcab");

// Sends a synthetic Left-arrow press straight to the widget. For the grid it first passes the
// event filter, reaches gridKey's default case, and the table then moves the current cell one
// column left.
void pressLeft(QWidget* w)
{
    QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    QApplication::sendEvent(w, &left);
}

// The label of a code: a space, then its description.
QString label(const QString& table, const QString& column, const QString& code)
{
    // With a code whose description is "DESC", this gives " DESC".
    return u' ' + codeDescription(table, column, code);
}
} // namespace

formKARYAWAN::formKARYAWAN(QWidget* parent, EmployeeDevices devices) : QWidget(parent), m_devices(std::move(devices))
{
    setObjectName(QStringLiteral("formKARYAWAN"));
    setWindowTitle(QStringLiteral("::. appl TAMVIRA FINANCE"));
    m_leave = new LeaveCheck(this);
    // The number is read through a lambda only when the photo needs it, so txtNIP, which
    // buildControls creates just below, need not exist yet. The photo has no parent until
    // buildControls lays it into frmUSER.
    m_photo = new EmployeePhoto([this] { return txtNIP->text(); }, nullptr, m_devices.camera);
    buildControls();

    // An AppError from the folder setup or the first grid fill is shown, and the window still
    // opens with whatever was built.
    try {
        sFOLDER = documentFOLDER();
        if (!QDir(sFOLDER).exists())
            CreateNewDirectory(sFOLDER);
        m_photo->setFolder(sFOLDER);
        CLEAR_TEXT();
        SHOWTBLGRID();
    } catch (const AppError& e) {
        failed(e.description());
    }
    // frmUSER shares the grid's layout cell, so it starts hidden and the grid shows first.
    frmUSER->hide();
    adjustSize();
    placeCentred(this);
}

formKARYAWAN::~formKARYAWAN() = default;

QLineEdit* formKARYAWAN::addBox(const char* name, int maxLength, int options)
{
    // Every box starts in frmUSER; the three marketing boxes are moved to frm1 later.
    auto* box = new QLineEdit(frmUSER);
    box->setObjectName(QString::fromLatin1(name));
    box->setMaxLength(maxLength);
    TextInput::apply(box, options);
    return box;
}

QRadioButton* formKARYAWAN::addOption(QButtonGroup* group, int index, const char* name, const QString& caption,
                                      QWidget* parent)
{
    auto* b = new QRadioButton(caption, parent);
    // Names such as "optDEPT_1". The button's id is its index, so checkedId() gives that index, or
    // -1 when nothing is checked.
    b->setObjectName(QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(index));
    group->addButton(b, index);
    return b;
}

void formKARYAWAN::buildControls()
{
    auto text = [](const QString& t, QWidget* parent) { return new QLabel(t, parent); };
    auto codeLabel = [](const char* name, QWidget* parent) {
        auto* l = new QLabel(parent);
        l->setObjectName(QString::fromLatin1(name));
        l->setMinimumWidth(180);
        return l;
    };

    frmGRID = new QGroupBox(this);
    frmGRID->setObjectName(QStringLiteral("frmGRID"));
    FLEX_GRID = new QTableWidget(frmGRID);
    FLEX_GRID->setObjectName(QStringLiteral("FLEX_GRID"));
    // The five columns are NIP, name, user id, department and posko, in the order SHOWTBLGRID and
    // cmdSAVE_Click fill them.
    FLEX_GRID->setColumnCount(5);
    FLEX_GRID->verticalHeader()->hide();
    FLEX_GRID->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FLEX_GRID->setSelectionBehavior(QAbstractItemView::SelectRows);
    FLEX_GRID->setSelectionMode(QAbstractItemView::SingleSelection);
    // Every key press on the table is routed to gridKey by eventFilter.
    FLEX_GRID->installEventFilter(this);
    (new QVBoxLayout(frmGRID))->addWidget(FLEX_GRID);

    frmUSER = new QGroupBox(QStringLiteral("USER"), this);
    frmUSER->setObjectName(QStringLiteral("frmUSER"));
    frmUSER->setAutoFillBackground(true);
    // The code fields get no EnterMovesOn; eventFilter catches their Enter and sends it to
    // enterCode, which validates before moving on.
    const int enter = TextInput::EnterMovesOn;
    txtNIP = addBox("txtNIP", 10, enter | TextInput::DigitsOnly);
    txtNAMA = addBox("txtNAMA", 30, enter | TextInput::UpperCase);
    txtPOSKO = addBox("txtPOSKO", 3, TextInput::UpperCase);
    txtPOSSALES = addBox("txtPOSSALES", 3, TextInput::UpperCase);
    lblCABANG = codeLabel("lblCABANG", frmUSER);
    lblPOSSALES = codeLabel("lblPOSSALES", frmUSER);

    optDEPT = new QButtonGroup(this);
    optDEPT->setObjectName(QStringLiteral("optDEPT"));
    auto* fraDEPT = new QWidget(frmUSER);
    auto* deptRow = new QHBoxLayout(fraDEPT);
    deptRow->setContentsMargins(0, 0, 0, 0);
    deptRow->addWidget(addOption(optDEPT, 0, "optDEPT", kFIN, fraDEPT));
    deptRow->addWidget(addOption(optDEPT, 1, "optDEPT", kMKT, fraDEPT));

    optSTATUS = new QButtonGroup(this);
    optSTATUS->setObjectName(QStringLiteral("optSTATUS"));
    auto* fraSTATUS = new QFrame(frmUSER);
    auto* statusRow = new QHBoxLayout(fraSTATUS);
    statusRow->setContentsMargins(0, 0, 0, 0);
    const QStringList statuses = {QStringLiteral("Cabang"), QStringLiteral("Posko"), QStringLiteral("Pos Sales")};
    for (int i = 0; i < statuses.size(); ++i)
        statusRow->addWidget(addOption(optSTATUS, i, "optSTATUS", statuses[i], fraSTATUS));

    frm1 = new QGroupBox(QStringLiteral("MARKETING"), frmUSER);
    frm1->setObjectName(QStringLiteral("frm1"));
    txtAOKODE = addBox("txtAOKODE", 5, TextInput::UpperCase);
    txtAOTAGIH1 = addBox("txtAOTAGIH1", 5, TextInput::UpperCase);
    txtAOTAGIH2 = addBox("txtAOTAGIH2", 5, TextInput::UpperCase);
    lblAOKODE = codeLabel("lblAOKODE", frm1);
    lblAOTAGIH1 = codeLabel("lblAOTAGIH1", frm1);
    lblAOTAGIH2 = codeLabel("lblAOTAGIH2", frm1);
    auto* mkt = new QGridLayout(frm1);
    int r = 0;
    for (auto [caption, box, lbl] : {std::tuple{QStringLiteral("Kode Surv :"), txtAOKODE, lblAOKODE},
                                     std::tuple{QStringLiteral("Kode Aotagih 1 :"), txtAOTAGIH1, lblAOTAGIH1},
                                     std::tuple{QStringLiteral("Aotagih 2 (Opt) :"), txtAOTAGIH2, lblAOTAGIH2}}) {
        // Moving the box into frm1 lets departmentChanged enable or disable all three marketing
        // codes with frm1 alone.
        box->setParent(frm1);
        mkt->addWidget(text(caption, frm1), r, 0);
        mkt->addWidget(box, r, 1);
        mkt->addWidget(lbl, r++, 2);
    }

    txtUSERID = addBox("txtUSERID", 20, enter | TextInput::UpperCase);
    optAKTIF = new QButtonGroup(this);
    optAKTIF->setObjectName(QStringLiteral("optAKTIF"));
    auto* fraAKTIF = new QGroupBox(QStringLiteral("AKTIF"), frmUSER);
    auto* aktifRow = new QHBoxLayout(fraAKTIF);
    aktifRow->addWidget(addOption(optAKTIF, 0, "optAKTIF", QStringLiteral("YA"), fraAKTIF));
    aktifRow->addWidget(addOption(optAKTIF, 1, "optAKTIF", QStringLiteral("TIDAK"), fraAKTIF));

    m_photo->setParent(frmUSER);
    cmdSAVE = new QPushButton(QStringLiteral("&Save"), frmUSER);
    cmdSAVE->setObjectName(QStringLiteral("cmdSAVE"));
    cmdCANCEL = new QPushButton(QStringLiteral("&Cancel"), frmUSER);
    cmdCANCEL->setObjectName(QStringLiteral("cmdCANCEL"));

    auto* form = new QGridLayout(frmUSER);
    r = 0;
    auto row = [&](const QString& caption, QWidget* field, QWidget* extra = nullptr) {
        form->addWidget(text(caption, frmUSER), r, 0);
        form->addWidget(field, r, 1);
        if (extra)
            form->addWidget(extra, r, 2);
        ++r;
    };
    row(QStringLiteral("N I P :"), txtNIP);
    row(QStringLiteral("Nama Karyawan :"), txtNAMA);
    row(QStringLiteral("Department :"), fraDEPT);
    row(QStringLiteral("Kode Cab/Posko :"), txtPOSKO, lblCABANG);
    row(QStringLiteral("Kode Pos Sales :"), txtPOSSALES, lblPOSSALES);
    row(QStringLiteral("Status :"), fraSTATUS);
    form->addWidget(frm1, r++, 0, 1, 3);
    row(QStringLiteral("User ID :"), txtUSERID, text(QStringLiteral("(sesuai dgn userid program)"), frmUSER));
    form->addWidget(fraAKTIF, r++, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdSAVE);
    buttons->addWidget(cmdCANCEL);
    form->addLayout(buttons, r++, 0, 1, 3);
    // The photo takes column 3, spanning every row of the form from the top.
    form->addWidget(m_photo, 0, 3, r, 1, Qt::AlignTop);

    lblKet = new QLabel(QStringLiteral(" karyawan "), this);
    lblKet->setObjectName(QStringLiteral("lblKet"));
    Label4 = new QLabel(QStringLiteral(" F1 :  Register Finger"), this);
    Label4->setObjectName(QStringLiteral("Label4"));
    auto* top = new QGridLayout(this);
    top->addWidget(lblKet, 0, 0);
    top->addWidget(Label4, 0, 1, Qt::AlignRight);
    top->addWidget(frmGRID, 1, 0, 1, 2);
    // Both are in the same cell; the panel covers the grid once it is shown and raised.
    top->addWidget(frmUSER, 1, 0, 1, 2); // lies over the grid
    frmGRID->setMinimumSize(900, 420);

    setTabOrder(txtNIP, txtNAMA);
    QWidget* prev = txtNAMA;
    for (QWidget* w : std::initializer_list<QWidget*>{optDEPT->button(0), optDEPT->button(1), txtPOSKO, txtPOSSALES,
                                                      optSTATUS->button(0), optSTATUS->button(1), optSTATUS->button(2),
                                                      txtAOKODE, txtAOTAGIH1, txtAOTAGIH2, txtUSERID,
                                                      optAKTIF->button(0), optAKTIF->button(1), cmdSAVE, cmdCANCEL}) {
        setTabOrder(prev, w);
        prev = w;
    }

    // idToggled fires for the button losing its check as well as for the one gaining it, so only
    // the gaining one counts; id 0 is FIN.
    connect(optDEPT, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (on)
            departmentChanged(id == 0);
    });
    for (QLineEdit* code : {txtPOSKO, txtPOSSALES, txtAOKODE, txtAOTAGIH1, txtAOTAGIH2}) {
        code->installEventFilter(this);
        // The callback's bool tells LeaveCheck whether the focus may leave.
        m_leave->watch(code, [this, code] {
            leaveCode(code);
            return true; // a code field is never refused
        });
    }
    m_leave->watch(txtNIP, [this] { return leaveNIP(); });
    m_leave->watch(txtNAMA, [this] { return nameFits(); });
    m_leave->watch(txtUSERID, [this] { return leaveUSERID(); });
    // A pos sales code belongs to one posko.
    m_leave->onArrive(txtPOSKO, [this] {
        txtPOSSALES->clear();
        lblPOSSALES->clear();
    });
    // A photo taken under the old number is not this one's.
    connect(txtNIP, &QLineEdit::textEdited, this, [this] {
        if (m_photo->holdsPhoto() || m_photo->isCapturing())
            m_photo->clearPICT();
    });
    connect(cmdSAVE, &QPushButton::clicked, this, &formKARYAWAN::cmdSAVE_Click);
    connect(cmdCANCEL, &QPushButton::clicked, this, &formKARYAWAN::cmdCANCEL_Click);
}

QString formKARYAWAN::sDEPT() const
{
    switch (optDEPT->checkedId()) {
    case 0:
        return kFIN;
    case 1:
        return kMKT;
    default:
        // No department checked, a checkedId of -1, gives an empty string.
        return {};
    }
}

// --- grid -------------------------------------------------------------------

int formKARYAWAN::gridRows() const
{
    // Counts the header as row 0: a table with 3 data rows reports 4.
    return FLEX_GRID->rowCount() + 1;
}

void formKARYAWAN::setGridRows(int rows)
{
    // The inverse of gridRows: setGridRows(4) leaves 3 table rows, and 0 or 1 leave none.
    FLEX_GRID->setRowCount(qMax(0, rows - 1));
}

QString formKARYAWAN::cell(int row, int column) const
{
    // Row 0 (the header) and rows with no item read as an empty string, so a missing current row
    // gives an empty NIP.
    const QTableWidgetItem* item = row >= 1 ? FLEX_GRID->item(row - 1, column) : nullptr;
    return item ? item->text() : QString();
}

void formKARYAWAN::setCell(int row, int column, const QString& text)
{
    // Writes to row 0 are dropped; an item is created on first write because the table starts with
    // none.
    if (row < 1)
        return;
    QTableWidgetItem* item = FLEX_GRID->item(row - 1, column);
    if (!item) {
        item = new QTableWidgetItem;
        FLEX_GRID->setItem(row - 1, column, item);
    }
    item->setText(text);
}

void formKARYAWAN::selectRow(int row)
{
    if (row >= 1 && row < gridRows())
        FLEX_GRID->setCurrentCell(row - 1, 0);
}

void formKARYAWAN::TBLGRID()
{
    // clear() also removes the header labels, so they are set again. setGridRows(2) leaves one
    // empty data row, which stays when the branch has no employees.
    FLEX_GRID->clear();
    setGridRows(2);
    FLEX_GRID->setHorizontalHeaderLabels({QStringLiteral("N.I.P"), QStringLiteral("NAMA KARYAWAN"),
                                          QStringLiteral("USERID"), QStringLiteral("DEPT"),
                                          QStringLiteral("CAB/POSKO")});
    // Each width is divided by 15 to get pixels: 1500 gives 100, 3270 gives 218.
    const int twips[] = {1500, 4000, 2500, 1500, 3270};
    for (int c = 0; c < 5; ++c)
        FLEX_GRID->setColumnWidth(c, twips[c] / 15);
}

void formKARYAWAN::SHOWTBLGRID()
{
    TBLGRID();
    nROW = 0;
    // Painting is off while rows are added one by one. The lambda turns it back on before
    // rethrowing, so a failed load does not leave the grid frozen; the error goes on to the
    // caller.
    FLEX_GRID->setUpdatesEnabled(false);
    const QList<GridRow> rows = [&] {
        try {
            return branchEmployees(gKODECAB);
        } catch (...) {
            FLEX_GRID->setUpdatesEnabled(true);
            throw;
        }
    }();
    for (const GridRow& g : rows) {
        ++nROW;
        // The grid grows one row per employee: after the first, setGridRows(2) gives one table
        // row, replacing TBLGRID's empty one.
        setGridRows(nROW + 1);
        setCell(nROW, 0, g.nip);
        setCell(nROW, 1, g.nama);
        setCell(nROW, 2, g.userid);
        setCell(nROW, 3, g.dept);
        setCell(nROW, 4, g.posko);
    }
    // Row 1 always exists, as a real employee or as the empty row.
    selectRow(1);
    FLEX_GRID->setUpdatesEnabled(true);
}

bool formKARYAWAN::gridKey(int key)
{
    // currentRow() is -1 when nothing is current, which gives row 0 and so an empty NIP.
    const int row = FLEX_GRID->currentRow() + 1;
    const QString nip = cell(row, 0).trimmed();
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter on the empty row opens nothing but still consumes the key.
        if (nip.isEmpty())
            return true;
        CLEAR_TEXT();
        bNEW = false;
        // nROW is the row that Save later overwrites for this edit.
        nROW = row;
        frmUSER->show();
        frmUSER->raise();
        DISPLAY_DATA();
        txtNIP->setReadOnly(true);
        txtNAMA->setFocus();
        pressLeft(txtNAMA);
        return true;
    case Qt::Key_Insert:
        CLEAR_TEXT();
        bNEW = true;
        frmUSER->show();
        frmUSER->raise();
        // Only Insert disables the grid; cmdCANCEL_Click enables it again.
        frmGRID->setEnabled(false);
        // With the empty row current (an empty branch), the new employee reuses row 1. Otherwise
        // it goes one past the end: with 3 employees nROW is 4, and Save grows the grid to 4 table
        // rows before writing.
        nROW = nip.isEmpty() ? 1 : gridRows();
        txtNIP->setFocus();
        pressLeft(txtNIP);
        return true;
    case Qt::Key_F1:
        if (!nip.isEmpty())
            registerFinger();
        return true;
    case Qt::Key_Delete:
    // Delete and Escape are swallowed, so the grid neither deletes nor closes anything.
    case Qt::Key_Escape:
        return true;
    default:
        // Any other key goes on to the table, such as the arrows that move the current row.
        FLEX_GRID->setFocus();
        return false;
    }
}

void formKARYAWAN::registerFinger()
{
    const int row = FLEX_GRID->currentRow() + 1;
    // The dialog lives on the stack, and exec() blocks until it closes.
    formREGFINGER2 reg(this, m_devices);
    reg.sNIP = cell(row, 0).trimmed();
    reg.nmUSER = cell(row, 1).trimmed();
    reg.exec();
}

// --- record panel -----------------------------------------------------------

void formKARYAWAN::selectOption(QButtonGroup* group, int index)
{
    // button() gives null for an id with no button, such as -1 or an out-of-range stored value;
    // the group is then left with nothing checked.
    if (QAbstractButton* b = group->button(index)) {
        b->setChecked(true);
        return;
    }
    clearOptions(group);
}

void formKARYAWAN::clearOptions(QButtonGroup* group)
{
    // An exclusive group keeps its checked button checked, so exclusivity is switched off while
    // all are unchecked.
    group->setExclusive(false);
    for (QAbstractButton* b : group->buttons())
        b->setChecked(false);
    group->setExclusive(true);
}

void formKARYAWAN::CLEAR_TEXT()
{
    txtNIP->clear();
    txtNAMA->clear();
    txtUSERID->clear();
    clearOptions(optDEPT);
    clearOptions(optSTATUS);
    txtPOSKO->clear();
    txtPOSSALES->clear();
    bNEW = false;
    txtNIP->setReadOnly(false);
    // The department is unchecked just above, so checking FIN toggles it on and
    // departmentChanged(true) clears the marketing codes and their labels.
    selectOption(optDEPT, 0);
    selectOption(optSTATUS, 0);
    selectOption(optAKTIF, 0);
    for (QLabel* l : {lblCABANG, lblPOSSALES, lblAOKODE, lblAOTAGIH1, lblAOTAGIH2})
        l->clear();
    m_photo->clearPICT();
    // A number drawn by an earlier save is forgotten along with the panel.
    m_drawnNip.clear();
}

void formKARYAWAN::DISPLAY_DATA()
{
    // NIP, name and user id come from the grid row. The rest comes from the stored record, and
    // without one the defaults set by CLEAR_TEXT stay.
    txtNIP->setText(cell(nROW, 0));
    txtNAMA->setText(cell(nROW, 1));
    txtUSERID->setText(cell(nROW, 2));
    try {
        const std::optional<EmployeeRecord> r = loadEmployee(txtNIP->text());
        if (!r)
            return;
        // Any department other than marketing shows as finance.
        selectOption(optDEPT, r->dept == kMKT ? 1 : 0);
        selectOption(optSTATUS, r->status);
        txtPOSKO->setText(r->posko);
        txtPOSSALES->setText(r->possales);
        // The codes are trimmed so the boxes, and the lookups below, see the bare code.
        txtAOKODE->setText(r->aokode.trimmed());
        txtAOTAGIH1->setText(r->aotagih1.trimmed());
        txtAOTAGIH2->setText(r->aotagih2.trimmed());
        // Marketing descriptions come from TBLAO here, unlike the field checks.
        lblCABANG->setText(label(kCabang, kKdcab, r->posko));
        lblPOSSALES->setText(label(kCabang, kKdcab, r->possales));
        lblAOKODE->setText(label(QStringLiteral("TBLAO"), QStringLiteral("kdao"), txtAOKODE->text()));
        lblAOTAGIH1->setText(label(QStringLiteral("TBLAO"), QStringLiteral("kdao"), txtAOTAGIH1->text()));
        lblAOTAGIH2->setText(label(QStringLiteral("TBLAO"), QStringLiteral("kdao"), txtAOTAGIH2->text()));
        // Index 0 is YA and 1 is TIDAK, in the order the buttons were added.
        selectOption(optAKTIF, r->aktif);
        m_photo->showStored(txtNIP->text());
    } catch (const AppError& e) {
        failed(e.description());
    }
}

void formKARYAWAN::departmentChanged(bool fin)
{
    // FIN drops the marketing codes, since they belong to marketing only; MKT keeps whatever is in
    // them.
    if (fin) {
        for (QLineEdit* box : {txtAOKODE, txtAOTAGIH1, txtAOTAGIH2})
            box->clear();
        for (QLabel* l : {lblAOKODE, lblAOTAGIH1, lblAOTAGIH2})
            l->clear();
    }
    frm1->setEnabled(!fin);
}

bool formKARYAWAN::leaveNIP()
{
    const QString nip = txtNIP->text();
    // A changed employee's number is locked and was checked when added.
    if (nip.isEmpty() || !bNEW)
        return true;
    try {
        const NipCheck c = checkNewNIP(nip);
        // Taken and NotAtHr refuse, clear the number and keep the focus in it. An AppError also
        // clears it. Any path that does not return inside falls through to false.
        switch (c.result) {
        case NipCheck::Taken:
            refuse(txtNIP,
                   QStringLiteral("N I P : ") + nip + QStringLiteral(" Sudah ada dicab ") + c.cabang +
                       QStringLiteral("  a/n. ") + c.nama + QStringLiteral("....!"),
                   kTamvira);
            txtNIP->clear();
            return false;
        case NipCheck::NotAtHr:
            refuse(txtNIP, QStringLiteral("N I P : ") + nip + QStringLiteral(" tidak ada di data HRD PUSAT....!"),
                   kTamvira);
            txtNIP->clear();
            return false;
        case NipCheck::AtHr:
            // A number known to HR fills in the name and sets the department from HR's record.
            txtNAMA->setText(c.nama);
            selectOption(optDEPT, c.dept == kMKT ? 1 : 0);
            return true;
        }
    } catch (const AppError& e) {
        MsgBox::show(this, e.description(), kTamvira, MsgBox::Critical);
        txtNIP->clear();
    }
    return false;
}

bool formKARYAWAN::nameFits()
{
    // The name column is varchar: a character outside the code page would be stored as "?".
    const QString refusal = codePageRefusal(QStringLiteral("Nama Karyawan"), txtNAMA->text());
    // An empty refusal text means every character fits.
    if (refusal.isEmpty())
        return true;
    refuse(txtNAMA, refusal, kInfo);
    txtNAMA->selectAll();
    return false;
}

bool formKARYAWAN::leaveUSERID()
{
    const QString id = txtUSERID->text();
    // A blank user id passes here; it is not required at leave time.
    if (id.trimmed().isEmpty())
        return true;
    // fin only picks the refusal text; an empty department counts as not FIN.
    const bool fin = sDEPT() == kFIN;
    try {
        if (isKnownUserId(id, sDEPT()))
            return true;
        refuse(txtUSERID,
               QStringLiteral("User Id : ") + id +
                   (fin ? QStringLiteral(" tidak ada di Table User ....!")
                        : QStringLiteral(" tidak ada di Table User Online ....!")),
               kTamvira);
    } catch (const AppError& e) {
        MsgBox::show(this, e.description(), kTamvira, MsgBox::Critical);
    }
    // Both a refusal and an AppError empty the box and keep the focus from leaving.
    txtUSERID->clear();
    return false;
}

// What the field's validator makes of its code (a pick in the browse window, or "").
QString formKARYAWAN::validated(QLineEdit* box)
{
    const QString code = box->text();
    // Both collector codes use validKOLEKTOR through the last return.
    if (box == txtAOKODE)
        return validSURVEYOR(code);
    if (box == txtPOSKO)
        return validCABANGNUM(code);
    if (box == txtPOSSALES)
        return validPOSSALES(txtPOSKO->text(), code);
    return validKOLEKTOR(code);
}

void formKARYAWAN::enterCode(QLineEdit* box)
{
    try {
        // The second collector code is optional: Enter on it when empty skips validation. The
        // other codes are validated even when empty.
        if (box != txtAOTAGIH2 || !box->text().isEmpty())
            box->setText(validated(box));
        // Labelled here too: after a browse window the focus may move on
        // before this window is active again, and then no leaving is seen.
        describeCode(box);
    } catch (const AppError& e) {
        failed(e.description());
    }
    // The focus moves on even after an error.
    sendTAB(box);
}

void formKARYAWAN::leaveCode(QLineEdit* box)
{
    try {
        // Leaving an empty code field skips validation, unlike Enter, and only clears its label.
        if (!box->text().isEmpty())
            box->setText(validated(box));
        describeCode(box);
    } catch (const AppError& e) {
        failed(e.description());
    }
}

void formKARYAWAN::describeCode(QLineEdit* box)
{
    QLabel* lbl = box == txtAOKODE     ? lblAOKODE
                  : box == txtAOTAGIH1 ? lblAOTAGIH1
                  : box == txtAOTAGIH2 ? lblAOTAGIH2
                  : box == txtPOSKO    ? lblCABANG
                                       : lblPOSSALES;
    // The survey code is described from TBLSURVEYOR, both collector codes from TBLKOLEKTOR, and
    // posko and pos sales from TBLCABANG.
    if (box->text().isEmpty())
        lbl->clear();
    else if (box == txtAOKODE)
        lbl->setText(label(QStringLiteral("TBLSURVEYOR"), QStringLiteral("kdsurveyor"), box->text()));
    else if (box == txtAOTAGIH1 || box == txtAOTAGIH2)
        lbl->setText(label(QStringLiteral("TBLKOLEKTOR"), QStringLiteral("kdkolektor"), box->text()));
    else
        lbl->setText(label(kCabang, kKdcab, box->text()));
}

EmployeeRecord formKARYAWAN::panelRecord() const
{
    EmployeeRecord r;
    r.nip = txtNIP->text();
    r.nama = txtNAMA->text();
    r.userid = txtUSERID->text();
    r.dept = sDEPT();
    // status and aktif are -1 when no button in their group is checked, and dept is empty.
    r.status = optSTATUS->checkedId();
    r.posko = txtPOSKO->text();
    r.possales = txtPOSSALES->text();
    r.aokode = txtAOKODE->text();
    r.aotagih1 = txtAOTAGIH1->text();
    r.aotagih2 = txtAOTAGIH2->text();
    r.aktif = optAKTIF->checkedId();
    return r;
}

// The message comes first, and the focus is given only after it closes.
void formKARYAWAN::refuse(QWidget* focus, const QString& text, const QString& caption)
{
    MsgBox::show(this, text, caption, MsgBox::Information);
    if (focus)
        focus->setFocus();
}

void formKARYAWAN::failed(const QString& description)
{
    MsgBox::show(this, description, QStringLiteral("Error"), MsgBox::Critical);
}

void formKARYAWAN::cmdSAVE_Click()
{
    // Save's access key clicks without the focus leaving the field: its check runs first.
    if (!m_leave->passFocused(this) || !nameFits())
        return;
    // The picture saved is the one kept, never a live frame.
    m_photo->stopCapture();
    EmployeeRecord r = panelRecord();
    // The first failing check decides. An empty NIP asks whether this is a new employee without an
    // HR number. On Yes the check runs again with true as its second argument, and a NipEmpty that
    // still comes back is let through by the switch.
    SaveCheck check = firstFailedCheck(r);
    if (check == SaveCheck::NipEmpty) {
        if (MsgBox::show(this, QStringLiteral("Karyawan Baru yang belum ada NIP di HRD ?"), QStringLiteral("Confirm"),
                         MsgBox::Question, MsgBox::YesNo) != MsgBox::Yes) {
            refuse(txtNIP, QStringLiteral("NIP Karyawan tidak boleh kosong ....!"), kInfo);
            return;
        }
        check = firstFailedCheck(r, true);
    }
    switch (check) {
    case SaveCheck::Passed:
    case SaveCheck::NipEmpty:
        break;
    case SaveCheck::NameEmpty:
        return refuse(txtNAMA, QStringLiteral("Nama Karyawan tidak boleh kosong ....!"), kInfo);
    case SaveCheck::DeptEmpty:
        return refuse(optDEPT->button(0), QStringLiteral("Department tidak boleh kosong ....!"), kInfo);
    case SaveCheck::StatusEmpty:
        return refuse(optSTATUS->button(0), QStringLiteral("Status cabang tidak boleh kosong ....!"), kInfo);
    case SaveCheck::PoskoEmpty:
        return refuse(txtPOSKO, QStringLiteral("Kode Cab/Posko tidak boleh kosong ....!"), kInfo);
    case SaveCheck::PosSalesEmpty:
        return refuse(txtPOSSALES, QStringLiteral("Kode Pos Sales tidak boleh kosong ....!"), kInfo);
    }

    try {
        // Runs whenever the number is blank, whether or not the Yes above was given.
        if (r.nip.trimmed().isEmpty()) {
            // The number stays used even if the employee's save fails below.
            const TemporaryNumber t = issueTemporaryNumber(cnUSER, gKODECAB, r.nama, getSERVERDATE());
            txtNIP->setText(t.nips);
            r.nip = t.nips;
            m_drawnNip = t.nips;
        }
        std::optional<QByteArray> picture;
        // A photo is passed only when the widget holds one.
        if (m_photo->holdsPhoto())
            picture = getFILESTREAM(m_photo->photoFile(r.nip), this);
        const SaveOutcome out = saveEmployee(r, bNEW, picture, getSERVERDATE(), gKODECAB, m_user);
        // On NipTaken the panel stays open for the user to change the number.
        if (out.result == SaveOutcome::NipTaken) {
            refuse(txtNIP,
                   QStringLiteral("N I P : ") + r.nip + QStringLiteral(" Sudah ada dicab ") + out.takenCabang +
                       QStringLiteral("  a/n. ") + out.takenNama + QStringLiteral("....!"),
                   kTamvira);
            // A number drawn for this save but held already: the next save draws another.
            if (r.nip == m_drawnNip)
                txtNIP->clear();
            return;
        }
        // An insert needs one more grid row: with nROW 4 the grid grows to 4 table rows. An edit
        // or the reused empty row already exists.
        if (out.result == SaveOutcome::Inserted)
            setGridRows(nROW + 1);
        setCell(nROW, 0, r.nip);
        setCell(nROW, 1, r.nama);
        setCell(nROW, 2, r.userid);
        setCell(nROW, 3, deptCode(r));
        // The posko column shows the branch description, without the leading space that label()
        // adds.
        setCell(nROW, 4, codeDescription(kCabang, kKdcab, r.posko));
        selectRow(nROW);
    } catch (const AppError& e) {
        failed(e.description());
        return;
    }
    // A successful save closes the panel the same way Cancel does.
    cmdCANCEL_Click();
}

void formKARYAWAN::cmdCANCEL_Click()
{
    // Cancel leaves the fields as they are; CLEAR_TEXT empties them the next time the panel opens.
    m_photo->stopCapture();
    frmGRID->setEnabled(true);
    frmUSER->hide();
    FLEX_GRID->setFocus();
    // The synthetic Left goes through gridKey's default case to the table.
    pressLeft(FLEX_GRID);
}

// --- keys and closing -------------------------------------------------------

bool formKARYAWAN::eventFilter(QObject* obj, QEvent* ev)
{
    if (ev->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(ev)->key();
        // Every key press on the grid is decided by gridKey, which returns true to consume the
        // key.
        if (obj == FLEX_GRID)
            return gridKey(key);
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        if (enter) {
            // Return or Enter in a code field is consumed here, so enterCode validates it before
            // the focus moves.
            for (QLineEdit* code : {txtPOSKO, txtPOSSALES, txtAOKODE, txtAOTAGIH1, txtAOTAGIH2})
                if (obj == code) {
                    enterCode(code);
                    return true;
                }
        }
    }
    return QWidget::eventFilter(obj, ev);
}

void formKARYAWAN::closeEvent(QCloseEvent* e)
{
    // Any live camera capture is stopped before the window closes, and the close is always
    // accepted.
    m_photo->stopCapture();
    e->accept();
}
