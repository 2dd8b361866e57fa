/*
 * Top-level windows are placed on the primary screen and frame windows inside the MDI area by one
 * rule: centred across, top at a fraction of the free height.
 */
#include "shell/windowplace.h"

#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QWidget>

void placeCentred(QWidget* w, int divisor)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect free = screen->availableGeometry();
    const QSize size = w->frameGeometry().size();
    // Example: a free area of 1920 by 1040 at the origin and an 800 by 600 window with divisor 3
    // give x 560 and y 146.
    w->move(free.x() + (free.width() - size.width()) / 2, free.y() + (free.height() - size.height()) / divisor);
}

void placeInFrame(QMdiSubWindow* sub)
{
    QMdiArea* area = sub->mdiArea();
    if (!area)
        return;
    const QSize free = area->viewport()->size();
    // What the contents ask for, but never more than the frame can show.
    QSize own = sub->sizeHint();
    if (area->isVisible())
        own = own.boundedTo(free);
    sub->resize(own);
    // qMax keeps the top-left corner inside the area when the window is larger than the viewport,
    // which can happen when the size was left unbounded.
    sub->move(qMax(0, (free.width() - own.width()) / 2), qMax(0, (free.height() - own.height()) / 3));
}
