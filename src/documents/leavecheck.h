#pragma once
#include <QObject>
#include <functional>

class QLineEdit;

// Runs a check when the focus leaves a text box for another control of its
// window (Tab, Enter, a click); a message box or another window taking the
// focus does not count. A check that refuses puts the focus back itself.
class LeaveCheck : public QObject {
public:
    LeaveCheck(QLineEdit* box, std::function<void()> check);

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;

private:
    std::function<void()> m_check;
    bool m_running = false;
};
