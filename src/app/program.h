#pragma once
#include <QString>

#include <functional>

class QMainWindow;
class QWidget;

// Command line: [--install FILE] [--demo DIR] [--reader KIND] [--setup]
// [--station] [--quit-after-start] [--help] [--version]. The installation
// file comes from --install, $TAMVIRA_INSTALL, tamvira.ini beside the
// program, or /etc/tamvira/tamvira.ini; --reader overrides its reader for
// this run. An unknown option prints the help on the standard error and
// returns 2; a missing or unreadable installation file returns 1.
int runProgram(int argc, char** argv);
// The main menu's "Tentang": the version and where the log is.
void addAboutEntry(QMainWindow* main);

// Makes a demo folder ready when parts of it are missing: its installation
// file, parameter file, private settings scope and embedded databases.
// reader, when given, is the reader of this run (and of a new folder). On
// libfprint's virtual image reader, the demo fingers still stored as
// simulated templates are enrolled through it first, told to progress. A
// folder made for the simulated reader is refused to the virtual image
// reader and the other way round (its enrollment would replace the other's
// fingers). Returns the installation file's path; empty when the enrollment
// was stopped.
QString prepareDemoFolder(const QString& dir, const QString& reader = {},
                          const std::function<bool(int done, int total)>& progress = {});
// The same, with a window that counts the fingers enrolled and can stop it.
QString prepareDemoFolderShowingProgress(const QString& dir, const QString& reader = {});
// Writes the demo's installation file (the simulated reader unless told).
void writeDemoInstallation(const QString& file, const QString& reader = {});
// Reads the installation file and applies it (settings scope, engine, devices).
void applyInstallation(const QString& installFile);
// Registers the windows the main menu opens.
void registerWindows();
// Puts every module-level value back as before the start-up: program-wide
// values and connections, the pinned server clock, the ping override, the
// message-box script. Tests start and end with it.
void resetProgramState();
// Gives the windows the installation's devices (the camera of every capture).
void wireDevices();
// The attendance station with the installation's reader (and the demo's panel).
QWidget* makeStationWindow();
// The demo's switch under the station that takes the server away and gives it back.
void addServerSwitch(QWidget* station);
