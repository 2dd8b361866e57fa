#pragma once
#include "attendance/attendancerules.h"
#include "attendance/stationjournal.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>

#include <atomic>

class QThread;

// What the screen adds to a touch once the server has it: the face photo
// stored there and the user level that decides the registration button.
struct TouchFacts {
    qint64 id = 0; // the journal number these belong to; 0: none read
    QByteArray face;
    int level = 9;
};

// What one replay did.
struct ReplayOutcome {
    int applied = 0;
    int refused = 0;
    bool interrupted = false; // stopped at a transient failure; the rest stays pending
    QString error;            // the last failure
};

// Applies the journal's pending touches to target, strictly oldest first,
// each with its own moment, branch and offset. A refused touch is kept with
// its error and the next one follows; a transient failure stops the replay
// with the touch still pending. For the touch numbered *factsFor (read as
// each touch is applied: the screen may move on meanwhile), *facts is filled
// once it is applied.
ReplayOutcome replayJournal(StationJournal& journal, const AttendanceTarget& target,
                            const std::atomic<qint64>* factsFor = nullptr, TouchFacts* facts = nullptr);

// Replays the station journal on a thread of its own with connections of
// its own, so that the screen never waits for the server: after every
// touch, and while the server is away every 15 s, backing off to 60 s,
// opening the connections afresh each time.
class StationSync : public QObject {
    Q_OBJECT
public:
    struct Status {
        bool online = true;
        int pending = 0;
        int refused = 0;
        QString lastError;
    };
    static constexpr int kFirstRetryMs = 15000;
    static constexpr int kLastRetryMs = 60000;
    // While offline a new touch tries the server at once, but attempts
    // start at most this often.
    static constexpr int kTouchRetryGapMs = 5000;

    // journalFile: the station journal (the screen appends to it on its own
    // connection); branch and interval: the station's, for its worker.
    StationSync(const QString& journalFile, const ServerLogin& login, QObject* parent = nullptr);
    ~StationSync() override;

    // A touch was journaled: apply what is pending now. While the server is
    // away it is tried again at once, or as soon as kTouchRetryGapMs have
    // passed since the last attempt began. factsFor: the touch on screen.
    void kick(qint64 factsFor = 0);
    // Tries the server at once, as the retry timer would.
    void retryNow();
    Status status() const { return m_status; }
    // No replay running or asked for.
    bool isIdle() const { return !m_busy && !m_again; }
    // Wait before the next attempt while offline (ms).
    int retryDelay() const { return m_delay; }
    // Attempts begun since the start (each opens the connections if needed).
    int attemptsStarted() const { return m_attempts; }

signals:
    void statusChanged();
    // The touch on screen has reached the server.
    void factsRead(const TouchFacts& facts);

private:
    class Worker;
    void start();
    void finished(const Status& s, const TouchFacts& facts);

    QThread* m_thread = nullptr;
    Worker* m_worker = nullptr;
    class QTimer* m_retry = nullptr;
    Status m_status;
    int m_delay = kFirstRetryMs;
    int m_attempts = 0;
    bool m_busy = false;
    bool m_again = false;
    bool m_touched = false; // a touch came while an offline attempt ran
    QElapsedTimer m_lastStart;
};
