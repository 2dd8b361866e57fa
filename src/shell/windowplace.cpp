#include "shell/windowplace.h"

#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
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

void placeInFrame(QWidget* w, int divisor)
{
    auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    if (!sub || !sub->mdiArea()) {
        placeCentred(w, divisor);
        return;
    }
    const QSize area = sub->mdiArea()->viewport()->size();
    const QSize own = sub->sizeHint();
    sub->resize(own);
    sub->move(qMax(0, (area.width() - own.width()) / 2), qMax(0, (area.height() - own.height()) / divisor));
}
