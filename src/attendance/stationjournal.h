#pragma once
#include "attendance/attendancerules.h"
#include "data/connection.h"

#include <QDateTime>
#include <QList>
#include <QString>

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
    // The touch is about to be written to the server (counted in attempts
    // before it starts, so a touch cut short is known as tried).
    void markStarted(qint64 id);
    // The touch has been written to the server.
    void markApplied(qint64 id);
    // The touch failed: a refused one is kept with its error and stops
    // blocking the ones after it; a transient failure leaves it pending.
    void markFailed(qint64 id, const QString& error, bool refused);
    int count(State state) const;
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
