#include "app/readerpanel.h"

#include "attendance/identification.h"
#include "devices/simulatedreader.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QUuid>

ReaderPanel::ReaderPanel(SimulatedReader* reader, QWidget* parent) : QWidget(parent), m_reader(reader)
{
    setObjectName("ReaderPanel");
    setWindowTitle(tr("Simulated fingerprint reader"));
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

    grid->addWidget(m_cboIdentity, 0, 0, 1, 2);
    grid->addWidget(m_cmdTouch, 0, 2);
    grid->addWidget(m_cmdUnknown, 1, 0);
    grid->addWidget(m_cmdPoor, 1, 1);
    grid->addWidget(m_cmdPlug, 2, 0);
    grid->addWidget(m_cmdUnplug, 2, 1);
    grid->addWidget(m_lblState, 2, 2);

    connect(m_cmdTouch, &QPushButton::clicked, this, [this] {
        const QString id = m_cboIdentity->currentData().toString();
        if (!id.isEmpty())
            m_reader->touch(id);
    });
    // A finger nobody enrolled: an identity no template can name.
    connect(m_cmdUnknown, &QPushButton::clicked, this,
            [this] { m_reader->touch("UNKNOWN-" + QUuid::createUuid().toString(QUuid::WithoutBraces)); });
    connect(m_cmdPoor, &QPushButton::clicked, this, [this] { m_reader->touchPoor(); });
    connect(m_cmdPlug, &QPushButton::clicked, this, [this] { m_reader->plug(); });
    connect(m_cmdUnplug, &QPushButton::clicked, this, [this] { m_reader->unplug(); });
    connect(m_reader, &FingerReader::plugged, this, &ReaderPanel::refresh);
    connect(m_reader, &FingerReader::unplugged, this, &ReaderPanel::refresh);
    refresh();
}

void ReaderPanel::setIdentities(const QList<QPair<QString, QString>>& identitiesAndLabels)
{
    m_cboIdentity->clear();
    for (const auto& p : identitiesAndLabels)
        addIdentity(p.first, p.second);
}

void ReaderPanel::addIdentity(const QString& identity, const QString& label)
{
    m_cboIdentity->addItem(label.isEmpty() ? identity : label, identity);
}

void ReaderPanel::refresh()
{
    const bool on = m_reader->isPlugged();
    m_lblState->setText(on ? tr("Reader plugged") : tr("Reader unplugged"));
    m_cmdPlug->setEnabled(!on);
    m_cmdUnplug->setEnabled(on);
    m_cmdTouch->setEnabled(on);
    m_cmdUnknown->setEnabled(on);
    m_cmdPoor->setEnabled(on);
}

void ReaderPanel::showGallery(const Gallery& gallery)
{
    QList<QPair<QString, QString>> fingers;
    const QByteArray prefix = SimulatedReader::templateFor({});
    for (int i = 0; i < gallery.templates.size(); ++i) {
        const QByteArray& t = gallery.templates.at(i);
        if (!t.startsWith(prefix)) continue;
        const QString identity = QString::fromLatin1(t.mid(prefix.size()));
        const EmployeeRow& e = gallery.employeeOf(i);
        fingers << qMakePair(identity, QStringLiteral("%1 (%2) jari %3")
                                           .arg(e.nama.trimmed(), e.nip, identity.section(u':', -1)));
    }
    setIdentities(fingers);
}

void ReaderPanel::showFingersOf(const QString& nip, const QString& name)
{
    QList<QPair<QString, QString>> fingers;
    for (const int finger : {1, 2})
        fingers << qMakePair(QStringLiteral("%1:%2").arg(nip.trimmed()).arg(finger),
                             QStringLiteral("%1 (%2) jari %3").arg(name.trimmed(), nip.trimmed()).arg(finger));
    setIdentities(fingers);
}
