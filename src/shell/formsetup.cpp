/*
 * Lets the user enter and store the connection settings: login ID, password, SQL server and AR
 * database name. The constructor reads them through tvrPARM, with the installation's defaults
 * where nothing is stored. Update first checks the password and server against the code page, then
 * asks for confirmation, then writes the four values followed by COMPLETE, and accepts only if
 * every write succeeded. Clear removes all stored settings after a confirmation whose default
 * answer is Cancel. The password is stored scrambled with the installation's scramble key.
 */
#include "shell/formsetup.h"

#include "data/apperror.h"
#include "shell/installation.h"
#include "shell/msgbox.h"
#include "shell/scramble.h"
#include "shell/textinput.h"
#include "shell/tvrparm.h"
#include "shell/windowplace.h"

#include <QAction>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
// Gives each line edit an object name, so it can be found by that name through findChild.
QLineEdit* box(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

QLabel* label(QWidget* parent, const char* name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}
} // namespace

formSETUP::formSETUP(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("formSETUP"));
    setWindowTitle(QStringLiteral("FORM SETUP"));
    const Installation& inst = Installation::current();

    auto* tbrMain = new QToolBar(this);
    tbrMain->setObjectName(QStringLiteral("tbrMain"));
    tbrMain->addSeparator()->setObjectName(QStringLiteral("kSep1"));
    QAction* kCancel = tbrMain->addAction(QStringLiteral("Cancel"));
    kCancel->setObjectName(QStringLiteral("kCancel"));
    tbrMain->addSeparator()->setObjectName(QStringLiteral("kSep2"));
    QAction* kHelp = tbrMain->addAction(QStringLiteral("Help"));
    kHelp->setObjectName(QStringLiteral("kHelp"));

    auto* Frame3 = new QGroupBox(QStringLiteral("SQL Connection Authentication"), this);
    Frame3->setObjectName(QStringLiteral("Frame3"));
    auto* auth = new QFormLayout(Frame3);
    txtUSERID = box(Frame3, "txtUSERID");
    txtPWD = box(Frame3, "txtPWD");
    txtPWD->setEchoMode(QLineEdit::Password);
    auth->addRow(label(Frame3, "lblUSER", QStringLiteral("Login ID :")), txtUSERID);
    auth->addRow(label(Frame3, "lblPWD", QStringLiteral("Password :")), txtPWD);

    auto* frmSQL = new QGroupBox(QStringLiteral("SQL Connection"), this);
    frmSQL->setObjectName(QStringLiteral("frmSQL"));
    auto* sql = new QFormLayout(frmSQL);
    txtSERVER = box(frmSQL, "txtSERVER");
    txtDBAR1 = box(frmSQL, "txtDBAR1");
    sql->addRow(label(frmSQL, "Label3", QStringLiteral("SQL Server :")), txtSERVER);
    sql->addRow(label(frmSQL, "Label4", QStringLiteral("Nama DataBase AR1 :")), txtDBAR1);

    auto* Frame1 = new QGroupBox(QStringLiteral("Modify the Windows registry"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto* buttons = new QHBoxLayout(Frame1);
    auto* cmdCLEAR = new QPushButton(QStringLiteral("Clear Items"), Frame1);
    cmdCLEAR->setObjectName(QStringLiteral("cmdCLEAR"));
    auto* cmdUpdate = new QPushButton(QStringLiteral("Update Items"), Frame1);
    cmdUpdate->setObjectName(QStringLiteral("cmdUpdate"));
    // With auto-default off, pressing Enter in a field does not click Clear or Update.
    cmdCLEAR->setAutoDefault(false);
    cmdUpdate->setAutoDefault(false);
    buttons->addWidget(cmdCLEAR);
    buttons->addWidget(cmdUpdate);

    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(tbrMain);
    layout->addWidget(Frame3);
    layout->addWidget(frmSQL);
    layout->addWidget(Frame1);
    setTabOrder(txtUSERID, txtPWD);
    setTabOrder(txtPWD, txtSERVER);
    setTabOrder(txtSERVER, txtDBAR1);
    setTabOrder(txtDBAR1, cmdCLEAR);
    setTabOrder(cmdCLEAR, cmdUpdate);

    // The server and database names are forced to upper case; the login ID and password keep the
    // case they were typed in.
    TextInput::apply(txtSERVER, TextInput::EnterMovesOn | TextInput::UpperCase | TextInput::SelectOnFocus);
    TextInput::apply(txtDBAR1, TextInput::EnterMovesOn | TextInput::UpperCase | TextInput::SelectOnFocus);
    TextInput::apply(txtUSERID, TextInput::EnterMovesOn | TextInput::SelectOnFocus);
    TextInput::apply(txtPWD, TextInput::EnterMovesOn | TextInput::SelectOnFocus);

    connect(cmdUpdate, &QPushButton::clicked, this, &formSETUP::cmdUpdate_Click);
    connect(cmdCLEAR, &QPushButton::clicked, this, &formSETUP::cmdCLEAR_Click);
    connect(kCancel, &QAction::triggered, this, &QDialog::reject);
    connect(kHelp, &QAction::triggered, this, &formSETUP::kHelp_Click);

    tvrPARM& parm = tvrPARM::instance();
    txtSERVER->setText(parm.getRParm(SetupKey::SERVER, inst.defaultServer));
    txtDBAR1->setText(parm.getRParm(SetupKey::DBAR1, QStringLiteral("TAMVIRA_AR")));
    txtUSERID->setText(parm.getRParm(SetupKey::UID, QStringLiteral("sa")));
    const QString pwd = parm.getRParm(SetupKey::PWD, inst.defaultPassword);
    // A password equal to the installation default, including the default returned when nothing is
    // stored, is shown as it is; any other stored value is unscrambled first.
    txtPWD->setText(pwd == inst.defaultPassword ? pwd : unscrambleTEXT(pwd, inst.scrambleKey));
    adjustSize();
    placeCentred(this, 2);
}

void formSETUP::cmdUpdate_Click()
{
    // Both are scrambled on their way to the store: a character outside the
    // code page would come back as "?".
    for (const auto& [box, label] :
         {std::pair{txtPWD, QStringLiteral("Password")}, std::pair{txtSERVER, QStringLiteral("SQL Server")}}) {
        // A non-empty refusal means the text does not fit the code page. The first refused field
        // gets focus with its text selected, and nothing is written.
        const QString refusal = codePageRefusal(label, box->text());
        if (refusal.isEmpty())
            continue;
        MsgBox::show(this, refusal, QStringLiteral("Setup"), MsgBox::Exclamation, MsgBox::OkOnly, MsgBox::None);
        box->setFocus(Qt::OtherFocusReason);
        box->selectAll();
        return;
    }
    // Nothing is written unless the user answers Ok.
    if (MsgBox::show(this, QStringLiteral("This will update the windows registry."), QStringLiteral("Setup"),
                     MsgBox::Exclamation, MsgBox::OkCancel, MsgBox::None) != MsgBox::Ok)
        return;
    try {
        tvrPARM& parm = tvrPARM::instance();
        // The writes happen in this order. If one of them throws, the earlier ones stay written
        // and COMPLETE is never set.
        parm.setRParm(SetupKey::SERVER, txtSERVER->text());
        parm.setRParm(SetupKey::DBAR1, txtDBAR1->text());
        parm.setRParm(SetupKey::UID, txtUSERID->text());
        parm.setRParm(SetupKey::PWD, scrambleTEXT(txtPWD->text(), Installation::current().scrambleKey));
        parm.setRParm(SetupKey::COMPLETE, QStringLiteral("1"));
    } catch (const AppError& e) {
        MsgBox::show(this, e.description(), QStringLiteral("Setup"), MsgBox::Critical, MsgBox::OkOnly, MsgBox::None);
        return;
    }
    accept();
}

void formSETUP::cmdCLEAR_Click()
{
    // Cancel is the default answer, so pressing Enter does not clear the settings.
    if (MsgBox::show(this, QStringLiteral("This will clear the windows registry."), QStringLiteral("Setup"),
                     MsgBox::Critical, MsgBox::OkCancel, MsgBox::Cancel) != MsgBox::Ok)
        return;
    try {
        tvrPARM::instance().removeRAllParm();
    } catch (const AppError& e) {
        // A failed clear is reported, and the dialog stays open.
        MsgBox::show(this, e.description(), QStringLiteral("Setup"), MsgBox::Information, MsgBox::OkOnly, MsgBox::None);
    }
}

void formSETUP::kHelp_Click()
{
    MsgBox::show(this, QStringLiteral("Display Help Screen."), QString(), MsgBox::Information, MsgBox::OkOnly,
                 MsgBox::None);
}
