#pragma once
#include "data/formbrowse.h"
#include "support/modaldriver.h"

#include <QTableView>
#include <functional>

// Acts on the browse window once it runs modally, and records what it
// listed; the window is closed afterwards whatever the action did.
class BrowseDriver {
public:
    explicit BrowseDriver(std::function<void(formBROWSE*)> act = {})
        : m_driver(QStringLiteral("formBROWSE"), [this, act](QWidget* w) {
              auto* browse = static_cast<formBROWSE*>(w);
              opened = true;
              title = browse->findChild<QWidget*>(QStringLiteral("TITLE"))->property("text").toString();
              const QAbstractItemModel* rows = browse->findChild<QTableView*>(QStringLiteral("FLEXI"))->model();
              for (int r = 0; r < rows->rowCount(); ++r)
                  codes << rows->index(r, 0).data().toString();
              if (act)
                  act(browse);
          })
    {}

    bool opened = false;
    QString title;
    QStringList codes; // column KODE, top to bottom, as loaded

private:
    ModalDriver m_driver;
};
