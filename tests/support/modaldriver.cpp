/*
 * Polls with a zero-interval single-shot timer until the active modal widget has the wanted
 * objectName. It then runs the action and closes the window if it is still shown.
 */
#include "support/modaldriver.h"

#include <QApplication>
#include <QDialog>

ModalDriver::ModalDriver(const QString& objectName, std::function<void(QWidget*)> act)
    : m_name(objectName), m_act(std::move(act))
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(0);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
    m_timer.start();
}

ModalDriver::~ModalDriver()
{
    m_timer.stop();
}

void ModalDriver::poll()
{
    QWidget* w = QApplication::activeModalWidget();
    if (!w || w->objectName() != m_name) {
        m_timer.start();
        return;
    }
    m_opened = true;
    // The action may delete the window, so a QPointer guards the close that follows.
    const QPointer<QWidget> guard(w);
    if (m_act) m_act(w);
    if (!guard || !guard->isVisible()) return;
    if (auto* d = qobject_cast<QDialog*>(guard.data()))
        d->reject();
    else
        guard->close();
}
