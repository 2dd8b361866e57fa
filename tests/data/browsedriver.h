#pragma once
#include "data/formbrowse.h"

#include <QApplication>
#include <QTableView>
#include <QTimer>
#include <functional>

// Acts on the browse window once it runs modally, and records what it
// listed. The window is closed afterwards whatever the action did, so a
// failed check never leaves the test waiting. Does nothing when no browse
// window opens while it lives.
class BrowseDriver {
public:
    explicit BrowseDriver(std::function<void(formBROWSE*)> act = {}) : m_act(std::move(act))
    {
        m_timer.setSingleShot(true);
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { onTimer(); });
        m_timer.start();
    }

    bool opened = false;
    QString title;
    QStringList codes;  // column KODE, top to bottom, as loaded

private:
    void onTimer()
    {
        auto* w = qobject_cast<formBROWSE*>(QApplication::activeModalWidget());
        if (!w) {
            m_timer.start();
            return;
        }
        opened = true;
        title = w->findChild<QWidget*>(QStringLiteral("TITLE"))->property("text").toString();
        const QAbstractItemModel* rows = w->findChild<QTableView*>(QStringLiteral("FLEXI"))->model();
        for (int r = 0; r < rows->rowCount(); ++r) codes << rows->index(r, 0).data().toString();
        if (m_act) m_act(w);
        if (w->isVisible()) w->reject();
    }

    std::function<void(formBROWSE*)> m_act;
    QTimer m_timer;
};
