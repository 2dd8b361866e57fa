/*
 * Defines the three connections and the program-wide values declared in globals.h, each starting
 * empty, false or zero. resetGlobals closes the connections and returns every value to that
 * starting state.
 */
#include "shell/globals.h"

Connection cnAR(QStringLiteral("cnAR"));
Connection cnUSER(QStringLiteral("cnUSER"));
Connection cnOTHER(QStringLiteral("cnOTHER"));

QString gAPPNAME;
QString gSERVER;
QString gSERVERSTORED;
QString gHOST;
QString gDBAR1;
QString gUID;
QString gPWD;
QString gREPORTCONN;
bool gCONNECTOK = false;
QString gVERSI;
QString gVERSILABEL;
QString gKODECAB;
QString gNAMACABANG;
QString gNOCABANG;
QDate gBULANAKTIF;
qint16 gINTERVAL = 0;
QString gUSERID;
bool gLOGINOK = false;

void resetGlobals()
{
    // The connections are closed before the values are cleared, so no connection is left open
    // after a reset.
    cnAR.close();
    cnUSER.close();
    cnOTHER.close();
    gAPPNAME.clear();
    gSERVER.clear();
    gSERVERSTORED.clear();
    gHOST.clear();
    gDBAR1.clear();
    gUID.clear();
    gPWD.clear();
    gREPORTCONN.clear();
    gCONNECTOK = false;
    gVERSI.clear();
    gVERSILABEL.clear();
    gKODECAB.clear();
    gNAMACABANG.clear();
    gNOCABANG.clear();
    gBULANAKTIF = {};
    gINTERVAL = 0;
    gUSERID.clear();
    gLOGINOK = false;
}
