/*
 * Shades one grid row in alternating colours and makes its first cell the current cell.
 */
#include "shell/gridshade.h"

#include <QApplication>
#include <QPalette>
#include <QTableWidget>

void colorROW(QTableWidget* grid, int row)
{
    const QColor colour = (row % 2 == 0) ? QApplication::palette().color(QPalette::Button) : QColor(255, 255, 255);
    for (int c = 0; c < grid->columnCount(); ++c) {
        QTableWidgetItem* item = grid->item(row, c);
        // A cell with no item gets one, so every column of the row receives the colour.
        if (!item) {
            item = new QTableWidgetItem;
            grid->setItem(row, c, item);
        }
        item->setBackground(colour);
    }
    grid->setCurrentCell(row, 0);
}
