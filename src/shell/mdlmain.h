#pragma once
#include <QString>

class mdiUTAMA;

// The start-up: everything the windows rely on, then the main window.
// showSetup opens the setup window even when the settings are complete.
// Returns true when the main window is open (the program goes on); the
// window is then mdiUTAMA::instance().
bool Main(bool showSetup = false);

// The settings every start reads: the program's version, the branch's
// program name from the parameter file, the server and login from the
// settings store (the setup window when they are incomplete). False: the
// program ends.
bool readStartSettings(bool showSetup);

// Opens cnAR and cnUSER, passes the version gate and loads the branch's
// values. False: the gate ended the program. Throws AppError when the
// server refuses or cannot be reached.
bool connectBranch();

// Where the branch parameter file is: the fixed path on Windows; elsewhere
// the installation's, $TAMVIRA_PARAMCAB, or /etc/tamvira/PARAMCAB.TXT.
QString paramFilePath();
