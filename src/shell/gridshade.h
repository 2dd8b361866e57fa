#pragma once
class QTableWidget;

// Shades a grid row (even rows in the button colour, odd rows white) and
// makes it the current row.
void colorROW(QTableWidget* grid, int row);
