#pragma once
#include "attendance/attendancerules.h"
#include "data/connection.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>

class QThread;
class QTimer;

// The station's own record of every identified touch, kept in a file on the
// station before the touch goes to the server, so that a touch made while
// the server cannot be reached is applied when it can. One object per
// thread: each opens the file under a connection name of its own.
class StationJournal {
public:
    enum State { Pending = 0, Applied = 1, Refused = 2 };
    // The database name its connections carry (Connection::database()).
    static inline const QString kDatabaseName = QStringLiteral("station journal");
    struct Entry {
        qint64 id = 0; // the journal number: the order touches are applied in
        EmployeeRow employee;
        QDateTime moment; // the server clock at the touch
        int interval = 0; // gINTERVAL of the station then
        QString branch;   // gKODECAB of the station then
        State state = Pending;
        int attempts = 0;
        bool inserted = false; // its insert of the day's row may have reached the server
        QString lastError;
    };

    // Opens the journal in file, creating it (and its folder) readable by
    // the owner only. A file that is not a sound journal is moved aside
    // (movedAside() names where) and a new one started; a file that cannot
    // be opened or created fails with an AppError.
    StationJournal(const QString& file, const QString& connectionName);
    ~StationJournal();
    StationJournal(const StationJournal&) = delete;
    StationJournal& operator=(const StationJournal&) = delete;

    // The journal file of the installation in force.
    static QString defaultFile();
    QString file() const { return m_file; }
    // Where a damaged file was moved at opening; empty when none was.
    QString movedAside() const { return m_movedAside; }

    // Records a touch, durably, before it is applied; gives its number.
    // Throws AppError when the file cannot be written.
    qint64 append(const EmployeeRow& e, const QDateTime& moment, int interval, const QString& branch);
    // Pending touches, oldest first (at most limit).
    QList<Entry> pending(int limit) const;
    // One touch as recorded (id 0 when there is none).
    Entry entry(qint64 id) const;
    // The touch is about to be sent to the server (counted in attempts).
    void markStarted(qint64 id);
    // The touch is about to insert the day's row on the server (true), or
    // that insert was refused because the row was another's (false).
    void markInserting(qint64 id, bool inserting);
    // The touch has been written to the server.
    void markApplied(qint64 id);
    // The touch failed: a refused one is kept with its error and stops
    // blocking the ones after it; a transient failure leaves it pending.
    void markFailed(qint64 id, const QString& error, bool refused);
    int count(State state) const;
    // Removes at most limit applied touches made before cutoff, oldest
    // first; refused and pending ones stay. Gives how many went.
    int prune(const QDateTime& cutoff, int limit);
    // Removes the refused touches (an administrator's decision, once their
    // errors have been seen); gives how many went.
    int clearRefused();
    // The moment of the newest touch kept (invalid when none is).
    QDateTime newestMoment() const;
    // Values the station keeps for a start without the server (the branch's).
    void setValue(const QString& key, const QString& value);
    QString value(const QString& key) const;
    // The connection the journal is read through (same thread only).
    const Connection& connection() const { return m_cn; }

private:
    void open();
    void createTables();

    QString m_file;
    QString m_movedAside;
    Connection m_cn;
};

// Writes touches into the station journal on a thread of its own, so that
// the disk's sync never holds up the screen, and keeps the journal to the
// installation's days: applied touches older than that are removed at the
// start and once a day, a little at a time between touches.
class JournalWriter : public QObject {
    Q_OBJECT
public:
    static constexpr int kPruneBatch = 500;
    static constexpr int kPruneEveryMs = 24 * 60 * 60 * 1000;

    // keepDays: how long an applied touch stays (Station/KeepDays).
    JournalWriter(const QString& file, int keepDays, QObject* parent = nullptr);
    ~JournalWriter() override;

    // Queues a touch; appended() answers it, in the order asked.
    void append(quint64 ticket, const EmployeeRow& e, const QDateTime& moment, int interval, const QString& branch);
    // Removes applied touches older than the kept days now (as the daily timer does).
    void pruneNow();
    // Appends asked and not yet answered.
    int inFlight() const { return m_inFlight; }

signals:
    // id: the touch's journal number; 0 when it could not be kept (error says why).
    void appended(quint64 ticket, qint64 id, const QString& error);
    // A pruning pass ended, having removed removed touches.
    void pruned(int removed);

private:
    class Worker;
    QThread* m_thread = nullptr;
    Worker* m_worker = nullptr;
    QTimer* m_daily = nullptr;
    int m_inFlight = 0;
};
