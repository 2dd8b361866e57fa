#pragma once
#include "data/connection.h"

#include <QDate>
#include <QString>

// Program-wide state, filled by the start-up and living until the program ends.
extern Connection cnAR;     // the branch AR database
extern Connection cnUSER;   // the user database
extern Connection cnOTHER;  // another branch's AR database, open only while used

extern QString gAPPNAME;
extern QString gSERVER;
extern QString gSERVERSTORED;
extern QString gHOST;
extern QString gDBAR1;
extern QString gUID;
extern QString gPWD;
extern QString gREPORTCONN;
extern bool gCONNECTOK;
extern QString gVERSI;
extern QString gVERSILABEL;
extern QString gKODECAB;
extern QString gNAMACABANG;
extern QString gNOCABANG;
extern QDate gBULANAKTIF;
extern qint16 gINTERVAL;
extern QString gUSERID;
extern bool gLOGINOK;

// The database name of the user database on every server.
inline const QString kUserDatabase = QStringLiteral("VEDAVOZAVAR");
// Title of the program, the caption of message boxes that name none.
inline const QString kProgramTitle = QStringLiteral("TAMVIRA");

// Resets every value to its state before the start-up (tests start afresh).
void resetGlobals();
