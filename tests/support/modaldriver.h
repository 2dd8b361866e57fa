#pragma once
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>

// Acts on a modal window once it runs (found by its objectName), then closes
// it whatever the action did: a failed check inside the action returns early
// and still never leaves the test waiting on the window. Does nothing when
// no such window opens while the driver lives.
class ModalDriver {
public:
    explicit ModalDriver(const QString& objectName, std::function<void(QWidget*)> act = {});
    ~ModalDriver();

    // True once the window was found and the action ran.
    bool opened() const { return m_opened; }

private:
    void poll();

    QString m_name;
    std::function<void(QWidget*)> m_act;
    QTimer m_timer;
    bool m_opened = false;
};
