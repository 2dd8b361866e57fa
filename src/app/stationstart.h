#pragma once
#include <functional>

class QWidget;

// The station start: the attendance window made by makeStation, alone and
// full screen, without the main window. When the server cannot be reached
// the branch's values come from the station's file (kept at the last start
// that reached it). Returns the window; null when the program ends.
QWidget* MainStation(const std::function<QWidget*()>& makeStation);
