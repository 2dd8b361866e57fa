/*
 * Keeps the station journal flowing to the server off the screen's thread. StationSync lives on
 * the screen's thread. kick, retryNow and the single-shot retry timer all lead into start, which
 * marks an attempt busy and posts Worker::run to the sync thread. run opens the worker's own
 * connections, asks the server clock, replays the journal through replayJournal and posts the
 * resulting Status back to finished. Only one attempt runs at a time: a request arriving meanwhile
 * sets m_again or m_touched, and finished turns that into a new start or a timer. factsFor is the
 * one field both threads touch, hence atomic.
 */
#include "attendance/stationsync.h"
#include "attendance/workerthread.h"
#include "data/logcategories.h"

#include "attendance/identification.h"
#include "data/apperror.h"
#include "data/dialect.h"
#include "data/sql.h"
#include "shell/globals.h"
#include "shell/mdlconnection.h"

#include <QAtomicInt>
#include <QDebug>
#include <QThread>
#include <QTimer>

#include <memory>

namespace {
// Touches read from the journal per statement.
constexpr int kBatch = 200;
} // namespace

ReplayOutcome replayJournal(StationJournal& journal, const AttendanceTarget& target,
                            const std::atomic<qint64>* factsFor, TouchFacts* facts)
{
    ReplayOutcome out;
    // The loop ends only when pending returns an empty batch or at a transient failure, and each
    // batch is read after the previous batch's touches have been marked.
    for (;;) {
        const QList<StationJournal::Entry> batch = journal.pending(kBatch);
        if (batch.isEmpty())
            return out;
        for (const StationJournal::Entry& t : batch) {
            // A fresh copy per touch: branch and interval come from the touch as journaled, not
            // from the station settings passed in target.
            AttendanceTarget as = target;
            as.branch = t.branch;
            as.interval = t.interval;
            // Kept on the station before the insert is sent: a replay then
            // tells this touch's own row from another touch in its second.
            bool inserted = t.inserted;
            // The journal is written only when the flag actually flips. inserted, captured by
            // reference, holds the last value written for this touch.
            as.beforeDayRow = [&journal, &inserted, id = t.id](bool inserting) {
                if (inserting != inserted)
                    journal.markInserting(id, inserting);
                inserted = inserting;
            };
            try {
                journal.markStarted(t.id);
                // t.inserted is passed as last recorded in the journal, including by an earlier
                // attempt at this touch that was cut short.
                insDATA(t.employee, t.moment, as, t.inserted);
            } catch (const AppError& e) {
                out.error = e.description();
                // The last argument marks the failure final; only a non-transient error sets it,
                // so a transient one leaves the touch to be tried again.
                journal.markFailed(t.id, e.description(), !e.isTransient());
                if (e.isTransient()) {
                    out.interrupted = true;
                    return out;
                }
                qCWarning(lcStation).noquote()
                    << "touch" << t.id << "of" << t.employee.nip << "refused by the server:" << e.description();
                ++out.refused;
                continue;
            }
            // Ended here, the touch is applied again at the next start, which leaves the same rows.
            journal.markApplied(t.id);
            ++out.applied;
            // factsFor is loaded per touch, so a newer touch set by the screen in mid-replay is
            // still picked up.
            if (facts && factsFor && t.id == factsFor->load()) {
                try {
                    facts->face = storedFace(*as.user, t.employee.nip);
                    facts->level = registrationLevel(t.employee, as);
                    facts->id = t.id;
                } catch (const AppError& e) {
                    qCWarning(lcStation).noquote()
                        << "photo and level of" << t.employee.nip << "not read:" << e.description();
                }
            }
        }
    }
}

// Lives on the sync thread and owns the connections used there.
class StationSync::Worker : public QObject {
public:
    // Each worker takes a new number from nextId, so its journal and connection names never clash
    // with another worker's in Qt's process-wide connection registry.
    Worker(const QString& journalFile, const ServerLogin& login)
        : m_file(journalFile), m_login(login), m_id(nextId.fetchAndAddRelaxed(1)),
          m_user(QStringLiteral("station-user-%1").arg(m_id)), m_ar(QStringLiteral("station-ar-%1").arg(m_id)),
          m_other(QStringLiteral("station-other-%1").arg(m_id))
    {}
    ~Worker() override
    {
        m_journal.reset();
        closeAll();
    }

    // Runs on the sync thread; answers on front's.
    // The touch on screen, set from the screen's thread.
    std::atomic<qint64> factsFor{0};

    // One attempt: the status starts online and is turned offline only by a failure. Whatever
    // happens, finished is posted to front's thread with copies of the status and facts.
    void run(StationSync* front, const QString& branch, int interval)
    {
        Status s;
        TouchFacts facts;
        try {
            if (!m_journal)
                m_journal = std::make_unique<StationJournal>(m_file, QStringLiteral("station-journal-%1").arg(m_id));
            // Connections kept from an earlier run may have died quietly (a
            // server restarted): such a failure gets one fresh attempt.
            bool fresh = !m_user.isOpen();
            for (;;) {
                ReplayOutcome o;
                try {
                    openAll();
                    // Asked even with nothing to send: the station says online only once the server answered.
                    runQuery(m_user, Dialect::serverClockSelect(m_user.engine()));
                    AttendanceTarget t;
                    t.user = &m_user;
                    t.ar = &m_ar;
                    t.other = &m_other;
                    t.uid = m_login.uid;
                    t.pwd = m_login.pwd;
                    t.server = m_login.server;
                    t.branch = branch;
                    t.interval = interval;
                    o = replayJournal(*m_journal, t, &factsFor, &facts);
                } catch (const AppError& e) {
                    // A refused error here, which is not a touch's (replayJournal handles those),
                    // skips the retry and goes straight to the outer catch, offline.
                    if (!e.isTransient())
                        throw;
                    o.interrupted = true;
                    o.error = e.description();
                }
                if (!o.interrupted)
                    break;
                // Closed so that openAll opens them afresh on the next pass or the next attempt.
                closeAll();
                if (fresh) {
                    s.online = false;
                    s.lastError = o.error;
                    break;
                }
                fresh = true;
            }
        } catch (const AppError& e) {
            closeAll();
            s.online = false;
            s.lastError = e.description();
        }
        // Counts are read even after a failure, so the screen shows the journal's real backlog. An
        // error reading them replaces lastError but leaves online as it was.
        if (m_journal) {
            try {
                s.pending = m_journal->count(StationJournal::Pending);
                s.refused = m_journal->count(StationJournal::Refused);
            } catch (const AppError& e) {
                s.lastError = e.description();
            }
        }
        if (!s.online)
            qCWarning(lcStation).noquote() << "server away," << s.pending << "touches waiting:" << s.lastError;
        // Queued to front's thread, because finished touches m_busy and the timer, which belong
        // there. s and facts are captured by value, since the locals end here.
        QMetaObject::invokeMethod(
            front, [front, s, facts] { front->finished(s, facts); }, Qt::QueuedConnection);
    }

private:
    void openAll()
    {
        // Only closed connections are opened, so a live one kept from an earlier run is reused.
        if (!m_user.isOpen())
            openCONNECTION(m_user, m_login.uid, m_login.pwd, m_login.userDatabase, m_login.server);
        if (!m_ar.isOpen())
            openCONNECTION(m_ar, m_login.uid, m_login.pwd, m_login.arDatabase, m_login.server);
    }
    void closeAll()
    {
        m_user.close();
        m_ar.close();
        m_other.close();
    }

    static inline QAtomicInt nextId;
    QString m_file;
    ServerLogin m_login;
    int m_id;
    Connection m_user, m_ar, m_other;
    // Created on the first run, on the sync thread.
    std::unique_ptr<StationJournal> m_journal;
};

// The thread has no parent, and the worker is moved onto it before it starts; endWorkerThread
// frees both in the destructor. The retry timer is a child of this and fires on this object's
// thread.
StationSync::StationSync(const QString& journalFile, const ServerLogin& login, QObject* parent)
    : QObject(parent), m_thread(new QThread), m_worker(new Worker(journalFile, login)), m_retry(new QTimer(this))
{
    m_retry->setObjectName(QStringLiteral("tmrRETRY"));
    m_retry->setSingleShot(true);
    connect(m_retry, &QTimer::timeout, this, [this] { start(); });
    m_thread->setObjectName(QStringLiteral("station sync"));
    m_worker->moveToThread(m_thread);
    m_thread->start();
    // Touches left pending by the last run go first.
    start();
}

StationSync::~StationSync()
{
    // A replay still running is let finish.
    endWorkerThread(m_worker, m_thread);
}

void StationSync::kick(qint64 factsFor)
{
    // Stored before any attempt starts, so the replay that follows compares against this touch.
    m_worker->factsFor = factsFor;
    // When online, start runs now or, if an attempt is running, sets m_again so that finished
    // starts one straight after.
    if (m_status.online) {
        start();
        return;
    }
    // The screen counts it now; the server gets it with the next attempt.
    ++m_status.pending;
    emit statusChanged();
    // m_touched makes finished schedule the short gap retry instead of the backoff delay.
    if (m_busy) {
        m_touched = true;
        return;
    }
    // Never started counts as a full gap. Example: offline, the last attempt began 2000 ms ago and
    // the backoff timer has 13000 ms left, so since is 2000 and the timer restarts for 3000 ms;
    // with 1000 ms left it would be kept.
    const qint64 since = m_lastStart.isValid() ? m_lastStart.elapsed() : qint64(kTouchRetryGapMs);
    if (since >= kTouchRetryGapMs) {
        m_retry->stop();
        start();
    } else if (!m_retry->isActive() || m_retry->remainingTime() > kTouchRetryGapMs - since) {
        m_retry->start(int(kTouchRetryGapMs - since));
    }
}

void StationSync::retryNow()
{
    m_retry->stop();
    start();
}

void StationSync::start()
{
    if (m_busy) {
        m_again = true;
        return;
    }
    m_again = false;
    m_busy = true;
    ++m_attempts;
    // kick and finished measure the retry gap from this moment.
    m_lastStart.start();
    Worker* w = m_worker;
    StationSync* front = this;
    // Read here on the screen's thread and passed by copy, so the attempt uses the branch and
    // interval current when it was asked for.
    const QString branch = gKODECAB;
    const int interval = gINTERVAL;
    QMetaObject::invokeMethod(
        w, [w, front, branch, interval] { w->run(front, branch, interval); }, Qt::QueuedConnection);
}

void StationSync::finished(const Status& s, const TouchFacts& facts)
{
    m_busy = false;
    m_status = s;
    if (s.online) {
        // Back online resets the backoff to its first step.
        m_delay = kFirstRetryMs;
        m_retry->stop();
    } else if (m_again || m_touched) {
        // Asked again while this attempt ran: the next one after the gap, not at once.
        m_again = false;
        // Clamped at 0: an attempt that ran longer than the gap retries at once through the timer.
        m_retry->start(int(qMax<qint64>(0, kTouchRetryGapMs - m_lastStart.elapsed())));
    } else {
        m_retry->start(m_delay);
        // Backoff: the delays run 15000, 30000, 60000, then stay at 60000.
        m_delay = qMin(m_delay * 2, kLastRetryMs);
    }
    m_touched = false;
    emit statusChanged();
    if (facts.id != 0)
        emit factsRead(facts);
    // Still set only when the attempt came back online, because the offline branch cleared it; the
    // waiting request then starts at once.
    if (m_again)
        start();
}
