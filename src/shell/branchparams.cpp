/*
 * Fills the branch values of the program-wide state at start-up: the branch code, branch number
 * and active month from TBLPARAMETER through cnAR, and the interval and branch name from the
 * TBLCABANG row of that code through cnUSER.
 */
#include "shell/branchparams.h"

#include "data/utility.h"
#include "shell/globals.h"

void loadBranchParameters()
{
    const QString table = QStringLiteral("TBLPARAMETER");
    const QString cabang = QStringLiteral("TBLCABANG");
    const QString byCode = QStringLiteral("kodecab = ?");
    // gKODECAB has to be read first, because both TBLCABANG lookups that follow use it as their
    // key.
    gKODECAB = getPARAMETER(cnAR, QStringLiteral("X_KODE"), QStringLiteral("1"), table).toString();
    gINTERVAL = toInt16(getVALUE(cnUSER, cabang, byCode, {gKODECAB}, QStringLiteral("interval")));
    gNAMACABANG = getVALUE(cnUSER, cabang, byCode, {gKODECAB}, QStringLiteral("keterangan")).toString();
    gNOCABANG = getPARAMETER(cnAR, QStringLiteral("X_NOCABANG"), QStringLiteral("1"), table).toString();
    gBULANAKTIF = toDateValue(getPARAMETER(cnAR, QStringLiteral("X_CURRENT"), QStringLiteral("3"), table));
}
