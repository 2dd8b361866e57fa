#pragma once
class QMdiSubWindow;
class QWidget;

// Centres a window horizontally; its top at 1/divisor of the free height
// (3 for most windows, 2 to centre it).
void placeCentred(QWidget* w, int divisor = 3);

// Places a window of the main frame as placeCentred does on the screen:
// centred across the frame's area, its top at a third of the free height,
// at the size its contents ask for.
void placeInFrame(QMdiSubWindow* sub);
