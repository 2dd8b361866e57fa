/*
 * Keeps identified touches in a SQLite file on the station. Opening checks the file, moves a
 * damaged one aside, starts a fresh one and creates the tables. A touch is appended as Pending,
 * counted by markStarted, flagged by markInserting and ended by markApplied or markFailed. Old
 * Applied rows are removed in batches by prune. JournalWriter hands appends and pruning to a
 * Worker on its own thread, and that Worker opens its own StationJournal on first use. Each answer
 * is queued back to the front object through a QPointer, so a front that is already destroyed
 * receives nothing.
 */
#include "attendance/stationjournal.h"
#include "attendance/workerthread.h"

#include "data/apperror.h"
#include "data/dialect.h"
#include "data/logcategories.h"
#include "data/sql.h"
#include "shell/installation.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QTimer>

namespace {
// Moments are stored as text in this fixed-width form, most significant field first, so text order
// equals time order. The comparisons MOMENT < ? and MAX(MOMENT) rely on that.
const QString kMomentFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz");
// The column order here is the one entryAt reads by position; the two must change together.
const QString kColumns =
    QStringLiteral("ID, NIP, SRC, NAMAKARYAWAN, USERID, USERID2, DEPT, AOTAGIH1, AOTAGIH2, "
                   "AOTAGIH3, CABANG, MOMENT, GINTERVAL, BRANCH, STATE, ATTEMPTS, LASTERROR, INSERTED");
constexpr QFile::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner;

// SQLite's own codes for a file that is not a database or is damaged.
bool isDamage(const QSqlError& e)
{
    const QString code = e.nativeErrorCode();
    return code == QStringLiteral("26") || code == QStringLiteral("11");
}

// SRC 1 means DATAKARYAWAN2, because append writes 1 for karyawan2 and 2 otherwise. STATE is cast
// straight back to the enum.
StationJournal::Entry entryAt(const QSqlQuery& q)
{
    StationJournal::Entry t;
    t.id = q.value(0).toLongLong();
    EmployeeRow& e = t.employee;
    e.nip = q.value(1).toString();
    e.karyawan2 = q.value(2).toInt() == 1;
    e.nama = q.value(3).toString();
    e.userid = q.value(4).toString();
    e.userid2 = q.value(5).toString();
    e.dept = q.value(6).toString();
    e.aotagih1 = q.value(7).toString();
    e.aotagih2 = q.value(8).toString();
    e.aotagih3 = q.value(9).toString();
    e.cabang = q.value(10).toString();
    t.moment = QDateTime::fromString(q.value(11).toString(), kMomentFormat);
    t.interval = q.value(12).toInt();
    t.branch = q.value(13).toString();
    t.state = StationJournal::State(q.value(14).toInt());
    t.attempts = q.value(15).toInt();
    t.lastError = q.value(16).toString();
    t.inserted = q.value(17).toInt() != 0;
    return t;
}
} // namespace

// Made absolute so that the moved-aside name and the -wal and -shm siblings are all built from the
// same full path.
StationJournal::StationJournal(const QString& file, const QString& connectionName)
    : m_file(QFileInfo(file).absoluteFilePath()), m_cn(connectionName)
{
    open();
}

StationJournal::~StationJournal()
{
    m_cn.close();
}

QString StationJournal::defaultFile()
{
    return QDir(Installation::current().stationFolder()).absoluteFilePath(QStringLiteral("station.journal"));
}

void StationJournal::open()
{
    const QFileInfo info(m_file);
    if (!QDir().mkpath(info.absolutePath()))
        throw AppError(QStringLiteral("Cannot create the folder of the station journal %1.").arg(info.absolutePath()));
    // A new file is created empty, which SQLite opens as an empty database.
    if (!info.exists()) {
        QFile f(m_file);
        // Created owner-only from the start: never readable by others, not even for a moment.
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnly))
            throw AppError(QStringLiteral("Cannot create the station journal %1: %2").arg(m_file, f.errorString()));
    }
    m_cn.open(Engine::Sqlite, kDatabaseName, m_file);
    // Checked by hand: the query helpers would hide the engine's code for damage.
    QSqlQuery check(m_cn.db());
    // The file counts as sound only when the check runs, yields a row and that row reads "ok".
    const bool sound =
        check.exec(Dialect::localFileCheck()) && check.next() && check.value(0).toString() == QStringLiteral("ok");
    // The error is taken first. The query is then finished and replaced by an empty one, so no
    // statement stays open on the connection when it is closed below.
    const QSqlError why = check.lastError();
    check.finish();
    check = QSqlQuery();
    if (!sound) {
        // A real error that is not damage, such as a locked or unreadable file, is reported and
        // the file is left in place. Damage, or a check that ran but did not say "ok", sends the
        // file aside.
        if (why.isValid() && !isDamage(why)) {
            m_cn.close();
            throw AppError(QStringLiteral("Cannot read the station journal %1: %2").arg(m_file, why.text()));
        }
        m_cn.close();
        // Kept for whoever can still read something from it; never emptied.
        m_movedAside = m_file + QStringLiteral(".damaged-") +
                       QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
        if (!QFile::rename(m_file, m_movedAside))
            throw AppError(QStringLiteral("The station journal %1 is damaged and cannot be moved aside.").arg(m_file));
        // The sidecar files go along so that the new journal does not pick up the damaged one's
        // log. Their results are ignored because they may not exist.
        for (const char* side : {"-wal", "-shm"})
            QFile::rename(m_file + QLatin1String(side), m_movedAside + QLatin1String(side));
        qCWarning(lcStation).noquote() << "the station journal" << m_file << "was damaged; moved to" << m_movedAside;
        QFile f(m_file);
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnly))
            throw AppError(QStringLiteral("Cannot create the station journal %1: %2").arg(m_file, f.errorString()));
        f.close();
        m_cn.open(Engine::Sqlite, kDatabaseName, m_file);
    }
    // Run at every opening, before any table is touched.
    for (const QString& setup : Dialect::durableLocalFile())
        runQuery(m_cn, setup);
    createTables();
}

void StationJournal::createTables()
{
    execSQL(m_cn, QStringLiteral("CREATE TABLE IF NOT EXISTS JOURNAL ("
                                 "ID INTEGER PRIMARY KEY AUTOINCREMENT, NIP TEXT, SRC INTEGER NOT NULL, "
                                 "NAMAKARYAWAN TEXT, USERID TEXT, USERID2 TEXT, DEPT TEXT, AOTAGIH1 TEXT, "
                                 "AOTAGIH2 TEXT, AOTAGIH3 TEXT, CABANG TEXT, MOMENT TEXT NOT NULL, "
                                 "GINTERVAL INTEGER NOT NULL, BRANCH TEXT NOT NULL, STATE INTEGER NOT NULL DEFAULT 0, "
                                 "ATTEMPTS INTEGER NOT NULL DEFAULT 0, LASTERROR TEXT, "
                                 "INSERTED INTEGER NOT NULL DEFAULT 0)"));
    // A journal of an earlier version: a touch tried then may have inserted its row.
    QSqlQuery cols = runQuery(m_cn, QStringLiteral("PRAGMA table_info(JOURNAL)"));
    // Column 1 of table_info is the column name.
    bool hasInserted = false;
    while (cols.next())
        hasInserted =
            hasInserted || cols.value(1).toString().compare(QStringLiteral("INSERTED"), Qt::CaseInsensitive) == 0;
    cols.finish();
    // Adding the column and setting the flags happen in one transaction, so a journal never has
    // the column with its flags half set. A row tried twice gets INSERTED 1, and a row never tried
    // gets 0.
    if (!hasInserted)
        inTransaction(m_cn, [&] {
            execSQL(m_cn, QStringLiteral("ALTER TABLE JOURNAL ADD COLUMN INSERTED INTEGER NOT NULL DEFAULT 0"));
            execSQL(m_cn, QStringLiteral("UPDATE JOURNAL SET INSERTED = 1 WHERE ATTEMPTS > 0"));
        });
    // Serves pending, count and prune, which all filter on STATE and order or limit by ID.
    execSQL(m_cn, QStringLiteral("CREATE INDEX IF NOT EXISTS JOURNAL_STATE ON JOURNAL (STATE, ID)"));
    execSQL(m_cn, QStringLiteral("CREATE TABLE IF NOT EXISTS STATION (NAME TEXT PRIMARY KEY, VALUE TEXT)"));
}

qint64 StationJournal::append(const EmployeeRow& e, const QDateTime& moment, int interval, const QString& branch)
{
    // STATE, ATTEMPTS and INSERTED take their defaults: Pending, 0 and not inserted. AUTOINCREMENT
    // never reuses an ID even after pruning, so ID order is append order.
    QSqlQuery q = runQuery(m_cn,
                           QStringLiteral("INSERT INTO JOURNAL (NIP, SRC, NAMAKARYAWAN, USERID, USERID2, DEPT, "
                                          "AOTAGIH1, AOTAGIH2, AOTAGIH3, CABANG, MOMENT, GINTERVAL, BRANCH) "
                                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                           {e.nip, e.karyawan2 ? 1 : 2, e.nama, e.userid, e.userid2, e.dept, e.aotagih1, e.aotagih2,
                            e.aotagih3, e.cabang, moment.toString(kMomentFormat), interval, branch});
    return q.lastInsertId().toLongLong();
}

QList<StationJournal::Entry> StationJournal::pending(int limit) const
{
    // A negative limit means no limit in SQLite.
    QSqlQuery q =
        runQuery(m_cn, QStringLiteral("SELECT %1 FROM JOURNAL WHERE STATE = ? ORDER BY ID LIMIT ?").arg(kColumns),
                 {int(Pending), limit});
    QList<Entry> out;
    while (q.next())
        out << entryAt(q);
    return out;
}

StationJournal::Entry StationJournal::entry(qint64 id) const
{
    QSqlQuery q = runQuery(m_cn, QStringLiteral("SELECT %1 FROM JOURNAL WHERE ID = ?").arg(kColumns), {id});
    // An unknown id gives a default Entry, whose id is 0.
    return q.next() ? entryAt(q) : Entry();
}

void StationJournal::markStarted(qint64 id)
{
    // Only the attempt count changes; the state stays Pending.
    execSQL(m_cn, QStringLiteral("UPDATE JOURNAL SET ATTEMPTS = ATTEMPTS + 1 WHERE ID = ?"), {id});
}

void StationJournal::markInserting(qint64 id, bool inserting)
{
    execSQL(m_cn, QStringLiteral("UPDATE JOURNAL SET INSERTED = ? WHERE ID = ?"), {inserting ? 1 : 0, id});
}

void StationJournal::markApplied(qint64 id)
{
    execSQL(m_cn, QStringLiteral("UPDATE JOURNAL SET STATE = ?, LASTERROR = NULL WHERE ID = ?"), {int(Applied), id});
}

void StationJournal::markFailed(qint64 id, const QString& error, bool refused)
{
    // A transient failure goes back to Pending but keeps its error text for display. Attempts are
    // not reset.
    execSQL(m_cn, QStringLiteral("UPDATE JOURNAL SET STATE = ?, LASTERROR = ? WHERE ID = ?"),
            {int(refused ? Refused : Pending), error, id});
}

int StationJournal::count(State state) const
{
    QSqlQuery q = runQuery(m_cn, QStringLiteral("SELECT COUNT(*) FROM JOURNAL WHERE STATE = ?"), {int(state)});
    return q.next() ? q.value(0).toInt() : 0;
}

int StationJournal::prune(const QDateTime& cutoff, int limit)
{
    // The DELETE goes through a subquery so that LIMIT can pick the oldest IDs first. The cutoff
    // is compared as text in the moment format.
    return execSQL(m_cn,
                   QStringLiteral("DELETE FROM JOURNAL WHERE ID IN (SELECT ID FROM JOURNAL WHERE STATE = ? AND "
                                  "MOMENT < ? ORDER BY ID LIMIT ?)"),
                   {int(Applied), cutoff.toString(kMomentFormat), limit});
}

int StationJournal::clearRefused()
{
    return execSQL(m_cn, QStringLiteral("DELETE FROM JOURNAL WHERE STATE = ?"), {int(Refused)});
}

QDateTime StationJournal::newestMoment() const
{
    // Taken over all states, not only Applied.
    QSqlQuery q = runQuery(m_cn, QStringLiteral("SELECT MAX(MOMENT) FROM JOURNAL"));
    return q.next() && !q.value(0).isNull() ? QDateTime::fromString(q.value(0).toString(), kMomentFormat) : QDateTime();
}

void StationJournal::setValue(const QString& key, const QString& value)
{
    // Delete then insert in one transaction replaces the value, so the key is never held twice.
    inTransaction(m_cn, [&] {
        execSQL(m_cn, QStringLiteral("DELETE FROM STATION WHERE NAME = ?"), {key});
        execSQL(m_cn, QStringLiteral("INSERT INTO STATION (NAME, VALUE) VALUES (?, ?)"), {key, value});
    });
}

QString StationJournal::value(const QString& key) const
{
    QSqlQuery q = runQuery(m_cn, QStringLiteral("SELECT VALUE FROM STATION WHERE NAME = ?"), {key});
    // A missing key gives a null QString.
    return q.next() ? q.value(0).toString() : QString();
}

// Lives on the writer's thread and owns the journal's connection there.
class JournalWriter::Worker : public QObject {
public:
    // Built on the front thread and then moved. The journal itself is opened lazily so that its
    // connection is made on the worker's thread.
    Worker(const QString& file, int keepDays) : m_file(file), m_keepDays(keepDays) {}

    qint64 append(const EmployeeRow& e, const QDateTime& moment, int interval, const QString& branch)
    {
        return journal().append(e, moment, interval, branch);
    }

    // One batch; true when more may be left.
    bool pruneBatch(int& removed)
    {
        StationJournal& j = journal();
        // Days are counted back from now, but never from beyond the newest
        // touch: a clock set far ahead must not take recent touches.
        QDateTime from = QDateTime::currentDateTime();
        // An empty journal has nothing to prune.
        const QDateTime newest = j.newestMoment();
        if (!newest.isValid())
            return false;
        // Example: with 30 kept days, a clock running a year fast and a newest touch a week old,
        // the cutoff is 30 days before that touch, not before now.
        from = qMin(from, newest);
        const int n = j.prune(from.addDays(-m_keepDays), kPruneBatch);
        removed += n;
        // A full batch means more may remain. With 1200 old rows, the batches remove 500, 500 and
        // 200, and the pass stops after the third.
        return n == kPruneBatch;
    }

    // Each batch queues the next behind whatever touches came meanwhile.
    void pruneStep(QPointer<JournalWriter> front, int removed)
    {
        bool more = false;
        try {
            more = pruneBatch(removed);
        } catch (const AppError& e) {
            // An error ends the pass, but what was removed so far is still reported.
            qCWarning(lcStation).noquote() << "the station journal was not pruned:" << e.description();
        }
        if (more) {
            // The next batch is requeued rather than looped, so appends queued meanwhile run
            // between batches.
            QMetaObject::invokeMethod(
                this, [this, front, removed] { pruneStep(front, removed); }, Qt::QueuedConnection);
            return;
        }
        if (removed > 0)
            qCInfo(lcStation).noquote() << removed << "applied touches removed from the station journal";
        // Checked here and again on the front thread, because the front may be destroyed in
        // between.
        if (front)
            QMetaObject::invokeMethod(
                front.data(),
                [front, removed] {
                    if (front)
                        emit front->pruned(removed);
                },
                Qt::QueuedConnection);
    }

private:
    StationJournal& journal()
    {
        if (!m_journal)
            m_journal = std::make_unique<StationJournal>(
                m_file, QStringLiteral("station-journal-writer-%1").arg(quintptr(this), 0, 16));
        return *m_journal;
    }

    QString m_file;
    int m_keepDays;
    std::unique_ptr<StationJournal> m_journal;
};

JournalWriter::JournalWriter(const QString& file, int keepDays, QObject* parent)
    : QObject(parent), m_thread(new QThread), m_worker(new Worker(file, keepDays)), m_daily(new QTimer(this))
{
    m_thread->setObjectName(QStringLiteral("station journal"));
    m_worker->moveToThread(m_thread);
    m_thread->start();
    m_daily->setInterval(kPruneEveryMs);
    connect(m_daily, &QTimer::timeout, this, &JournalWriter::pruneNow);
    m_daily->start();
    // Runs a first pass at construction; the timer repeats it every 24 hours.
    pruneNow();
}

JournalWriter::~JournalWriter()
{
    // Touches still queued are written before the thread ends.
    endWorkerThread(m_worker, m_thread);
}

void JournalWriter::append(quint64 ticket, const EmployeeRow& e, const QDateTime& moment, int interval,
                           const QString& branch)
{
    // Increased here and decreased only in the answer, which runs on the front's thread.
    ++m_inFlight;
    Worker* w = m_worker;
    QPointer<JournalWriter> front(this);
    QMetaObject::invokeMethod(
        w,
        [w, front, ticket, e, moment, interval, branch] {
            // On failure id stays 0 and error carries the description.
            qint64 id = 0;
            QString error;
            try {
                id = w->append(e, moment, interval, branch);
            } catch (const AppError& err) {
                error = err.description();
            }
            // The worker handles appends in the order queued and queues answers in that same
            // order, so appended() follows the order of the requests.
            if (front)
                QMetaObject::invokeMethod(
                    front.data(),
                    [front, ticket, id, error] {
                        // The front may be destroyed after the answer was queued.
                        if (!front)
                            return;
                        --front->m_inFlight;
                        emit front->appended(ticket, id, error);
                    },
                    Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void JournalWriter::pruneNow()
{
    Worker* w = m_worker;
    QPointer<JournalWriter> front(this);
    QMetaObject::invokeMethod(
        w, [w, front] { w->pruneStep(front, 0); }, Qt::QueuedConnection);
}
