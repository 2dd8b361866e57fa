/*
 * Registers each module's window with mdiUTAMA under its name, together with a factory lambda that
 * makes a new window on every call.
 */
#include "shell/program.h"

#include "attendance/formabsen.h"
#include "documents/formbpkb.h"
#include "documents/formcs.h"
#include "login/formlogin.h"
#include "shell/mdiutama.h"

void registerWindows()
{
    // Each module adds the windows the main menu opens.
    mdiUTAMA::registerWindow(QStringLiteral("formABSEN"), [] { return new formABSEN; });
    mdiUTAMA::registerWindow(QStringLiteral("formLOGIN"), [] { return new formLOGIN; });
    mdiUTAMA::registerWindow(QStringLiteral("formCS"), [] { return new formCS; });
    mdiUTAMA::registerWindow(QStringLiteral("formBPKB"), [] { return new formBPKB; });
}
