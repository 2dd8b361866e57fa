#pragma once
class QWidget;

// Centres a window horizontally; its top at 1/divisor of the free height
// (3 for most windows, 2 to centre it).
void placeCentred(QWidget* w, int divisor = 3);
