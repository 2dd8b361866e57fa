/*
 * Login window for the branch station. Leaving the user name box checks the name through
 * LoginGate::checkUSER, and OK checks the password with the level the name check found.
 * LoginGate::admit then decides, from the password result and nBAG, which module to open.
 * m_checkedUser holds the last name that passed, so OK checks again only a name edited since.
 * m_userLevel carries the level into the password check, and m_lastCheck carries the accepted
 * result into admission. gLOGINOK and gUSERID are cleared on construction and set only after the
 * password is accepted.
 */
#include "login/formlogin.h"

#include "data/apperror.h"
#include "data/logcategories.h"
#include "shell/globals.h"
#include "shell/mdiutama.h"
#include "shell/msgbox.h"
#include "shell/textinput.h"
#include "shell/windowplace.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>

using LoginGate::Decision;

namespace {
const QString kInfo = QStringLiteral("Informasi");
} // namespace

formLOGIN::formLOGIN(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("formLOGIN"));
    // Clearing these first means a previous login's result does not stay in force while this
    // window is open.
    gLOGINOK = false;
    gUSERID.clear();
    const QString title = QStringLiteral("::. TAMVIRA FINANCE - ") + gNAMACABANG;
    setWindowTitle(title);

    lblKET = new QLabel(title, this);
    lblKET->setObjectName(QStringLiteral("lblKET"));
    QFont big = lblKET->font();
    big.setBold(true);
    lblKET->setFont(big);

    txtUSERID = new QLineEdit(this);
    txtUSERID->setObjectName(QStringLiteral("txtUSERID"));
    txtUSERID->setMaxLength(15);
    TextInput::apply(txtUSERID, TextInput::EnterMovesOn | TextInput::UpperCase);

    txtPASSWORD = new QLineEdit(this);
    txtPASSWORD->setObjectName(QStringLiteral("txtPASSWORD"));
    txtPASSWORD->setEchoMode(QLineEdit::Password);
    TextInput::apply(txtPASSWORD, TextInput::EnterMovesOn);

    // Shows the day key or the kind of user; never read back.
    txtPASSWORD2 = new QLineEdit(this);
    txtPASSWORD2->setObjectName(QStringLiteral("txtPASSWORD2"));
    TextInput::apply(txtPASSWORD2, TextInput::EnterMovesOn);

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setAutoDefault(true);
    cmdCANCEL = new QPushButton(QStringLiteral("CANCEL"), this);
    cmdCANCEL->setObjectName(QStringLiteral("cmdCANCEL"));
    cmdCANCEL->setAutoDefault(true);

    auto* grid = new QGridLayout(this);
    grid->addWidget(lblKET, 0, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("User Name"), this), 1, 0);
    grid->addWidget(txtUSERID, 1, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Password"), this), 2, 0);
    grid->addWidget(txtPASSWORD, 2, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("*** Password case sensitive ..."), this), 3, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Key"), this), 4, 0);
    grid->addWidget(txtPASSWORD2, 4, 1, 1, 2);
    grid->addWidget(cmdOK, 5, 1);
    grid->addWidget(cmdCANCEL, 5, 2);

    setTabOrder(txtUSERID, txtPASSWORD);
    setTabOrder(txtPASSWORD, txtPASSWORD2);
    setTabOrder(txtPASSWORD2, cmdOK);
    setTabOrder(cmdOK, cmdCANCEL);

    // The name box is watched for losing focus, and OK for mouse presses that must be dropped
    // after a refused name.
    txtUSERID->installEventFilter(this);
    cmdOK->installEventFilter(this);
    connect(cmdOK, &QPushButton::clicked, this, &formLOGIN::cmdOK_Click);
    connect(cmdCANCEL, &QPushButton::clicked, this, &formLOGIN::cmdCANCEL_Click);
    // Fixed at the layout's size, at least 380 pixels wide.
    setFixedSize(sizeHint().expandedTo(QSize(380, 0)));
    txtUSERID->setFocus();
}

void formLOGIN::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (m_placed)
        return;
    m_placed = true;
    // Inside the main frame the frame places it; alone, the screen does.
    if (!qobject_cast<QMdiSubWindow*>(parentWidget()))
        placeCentred(this);
    txtUSERID->setFocus();
}

bool formLOGIN::eventFilter(QObject* obj, QEvent* ev)
{
    // m_validating blocks re-entry: validateUSERID shows a message box and moves the focus back to
    // this box, and either can raise another focus-out while the check is still running.
    if (obj == txtUSERID && ev->type() == QEvent::FocusOut && !m_validating) {
        // Only a move to another control of this window checks the name; a
        // message box or another window taking the focus does not.
        const Qt::FocusReason r = static_cast<QFocusEvent*>(ev)->reason();
        if (r == Qt::TabFocusReason || r == Qt::BacktabFocusReason || r == Qt::MouseFocusReason ||
            r == Qt::ShortcutFocusReason || r == Qt::OtherFocusReason) {
            if (!validateUSERID() && r == Qt::MouseFocusReason) {
                // The press that moved the focus must not click OK for a refused name.
                m_swallowPress = true;
                // Cleared on the next pass of the event loop, so a press that landed somewhere
                // other than OK does not leave the flag set to eat a later click.
                QTimer::singleShot(0, this, [this] { m_swallowPress = false; });
            }
        }
    }
    if (obj == cmdOK && ev->type() == QEvent::MouseButtonPress && m_swallowPress) {
        m_swallowPress = false;
        // Returning true consumes the press, so OK never sees it and no click follows.
        return true;
    }
    return QWidget::eventFilter(obj, ev);
}

bool formLOGIN::validateUSERID()
{
    const QString u = txtUSERID->text();
    m_validating = true;
    // Left default-constructed when checkUSER throws; it is read only when refusal stayed empty.
    LoginGate::UserCheck c;
    QString refusal;
    try {
        c = LoginGate::checkUSER(u);
        switch (c.result) {
        case LoginGate::UserCheck::Accepted:
            break;
        case LoginGate::UserCheck::InvalidName:
            refusal = QStringLiteral("Invalid User Name ....!");
            break;
        case LoginGate::UserCheck::NoAttendance:
            refusal = QStringLiteral("User Name : ") + u + QStringLiteral(" belum melakukan finger !!!");
            break;
        case LoginGate::UserCheck::Unknown:
            refusal = QStringLiteral("User Name : ") + u + QStringLiteral(" tidak terdaftar !!!");
            break;
        }
        if (!refusal.isEmpty()) {
            qCInfo(lcLogin).noquote() << "login refused:" << refusal;
            MsgBox::show(this, refusal, kInfo, MsgBox::Information, MsgBox::OkOnly, MsgBox::None);
        }
    } catch (const AppError& e) {
        refusal = e.description();
        qCWarning(lcLogin).noquote() << "user check of" << u.trimmed() << "failed:" << refusal;
        // A database error is shown with no title and no icon, and counts as a refusal.
        MsgBox::show(this, refusal, {}, MsgBox::NoIcon, MsgBox::OkOnly, MsgBox::None);
    }
    if (refusal.isEmpty()) {
        // An empty key leaves whatever the box already shows.
        if (!c.key.isEmpty())
            txtPASSWORD2->setText(c.key);
        // A head-office name carries no branch level; a level left from an
        // earlier name would decide this one's password and attendance.
        if (c.levelRead)
            m_userLevel = c.level;
        else if (c.headOffice)
            m_userLevel = 0;
        m_checkedUser = u;
    } else {
        // Because m_validating is still true, the focus change below does not start another check.
        txtUSERID->clear();
        m_checkedUser.clear();
        txtUSERID->setFocus(Qt::OtherFocusReason);
    }
    m_validating = false;
    return refusal.isEmpty();
}

bool formLOGIN::checkPASSWORD()
{
    const QString u = txtUSERID->text();
    // Stored passwords hold Windows-1252 codes only: such a character can
    // never match, and "wrong password" would not say why.
    const QString refusal = codePageRefusal(QStringLiteral("Password"), txtPASSWORD->text());
    if (!refusal.isEmpty()) {
        MsgBox::show(this, refusal, kInfo, MsgBox::Exclamation, MsgBox::OkOnly, MsgBox::None);
        txtPASSWORD->setFocus();
        return false;
    }
    LoginGate::PasswordCheck c;
    try {
        c = LoginGate::checkPASSWORD(u, txtPASSWORD->text(), m_userLevel);
    } catch (const AppError& e) {
        qCWarning(lcLogin).noquote() << "password check of" << u.trimmed() << "failed:" << e.description();
        MsgBox::show(this, e.description(), {}, MsgBox::NoIcon, MsgBox::OkOnly, MsgBox::None);
        return false;
    }
    // Only the kind of refusal is logged, never the password typed.
    if (c.result != LoginGate::PasswordCheck::Ok)
        qCInfo(lcLogin).noquote() << "login of" << u.trimmed() << "refused:"
                                  << (c.result == LoginGate::PasswordCheck::WrongPassword  ? "wrong password"
                                      : c.result == LoginGate::PasswordCheck::NoAttendance ? "no attendance today"
                                                                                           : "unknown user");
    switch (c.result) {
    case LoginGate::PasswordCheck::Ok:
        // Kept only on success; cmdOK_Click hands it to LoginGate::admit.
        m_lastCheck = c;
        return true;
    case LoginGate::PasswordCheck::WrongPassword:
        MsgBox::show(this, QStringLiteral("Password yang Anda masukan salah"), kInfo, MsgBox::Exclamation,
                     MsgBox::OkCancel, MsgBox::None);
        txtPASSWORD->setFocus();
        return false;
    case LoginGate::PasswordCheck::NoAttendance:
        MsgBox::show(this, QStringLiteral("User Name ") + u.trimmed() + QStringLiteral(" belum melakukan finger "),
                     kInfo, MsgBox::Exclamation, MsgBox::OkOnly, MsgBox::None);
        txtUSERID->setFocus();
        return false;
    case LoginGate::PasswordCheck::Unknown:
        MsgBox::show(this, QStringLiteral("User Name ") + u.trimmed() + QStringLiteral(" tidak terdaftar ..... "),
                     kInfo, MsgBox::Exclamation, MsgBox::OkOnly, MsgBox::None);
        txtUSERID->setFocus();
        return false;
    }
    // Reached only by a result outside the four cases above; it refuses.
    return false;
}

void formLOGIN::cmdOK_Click()
{
    gLOGINOK = false;
    // The name must have passed its check as it stands now, as leaving the box does.
    if (txtUSERID->text() != m_checkedUser && !validateUSERID())
        return;
    if (!checkPASSWORD())
        return;
    gLOGINOK = true;
    gUSERID = txtUSERID->text();
    // The user, nBAG and the password result are copied before closeLogin, so admission and the
    // module window use the values as they stood when OK was pressed.
    const QString admitted = gUSERID;
    const int bag = nBAG;
    const LoginGate::PasswordCheck check = m_lastCheck;
    closeLogin();

    const Decision d = LoginGate::admit(check, bag);
    qCInfo(lcLogin).noquote() << "login of" << gUSERID.trimmed() << "to module" << bag << ":"
                              << (LoginGate::moduleKind(d).isEmpty()
                                      ? QStringLiteral("refused, no right")
                                      : QStringLiteral("admitted to ") + LoginGate::moduleKind(d));
    // Sent for every decision, refusals and None included, before any message is shown.
    emit decided(d);
    switch (d) {
    case Decision::NoRightCS:
        MsgBox::show(this, QStringLiteral("Anda tidak punya hak akses untuk buka program CS...!"),
                     QStringLiteral("TAMVIRA"), MsgBox::Information);
        return;
    case Decision::NoRightBPKB:
        MsgBox::show(this, QStringLiteral("Anda tidak punya hak akses untuk buka program BPKB...!"),
                     QStringLiteral("TAMVIRA"), MsgBox::Information);
        return;
    case Decision::NoRightRekap:
        MsgBox::show(this, QStringLiteral("Anda tidak punya hak akses untuk buka program REKAP ABSEN...!"),
                     QStringLiteral("TAMVIRA"), MsgBox::Information);
        return;
    case Decision::OpenCS:
    case Decision::OpenBPKB:
    case Decision::OpenRekap:
        openModule(d, admitted, check.level);
        break;
    case Decision::None:
        break;
    }
    // Only leading spaces are removed for status panel 9; trailing ones stay.
    QString shown = gUSERID;
    while (!shown.isEmpty() && shown.front() == u' ')
        shown.remove(0, 1);
    if (mdiUTAMA* main = mdiUTAMA::instance())
        main->setPanelText(9, shown);
}

void formLOGIN::openModule(Decision d, const QString& user, int level)
{
    const QString kind = LoginGate::moduleKind(d);
    mdiUTAMA* main = mdiUTAMA::instance();
    WindowContext admitted;
    admitted.userId = user;
    // With no main frame or no window for the kind, control falls through to the message below.
    if (QWidget* w = main ? main->showWindow(kind, admitted) : nullptr) {
        // A window that offers by level learns whom it was opened for, at every admission.
        if (w->metaObject()->indexOfMethod("admit(QString,int)") >= 0)
            QMetaObject::invokeMethod(w, "admit", Q_ARG(QString, user), Q_ARG(int, level));
        return;
    }
    // Without its window the module cannot open; say so rather than show nothing.
    const QString name = d == Decision::OpenCS      ? QStringLiteral("CS (FOTO KONSUMEN)")
                         : d == Decision::OpenRekap ? QStringLiteral("REKAP ABSEN")
                                                    : QStringLiteral("PENGAJUAN PENGELUARAN BPKB");
    MsgBox::show(this, QStringLiteral("Modul ") + name + QStringLiteral(" belum tersedia pada program ini."),
                 QStringLiteral("TAMVIRA"), MsgBox::Information);
}

void formLOGIN::cmdCANCEL_Click()
{
    closeLogin();
}

void formLOGIN::closeLogin()
{
    // Inside the main frame the hosting subwindow is closed; shown alone, the form closes itself.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();
    else
        close();
}
