#pragma once
// Acts on each modal dialog as it starts running, then closes it if the
// action left it open, so a test never waits on a window nobody answers.
// Dialogs opened inside an action are handled the same way, in turn.
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QList>
#include <QTimer>
#include <functional>

class ModalWindows {
public:
    using Action = std::function<void(QDialog*)>;
    explicit ModalWindows(Action act = {}) : m_act(std::move(act))
    {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start();
    }

    QStringList seen;  // objectName of each dialog, in the order they ran

private:
    void poll()
    {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!d) return;
        for (const QPointer<QDialog>& h : std::as_const(m_handled))
            if (h == d) return;
        m_handled << d;
        seen << d->objectName();
        QPointer<QDialog> guard(d);
        if (m_act) m_act(d);
        if (guard && guard->isVisible()) guard->reject();
    }

    Action m_act;
    QTimer m_timer;
    QList<QPointer<QDialog>> m_handled;  // a gone dialog's address may come back
};
