/*
 * A dialog that pings gHOST off the window's thread until it answers. Timer1 ticks every
 * millisecond and starts a ping when none is running or held back, Timer2 blinks the label every
 * half second, and tmrRETRY holds off retries for a second after a failure. A successful ping
 * stores the scrambled host as the SERVER setting if it changed, then accepts. A failed ping
 * switches gHOST to a known server. done() sets m_closed and stops the timers, so a ping result
 * that arrives later is ignored.
 */
#include "shell/formprogressbar.h"

#include "data/apperror.h"
#include "data/utility.h"
#include "shell/globals.h"
#include "shell/installation.h"
#include "shell/msgbox.h"
#include "shell/scramble.h"
#include "shell/tvrparm.h"
#include "shell/windowplace.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

formPROGRESSBAR::formPROGRESSBAR(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("formPROGRESSBAR"));
    setWindowTitle(kProgramTitle);
    lblCAB = new QLabel(this);
    lblCAB->setObjectName(QStringLiteral("lblCAB"));
    lblCAB->setFont(QFont(QStringLiteral("Times New Roman"), 12));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    auto* cmdSTOP = new QPushButton(QStringLiteral("Stop"), this);
    cmdSTOP->setObjectName(QStringLiteral("cmdSTOP"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblCAB);
    layout->addWidget(ProgressBar1);
    layout->addWidget(cmdSTOP);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1);
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(500);
    tmrRETRY = new QTimer(this);
    tmrRETRY->setObjectName(QStringLiteral("tmrRETRY"));
    tmrRETRY->setInterval(1000);
    tmrRETRY->setSingleShot(true);
    // The single-shot retry timer ends the one-second wait that a failed ping starts, letting the
    // next Timer1 tick ping again.
    connect(tmrRETRY, &QTimer::timeout, this, [this] { m_waiting = false; });
    connect(Timer1, &QTimer::timeout, this, &formPROGRESSBAR::Timer1_Timer);
    connect(Timer2, &QTimer::timeout, this, [this] { lblCAB->setVisible(!lblCAB->isVisible()); });
    connect(cmdSTOP, &QPushButton::clicked, this, &QDialog::reject);
    connect(&m_ping, &QFutureWatcher<bool>::finished, this, [this] { pingAnswered(m_ping.result()); });

    lblCAB->setText(QStringLiteral("Connect ke server : ") + gHOST);
    adjustSize();
    placeCentred(this, 3);
    Timer1->start();
    Timer2->start();
}

formPROGRESSBAR::~formPROGRESSBAR()
{
    // Blocks until any ping still running has finished, so the watcher is not destroyed while it
    // is watching.
    m_ping.waitForFinished();
}

void formPROGRESSBAR::Timer1_Timer()
{
    // The ping runs off the window's thread; a tick waits for the one before
    // it, and a failed one is repeated at most once a second.
    if (m_closed || m_waiting || m_ping.isRunning())
        return;
    gCONNECTOK = false;
    // Each ping started adds 2 to the bar. Once the bar reaches its maximum of 100, a failure
    // resets it to 0, so after 50 failed attempts it starts over.
    m_value += 2;
    ProgressBar1->setValue(m_value);
    // The worker thread gets its own copy of the host, not the global that a failure rewrites.
    const QString host = gHOST;
    m_ping.setFuture(QtConcurrent::run([host] { return pingHOST(host); }));
}

void formPROGRESSBAR::pingAnswered(bool answered)
{
    if (m_closed)
        return; // stopped while the ping ran
    const Installation& inst = Installation::current();
    if (answered) {
        gCONNECTOK = true;
        const QString scrambled = scrambleTEXT(gHOST, inst.scrambleKey);
        // Only a changed host is written. If the store throws, the error is shown, but gSERVER is
        // still set and the dialog still accepts.
        if (scrambled != gSERVERSTORED) {
            try {
                tvrPARM::instance().setRParm(SetupKey::SERVER, scrambled);
            } catch (const AppError& e) {
                MsgBox::show(this, e.description(), QString(), MsgBox::NoIcon, MsgBox::OkOnly, MsgBox::None);
            }
            gSERVER = gHOST;
        }
        accept();
        return;
    }
    const QString known1 = unscrambleTEXT(inst.knownServers.value(0), inst.scrambleKey);
    const QString known2 = unscrambleTEXT(inst.knownServers.value(1), inst.scrambleKey);
    // The stored server is compared in its scrambled form with the first known entry. When they
    // match, the second known server is tried next; otherwise the first one is. A missing entry
    // unscrambles from an empty string.
    gHOST = gSERVERSTORED == inst.knownServers.value(0) ? known2 : known1;
    lblCAB->setText(QStringLiteral("Connect ke server : ") + gHOST);
    m_waiting = true;
    tmrRETRY->start();
    if (m_value >= ProgressBar1->maximum()) {
        m_value = 0;
        ProgressBar1->setValue(0);
    }
}

void formPROGRESSBAR::done(int r)
{
    m_closed = true;
    Timer1->stop();
    Timer2->stop();
    tmrRETRY->stop();
    QDialog::done(r);
}
