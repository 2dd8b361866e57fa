#pragma once
#include <QString>

class mdiUTAMA;

// The start-up: everything the windows rely on, then the main window.
// Returns true when the main window is open (the program goes on).
bool Main();
// The main window Main opened, or nullptr.
mdiUTAMA* mainWindow();

// Where the branch parameter file is: the fixed path on Windows; elsewhere
// the installation's, $TAMVIRA_PARAMCAB, or /etc/tamvira/PARAMCAB.TXT.
QString paramFilePath();
// Converts a database value to a 16-bit integer as the start-up needs.
qint16 toInt16(const QVariant& v);
