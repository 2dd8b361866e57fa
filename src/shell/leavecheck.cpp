#include "shell/leavecheck.h"

#include <QApplication>
#include <QFocusEvent>
#include <QTimer>
#include <QWidget>

namespace {
// Drops the next mouse press of one control, then goes away.
class PressDropper : public QObject {
public:
    explicit PressDropper(QWidget* target) : QObject(target)
    {
        target->installEventFilter(this);
        // Only the press under way now: a later click must work.
        QTimer::singleShot(0, this, [this] { deleteLater(); });
    }

protected:
    bool eventFilter(QObject*, QEvent* ev) override
    {
        if (m_used || ev->type() != QEvent::MouseButtonPress)
            return false;
        m_used = true;
        deleteLater();
        return true;
    }

private:
    bool m_used = false;
};

bool movedByUser(const QEvent* ev)
{
    switch (static_cast<const QFocusEvent*>(ev)->reason()) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::MouseFocusReason:
    case Qt::ShortcutFocusReason:
    case Qt::OtherFocusReason:
        return true;
    default:
        return false;
    }
}
} // namespace

void LeaveCheck::watch(QWidget* field, Check check)
{
    m_checks.insert(field, std::move(check));
    field->installEventFilter(this);
}

void LeaveCheck::onArrive(QWidget* field, std::function<void()> action)
{
    m_arrivals.insert(field, std::move(action));
    field->installEventFilter(this);
}

bool LeaveCheck::passFocused(QWidget* window)
{
    // A check under way (its message box clicked through) is not run again.
    if (m_checking)
        return false;
    QWidget* field = window->focusWidget();
    const auto it = m_checks.constFind(field);
    if (it == m_checks.constEnd() || !field->isVisible())
        return true;
    m_checking = true;
    const bool accepted = it.value()();
    m_checking = false;
    if (!accepted)
        field->setFocus(Qt::OtherFocusReason);
    return accepted;
}

bool LeaveCheck::eventFilter(QObject* obj, QEvent* ev)
{
    if (ev->type() == QEvent::FocusIn && !m_checking && movedByUser(ev)) {
        const auto it = m_arrivals.constFind(obj);
        if (it != m_arrivals.constEnd())
            it.value()();
        return false;
    }
    if (ev->type() != QEvent::FocusOut || m_checking || !movedByUser(ev))
        return false;
    const auto it = m_checks.constFind(obj);
    if (it == m_checks.constEnd())
        return false;
    auto* field = static_cast<QWidget*>(obj);
    // A field being hidden (its panel closed) is not left by the user.
    if (!field->isVisible())
        return false;
    QWidget* target = QApplication::focusWidget();
    if (!target || target == field || target->window() != field->window())
        return false;
    m_checking = true;
    const bool accepted = it.value()();
    m_checking = false;
    if (accepted)
        return false;
    field->setFocus(Qt::OtherFocusReason);
    if (static_cast<QFocusEvent*>(ev)->reason() == Qt::MouseFocusReason) {
        // The press that moved the focus is delivered after this; drop it.
        new PressDropper(target);
    }
    return false;
}
