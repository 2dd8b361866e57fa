#pragma once
#include <QString>

class mdiUTAMA;

// The start-up: everything the windows rely on, then the main window.
// showSetup opens the setup window even when the settings are complete.
// Returns true when the main window is open (the program goes on); the
// window is then mdiUTAMA::instance().
bool Main(bool showSetup = false);

// Where the branch parameter file is: the fixed path on Windows; elsewhere
// the installation's, $TAMVIRA_PARAMCAB, or /etc/tamvira/PARAMCAB.TXT.
QString paramFilePath();
