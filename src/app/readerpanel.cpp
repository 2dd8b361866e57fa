/*
 * Builds the demo panel that drives a DemoFingers object from buttons and a combo of identities.
 * Each button forwards to one DemoFingers call; DemoFingers' plugChanged and paused signals call
 * refresh, which rewrites the state label and enables the buttons that fit the plug state.
 * showGallery and showFingersOf build identity and label pairs and pass them to setIdentities,
 * which refills the combo while keeping the finger already picked.
 */
#include "app/readerpanel.h"

#include "app/demofingers.h"
#include "attendance/identification.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

ReaderPanel* ReaderPanel::forReader(FingerReader* reader, QWidget* parent)
{
    DemoFingers* fingers = DemoFingers::forReader(reader);
    // The constructor is only reached with non-null fingers, so m_fingers is never null in the
    // other methods.
    return fingers ? new ReaderPanel(fingers, parent) : nullptr;
}

ReaderPanel* ReaderPanel::forEmployee(FingerReader* reader, const QString& nip, const QString& name)
{
    ReaderPanel* panel = forReader(reader);
    if (panel)
        panel->showFingersOf(nip, name);
    return panel;
}

ReaderPanel::ReaderPanel(DemoFingers* fingers, QWidget* parent) : QWidget(parent), m_fingers(fingers)
{
    setObjectName("ReaderPanel");
    setWindowTitle(tr("Demo fingerprint reader"));
    auto* grid = new QGridLayout(this);
    m_cboIdentity = new QComboBox(this);
    m_cboIdentity->setObjectName("cboIDENTITY");
    m_cmdTouch = new QPushButton(tr("Touch"), this);
    m_cmdTouch->setObjectName("cmdTOUCH");
    m_cmdUnknown = new QPushButton(tr("Unknown finger"), this);
    m_cmdUnknown->setObjectName("cmdUNKNOWN");
    m_cmdPoor = new QPushButton(tr("Poor scan"), this);
    m_cmdPoor->setObjectName("cmdPOOR");
    m_cmdPlug = new QPushButton(tr("Plug"), this);
    m_cmdPlug->setObjectName("cmdPLUG");
    m_cmdUnplug = new QPushButton(tr("Unplug"), this);
    m_cmdUnplug->setObjectName("cmdUNPLUG");
    m_lblState = new QLabel(this);
    m_lblState->setObjectName("lblSTATE");
    // A long state wraps in its place beside the buttons: the panel never
    // widens the station.
    m_lblState->setWordWrap(true);
    // Ignored size policy makes the layout disregard the label's text size, so long text cannot
    // stretch the grid.
    m_lblState->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    // A reader the program finds again by itself has no plug of its own.
    m_cmdPlug->setVisible(m_fingers->canPlug());

    grid->addWidget(m_cboIdentity, 0, 0, 1, 2);
    grid->addWidget(m_cmdTouch, 0, 2);
    grid->addWidget(m_cmdUnknown, 1, 0);
    grid->addWidget(m_cmdPoor, 1, 1);
    grid->addWidget(m_cmdPlug, 2, 0);
    grid->addWidget(m_cmdUnplug, 2, 1);
    grid->addWidget(m_lblState, 1, 2, 2, 1);

    connect(m_cmdTouch, &QPushButton::clicked, this, [this] {
        // An empty combo gives an empty identity, and then nothing is touched.
        const QString id = m_cboIdentity->currentData().toString();
        if (!id.isEmpty())
            m_fingers->touch(id);
    });
    connect(m_cmdUnknown, &QPushButton::clicked, this, [this] { m_fingers->touchUnknown(); });
    connect(m_cmdPoor, &QPushButton::clicked, this, [this] { m_fingers->touchPoor(); });
    connect(m_cmdPlug, &QPushButton::clicked, this, [this] { m_fingers->plug(); });
    connect(m_cmdUnplug, &QPushButton::clicked, this, [this] { m_fingers->unplug(); });
    connect(m_fingers, &DemoFingers::plugChanged, this, &ReaderPanel::refresh);
    // The pause state arrives only through this signal, so it is kept in m_hot for refresh to
    // read.
    connect(m_fingers, &DemoFingers::paused, this, [this](bool hot) {
        m_hot = hot;
        refresh();
    });
    refresh();
}

void ReaderPanel::setIdentities(const QList<QPair<QString, QString>>& identitiesAndLabels)
{
    // The finger picked stays picked when the station re-arms after a touch.
    const QString picked = m_cboIdentity->currentData().toString();
    m_cboIdentity->clear();
    for (const auto& p : identitiesAndLabels)
        addIdentity(p.first, p.second);
    // When the old pick is no longer offered, findData gives -1 and the combo stays on the first
    // item that was added.
    const int at = m_cboIdentity->findData(picked);
    if (at >= 0)
        m_cboIdentity->setCurrentIndex(at);
}

void ReaderPanel::addIdentity(const QString& identity, const QString& label)
{
    // An empty label shows the raw identity instead.
    m_cboIdentity->addItem(label.isEmpty() ? identity : label, identity);
}

void ReaderPanel::refresh()
{
    // Unplugged outranks paused: a hot reader that is unplugged shows only "Reader unplugged".
    const bool on = m_fingers->isPlugged();
    if (!on)
        m_lblState->setText(tr("Reader unplugged"));
    else if (m_hot)
        m_lblState->setText(m_fingers->canPlug() ? tr("Reader paused to cool")
                                                 : tr("Reader paused to cool; Unplug finds a fresh one"));
    else
        m_lblState->setText(tr("Reader plugged"));
    // Plug and Unplug are enabled as opposites, and every touch button needs a plugged reader.
    m_cmdPlug->setEnabled(!on);
    m_cmdUnplug->setEnabled(on);
    m_cmdTouch->setEnabled(on);
    m_cmdUnknown->setEnabled(on);
    m_cmdPoor->setEnabled(on);
}

void ReaderPanel::showGallery(const Gallery& gallery)
{
    QList<QPair<QString, QString>> fingers;
    for (int i = 0; i < gallery.size(); ++i) {
        const GalleryRow& row = gallery.rows.at(gallery.owner.at(i));
        // The template at i counts as finger 2 only when it is the row's finger2 entry; anything
        // else is taken as finger 1.
        const int finger = gallery.prints->entry(i) == row.finger2 ? 2 : 1;
        const QString identity = m_fingers->identityOf(gallery.prints->at(i), row.employee.nip, finger);
        // An empty identity means this reader cannot play that template, so it is left out of the
        // combo.
        if (identity.isEmpty())
            continue;
        fingers << qMakePair(identity,
                             QStringLiteral("%1 (%2) jari %3")
                                 .arg(row.employee.nama.trimmed(), row.employee.nip, identity.section(u':', -1)));
    }
    setIdentities(fingers);
}

void ReaderPanel::showFingersOf(const QString& nip, const QString& name)
{
    QList<QPair<QString, QString>> fingers;
    // For a nip of " 123 ", this gives identities "123:1" and "123:2", with labels such as "Budi
    // (123) jari 1".
    for (const int finger : {1, 2})
        fingers << qMakePair(QStringLiteral("%1:%2").arg(nip.trimmed()).arg(finger),
                             QStringLiteral("%1 (%2) jari %3").arg(name.trimmed(), nip.trimmed()).arg(finger));
    setIdentities(fingers);
}
