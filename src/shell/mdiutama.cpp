/*
 * The main frame: an MDI area, a menu whose items open window kinds through a program-wide
 * catalogue of factories, and a status bar of 13 sunken panels. Factories are registered by kind
 * in a shared registry, and each item's enabled state is read from it when the frame is built, so
 * kinds must be registered before the frame exists. window() creates one instance per kind on
 * first use and keeps it through a QPointer, so a window that deleted itself on close is built
 * again next time. showWindow wraps that instance in a sub-window once and only re-activates it
 * afterwards.
 */
#include "shell/mdiutama.h"

#include "shell/globals.h"
#include "shell/windowplace.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QStatusBar>

namespace {
// Created on first use, so registering and looking up work whatever the order of the first calls.
QHash<QString, mdiUTAMA::WindowFactory>& factories()
{
    static QHash<QString, mdiUTAMA::WindowFactory> f;
    return f;
}
// The frame built last; instance() returns it, and the destructor clears it only while it still
// points at that frame.
mdiUTAMA* current = nullptr;

// A menu entry: a null kind makes a separator; index names the action and is what mnuMENU_Click
// switches on.
struct Item {
    int index;
    const char* caption;
    const char* kind;
};
const Item kMenu[] = {{1, "CS (FOTO KONSUMEN)", "formLOGIN"},
                      {2, "PENGAJUAN PENGELUARAN BPKB", "formLOGIN"},
                      {3, "-", nullptr},
                      {4, "ABSEN", "formABSEN"},
                      {5, "REKAP ABSEN", "formLOGIN"}};

// Widths of the panels as designed, in twips.
const int kPanelTwips[13] = {2469, 404, 4762, 529, 1764, 882, 2117, 529, 2999, 2646, 2540, 882, 970};
const char* const kBanner = "TAMVIRA FINANCE - Kantor Cabang";
} // namespace

mdiUTAMA::mdiUTAMA(QWidget* parent) : QMainWindow(parent)
{
    // Set first, so instance() already finds this frame while the rest of the constructor runs.
    current = this;
    setObjectName(QStringLiteral("mdiUTAMA"));
    setWindowTitle(QStringLiteral("TAMVIRA FINANCE INDONESIA"));
    m_area = new QMdiArea(this);
    m_area->setObjectName(QStringLiteral("mdiArea"));
    m_area->setBackground(QColor(0, 60, 110));
    // A window opened after one was maximised opens at its own size, over
    // the others, instead of being maximised in its turn.
    m_area->setOption(QMdiArea::DontMaximizeSubWindowOnActivation);
    setCentralWidget(m_area);

    QMenu* mnu_MENU = menuBar()->addMenu(QStringLiteral("MENU"));
    mnu_MENU->setObjectName(QStringLiteral("mnu_MENU"));
    for (const Item& item : kMenu) {
        if (!item.kind) {
            mnu_MENU->addSeparator()->setObjectName(QStringLiteral("mnuMENU_%1").arg(item.index));
            continue;
        }
        QAction* a = mnu_MENU->addAction(QString::fromLatin1(item.caption));
        a->setObjectName(QStringLiteral("mnuMENU_%1").arg(item.index));
        // Fixed here: a kind registered after the frame is built keeps its item disabled.
        a->setEnabled(isRegistered(QString::fromLatin1(item.kind)));
        const int index = item.index;
        // index is captured by value, so each action reports its own item.
        connect(a, &QAction::triggered, this, [this, index] { mnuMENU_Click(index); });
    }
    QAction* mnuEXIT = menuBar()->addAction(QStringLiteral("EXIT"));
    mnuEXIT->setObjectName(QStringLiteral("mnuEXIT"));
    connect(mnuEXIT, &QAction::triggered, this, [] { closeALL(); });

    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(false);
    for (int i = 0; i < 13; ++i) {
        auto* l = new QLabel(bar);
        l->setObjectName(QStringLiteral("Panel%1").arg(i + 1));
        // The designed widths share the bar's width in proportion; a narrow
        // window clips panels instead of laying them over one another.
        l->setMinimumWidth(kPanelTwips[i] / 40);
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        bar->addWidget(l, kPanelTwips[i] / 100);
        m_panels << l;
    }
    m_panels[0]->setText(QString::fromLatin1(kBanner));
    m_panels[0]->setToolTip(QString::fromLatin1(kBanner));
    m_panels[5]->setText(QStringLiteral("Date"));
    m_panels[5]->setToolTip(QStringLiteral("Date"));
    // Panel numbers here count from 1, as setPanelText's do, so panels 9 to 11 are entries 8 to
    // 10; the direct indexes above and below count from 0.
    for (int p : {9, 10, 11})
        m_panels[p - 1]->setAlignment(Qt::AlignCenter);
    m_panels[11]->setToolTip(QStringLiteral("NUM"));
    m_panels[12]->setToolTip(QStringLiteral("CAPS"));
    resize(1024, 720);
}

mdiUTAMA::~mdiUTAMA()
{
    if (current == this)
        current = nullptr;
}

mdiUTAMA* mdiUTAMA::instance()
{
    return current;
}

void mdiUTAMA::registerWindow(const QString& kind, WindowFactory factory)
{
    factories().insert(kind, std::move(factory));
}

bool mdiUTAMA::isRegistered(const QString& kind)
{
    return factories().contains(kind);
}

QWidget* mdiUTAMA::window(const QString& kind, const WindowContext& context)
{
    // operator[] adds an empty pointer for a kind not seen before; the pointer also becomes null
    // once a window deletes itself on close.
    QPointer<QWidget>& w = m_instances[kind];
    if (!w) {
        const auto f = factories().find(kind);
        if (f == factories().end())
            return nullptr;
        // The context reaches the factory only at creation; later calls change nothing but the
        // admitted user.
        w = (*f)(context);
        if (!w)
            return nullptr;
        w->setAttribute(Qt::WA_DeleteOnClose);
    }
    // Only a window that declares the property is told, so no dynamic property is added to the
    // others.
    if (!context.userId.isEmpty() && w->metaObject()->indexOfProperty(kAdmittedUser) >= 0)
        w->setProperty(kAdmittedUser, context.userId);
    return w;
}

QWidget* mdiUTAMA::showWindow(const QString& kind, const WindowContext& context)
{
    QWidget* w = window(kind, context);
    if (!w)
        return nullptr;
    QMdiSubWindow* sub = nullptr;
    // Found by widget, so a window already in the frame is not wrapped a second time.
    for (QMdiSubWindow* s : m_area->subWindowList())
        if (s->widget() == w)
            sub = s;
    const bool added = !sub;
    if (added) {
        sub = m_area->addSubWindow(w);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        // A window of fixed size stays at its size: no maximising into a grey field.
        if (w->minimumSize() == w->maximumSize() ||
            (w->layout() && w->layout()->sizeConstraint() == QLayout::SetFixedSize))
            sub->setWindowFlags(Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    }
    sub->show();
    w->show();
    // Placement happens only on first addition, after the sub-window is shown; a window brought
    // back keeps where the user left it.
    if (added)
        placeInFrame(sub);
    m_area->setActiveSubWindow(sub);
    sub->raise();
    return w;
}

void mdiUTAMA::setPanelText(int panel, const QString& text)
{
    // panel counts from 1, up to 13.
    m_panels.at(panel - 1)->setText(text);
}

QString mdiUTAMA::panelText(int panel) const
{
    return m_panels.at(panel - 1)->text();
}

// Items 1, 2 and 5 all open the login and give it nBAG 0, 1 and 2; item 3 is the separator and
// never arrives here.
void mdiUTAMA::mnuMENU_Click(int index)
{
    switch (index) {
    case 1:
    case 2:
    case 5:
        if (QWidget* login = window(QStringLiteral("formLOGIN"))) {
            // Set before showing, on the instance window() may have just created.
            login->setProperty("nBAG", index == 5 ? 2 : index - 1);
            showWindow(QStringLiteral("formLOGIN"));
        }
        break;
    case 4:
        showWindow(QStringLiteral("formABSEN"));
        break;
    default:
        break;
    }
}

void mdiUTAMA::closeEvent(QCloseEvent* e)
{
    // Sub-windows first, then every other visible top-level window, before the frame itself is let
    // go.
    m_area->closeAllSubWindows();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible())
            w->close();
    e->accept();
}

// Includes the main frame when it is visible.
void closeALL()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            w->close();
}
