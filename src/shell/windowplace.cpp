#include "shell/windowplace.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

void placeCentred(QWidget* w, int divisor)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect free = screen->availableGeometry();
    const QSize size = w->frameGeometry().size();
    w->move(free.x() + (free.width() - size.width()) / 2, free.y() + (free.height() - size.height()) / divisor);
}
