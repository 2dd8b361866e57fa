#pragma once
#include <QHash>
#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;

// Checks a field when the user leaves it for another control of the same
// window (a Tab, a click, a shortcut); a message box or another window
// taking the focus checks nothing. A refused field keeps the focus, and the
// mouse press that tried to move it away does not reach its control, so a
// button is not clicked past a refused value.
class LeaveCheck : public QObject {
    Q_OBJECT
public:
    // Checks give true to let the focus go, false to keep it in the field.
    using Check = std::function<bool()>;

    explicit LeaveCheck(QObject* parent = nullptr) : QObject(parent) {}
    void watch(QWidget* field, Check check);
    // Runs when the focus arrives in the field from another control of the window.
    void onArrive(QWidget* field, std::function<void()> action);
    bool isChecking() const { return m_checking; }
    // Runs the check of the watched field of `window` that still holds the
    // focus, refusing as leaving it would: a button's access key clicks the
    // button while the focus stays in the field. True when there is nothing
    // to check or the field lets go.
    bool passFocused(QWidget* window);

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;

private:
    QHash<QObject*, Check> m_checks;
    QHash<QObject*, std::function<void()>> m_arrivals;
    bool m_checking = false;
};
