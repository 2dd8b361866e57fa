#pragma once
class QWidget;

// Centres a window horizontally; its top at 1/divisor of the free height
// (3 for most windows, 2 to centre it).
void placeCentred(QWidget* w, int divisor = 3);
// The same inside the main window's frame when the window is one of its
// sub-windows (centred across the frame's area); on the screen otherwise.
void placeInFrame(QWidget* w, int divisor = 3);
