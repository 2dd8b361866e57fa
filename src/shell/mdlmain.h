#pragma once
#include <QString>
#include <functional>

class QWidget;

class mdiUTAMA;

// The start-up: everything the windows rely on, then the main window.
// showSetup opens the setup window even when the settings are complete.
// Returns true when the main window is open (the program goes on); the
// window is then mdiUTAMA::instance().
bool Main(bool showSetup = false);

// The station start: the attendance window made by makeStation, alone and
// full screen, without the main window. When the server cannot be reached
// the branch's values come from the station's file (kept at the last start
// that reached it). Returns the window; null when the program ends.
QWidget* MainStation(const std::function<QWidget*()>& makeStation);

// Where the branch parameter file is: the fixed path on Windows; elsewhere
// the installation's, $TAMVIRA_PARAMCAB, or /etc/tamvira/PARAMCAB.TXT.
QString paramFilePath();
