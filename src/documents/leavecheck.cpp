/*
 * Runs a check on a text box's focus-out only when the user moved the focus within the window;
 * m_running keeps a check that moves the focus itself from re-entering.
 */
#include "documents/leavecheck.h"

#include <QFocusEvent>
#include <QLineEdit>

LeaveCheck::LeaveCheck(QLineEdit* box, std::function<void()> check) : QObject(box), m_check(std::move(check))
{
    box->installEventFilter(this);
}

bool LeaveCheck::eventFilter(QObject* obj, QEvent* ev)
{
    if (ev->type() == QEvent::FocusOut && !m_running) {
        const Qt::FocusReason r = static_cast<QFocusEvent*>(ev)->reason();
        // Focus lost to another window, a popup or the active window changing has another reason
        // and is ignored.
        if (r == Qt::TabFocusReason || r == Qt::BacktabFocusReason || r == Qt::MouseFocusReason ||
            r == Qt::ShortcutFocusReason || r == Qt::OtherFocusReason) {
            m_running = true;
            m_check();
            m_running = false;
        }
    }
    return QObject::eventFilter(obj, ev);
}
