// Statements the login sends from typing a user name to the module opening.
#include "data/sql.h"
#include "login/formlogin.h"
#include "shell/globals.h"
#include "shell/installation.h"
#include "shell/mdiutama.h"
#include "shell/msgbox.h"
#include "app/program.h"
#include "shell/scramble.h"
#include "support/testdb.h"

#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <cstdio>

namespace {
struct Case { const char* label; const char* user; const char* password; int menu; };

// Each call builds its own test environment and main window, so cases do not share state; only the
// statements sent between typing the user name and clicking OK are counted.
qint64 measure(const Case& c)
{
    TestEnv env;
    env.openBranch();
    const QString key = Installation::current().scrambleKey;
    // Only SITI gets a GENERATE row, with its password scrambled under the installation's key.
    TestEnv::exec(cnAR, "INSERT INTO GENERATE (userid, password, mykey, nmkomputer, status) VALUES (?, ?, ?, ?, ?)",
                  {QStringLiteral("SITI"), scrambleTEXT(QStringLiteral("siti"), key), QStringLiteral("ab123CDEFG"),
                   QStringLiteral("14-12-2026 07:55:10"), QStringLiteral("IN")});
    registerWindows();
    // formCS is registered as a bare widget carrying its name, so the check after login can
    // recognise the module by object name alone.
    mdiUTAMA::registerWindow(QStringLiteral("formCS"), [] {
        auto* w = new QWidget;
        w->setObjectName(QStringLiteral("formCS"));
        return w;
    });
    mdiUTAMA main;
    main.show();
    main.mnuMENU_Click(c.menu);
    QWidget* w = main.window(QStringLiteral("formLOGIN"));
    auto* user = w->findChild<QLineEdit*>(QStringLiteral("txtUSERID"));
    auto* pass = w->findChild<QLineEdit*>(QStringLiteral("txtPASSWORD"));
    user->setFocus();

    // Counting starts here, after setup and the window opening, so those statements are excluded.
    const qint64 before = statementCount();
    QTest::keyClicks(user, QString::fromLatin1(c.user));
    QTest::keyClick(user, Qt::Key_Return);
    QTest::keyClicks(pass, QString::fromLatin1(c.password));
    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
    const qint64 sent = statementCount() - before;

    QMdiSubWindow* sub = main.area()->activeSubWindow();
    const bool opened = sub && sub->widget() && sub->widget()->objectName() == QStringLiteral("formCS");
    // No active formCS, or any message box shown, marks the case as failed, but its count is still
    // returned.
    if (!opened || !MsgBox::takeShown().isEmpty()) std::printf("  (%s: module did not open)\n", c.label);
    // Objects queued with deleteLater are deleted now, before the next case builds its own window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return sent;
}
} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const Case cases[] = {{"branch user, level 3, attendance of the day", "SITI", "siti", 1},
                          {"branch user, level 0", "ADMIN", "admin", 1},
                          {"head-office user, also a branch user", "BUDI", "budi", 1}};
    // Cases run in order; each line prints the label and that case's statement count.
    for (const Case& c : cases) std::printf("%-48s %lld statements\n", c.label, static_cast<long long>(measure(c)));
    return 0;
}
