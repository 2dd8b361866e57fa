#include "attendance/galleryrefresh.h"
#include "attendance/workerthread.h"
#include "data/logcategories.h"

#include "attendance/gallerysnapshot.h"
#include "attendance/stationjournal.h"
#include "shell/mdlconnection.h"

#include "data/apperror.h"
#include "data/dialect.h"
#include "data/sql.h"
#include "data/utility.h"
#include "devices/fingerreader.h"

#include <QAtomicInt>
#include <QDebug>
#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>

#include <algorithm>
#include <functional>
#include <vector>

namespace {
const QStringList kRowColumns = {QStringLiteral("NAMAKARYAWAN"), QStringLiteral("USERID"),   QStringLiteral("USERID2"),
                                 QStringLiteral("DEPT"),         QStringLiteral("AOTAGIH1"), QStringLiteral("AOTAGIH2"),
                                 QStringLiteral("AOTAGIH3"),     QStringLiteral("CABANG")};
const QString kFinger1 = QStringLiteral("FINGER1");
const QString kFinger2 = QStringLiteral("FINGER2");
// Full rows: the signature first, then what identification needs.
enum Full {
    Src,
    Nip,
    SumRow,
    SumF1,
    LenF1,
    SumF2,
    LenF2,
    Nama,
    Userid,
    Userid2,
    Dept,
    Aotagih1,
    Aotagih2,
    Aotagih3,
    Cabang,
    Finger1,
    Finger2
};
// Rows asked for by number, per statement (SQL Server takes 2,100 values).
constexpr int kBatch = 500;
// Beyond this many new or changed rows, one statement reads everything.
constexpr int kReadAllFrom = 1000;

QString signatureColumns(Engine e)
{
    return QStringLiteral("%1, %2 AS SUMROW, %3 AS SUMF1, %4 AS LENF1, %5 AS SUMF2, %6 AS LENF2")
        .arg(Dialect::binaryOrdered(e, QStringLiteral("NIP")), Dialect::checksum(e, kRowColumns),
             Dialect::checksum(e, {kFinger1}), Dialect::storedLength(e, kFinger1), Dialect::checksum(e, {kFinger2}),
             Dialect::storedLength(e, kFinger2));
}

QString fullColumns(Engine e)
{
    return signatureColumns(e) + QStringLiteral(", ") + kRowColumns.join(QStringLiteral(", ")) + QStringLiteral(", ") +
           Dialect::templateText(e, kFinger1) + QStringLiteral(", ") + Dialect::templateText(e, kFinger2);
}

// The active rows of one list: 1 the cross-branch list, 2 the branch's.
QString fromList(int source, const QString& columns, const QString& condition = {})
{
    const QString sql =
        source == 1 ? QStringLiteral("SELECT 1 AS SRC, %1 FROM DATAKARYAWAN2 WHERE aktif = '0'%2")
                    : QStringLiteral("SELECT 2 AS SRC, %1 FROM DATAKARYAWAN WHERE CABANG = ? AND aktif = '0'%2");
    return sql.arg(columns, condition);
}

QString bothLists(const QString& columns)
{
    return fromList(1, columns) + QStringLiteral(" UNION ALL ") + fromList(2, columns) +
           QStringLiteral(" ORDER BY SRC, NIP");
}

QString keyOf(int source, const QString& nip)
{
    return QString::number(source) + u':' + nip;
}

qint64 bytesOf(const QVariant& v)
{
    if (v.isNull())
        return 0;
    switch (v.typeId()) {
    case QMetaType::QString:
        return v.toString().size(); // template text and numbers: one byte a character
    case QMetaType::QByteArray:
        return v.toByteArray().size();
    default:
        return 8;
    }
}

qint64 rowBytes(const QSqlQuery& q)
{
    qint64 n = 0;
    const int columns = q.record().count();
    for (int i = 0; i < columns; ++i)
        n += bytesOf(q.value(i));
    return n;
}

qint64 lengthOf(const QVariant& v)
{
    return v.isNull() ? -1 : v.toLongLong();
}

RowSignature signatureAt(const QSqlQuery& q, int first)
{
    RowSignature s;
    s.columns = q.value(first).toLongLong();
    s.finger1 = q.value(first + 1).toLongLong();
    s.finger1Length = lengthOf(q.value(first + 2));
    s.finger2 = q.value(first + 3).toLongLong();
    s.finger2Length = lengthOf(q.value(first + 4));
    return s;
}

GalleryRow fullRow(const QSqlQuery& q)
{
    GalleryRow r;
    EmployeeRow& e = r.employee;
    e.karyawan2 = q.value(Src).toInt() == 1;
    e.nip = q.value(Nip).toString();
    e.nama = q.value(Nama).toString();
    e.userid = q.value(Userid).toString();
    e.userid2 = q.value(Userid2).toString();
    e.dept = q.value(Dept).toString();
    e.aotagih1 = q.value(Aotagih1).toString();
    e.aotagih2 = q.value(Aotagih2).toString();
    e.aotagih3 = q.value(Aotagih3).toString();
    e.cabang = q.value(Cabang).toString();
    r.signature = signatureAt(q, SumRow);
    r.finger1 = decodeStoredFinger(q.value(Finger1), e.nip, 1, &r.skipped);
    r.finger2 = decodeStoredFinger(q.value(Finger2), e.nip, 2, &r.skipped);
    return r;
}

// Runs the statements, counting them and the time the database takes.
class Counter {
public:
    Counter(const Connection& cn, RefreshStats& stats) : m_cn(cn), m_stats(stats) {}
    QSqlQuery run(const QString& sql, const QVariantList& values)
    {
        ++m_stats.statements;
        QElapsedTimer t;
        t.start();
        QSqlQuery q = runQuery(m_cn, sql, values);
        m_stats.databaseNs += t.nsecsElapsed();
        return q;
    }
    bool next(QSqlQuery& q)
    {
        QElapsedTimer t;
        t.start();
        const bool more = q.next();
        m_stats.databaseNs += t.nsecsElapsed();
        return more;
    }

private:
    const Connection& m_cn;
    RefreshStats& m_stats;
};
// The employee tables' change counters as one text; empty where the
// schema keeps none (an older embedded file, the company's own server).
QString readChangeMark(Counter& db, RefreshStats& st, Engine engine)
{
    const QString sql = Dialect::changeCounterSelect(engine);
    if (sql.isEmpty())
        return {};
    QString mark;
    try {
        QSqlQuery q = db.run(sql, {});
        while (db.next(q)) {
            st.bytes += rowBytes(q);
            mark += q.value(0).toString() + u'=' + q.value(1).toString() + u';';
        }
    } catch (const AppError&) {
        return {};
    }
    // Counters not there yet still say something: that nothing was counted.
    return mark.isEmpty() ? QStringLiteral("-") : mark;
}
// The counters of a mark, by table; empty for a mark that holds none.
QHash<QString, qint64> countersOf(const QString& mark)
{
    QHash<QString, qint64> out;
    for (const QString& part : mark.split(u';', Qt::SkipEmptyParts)) {
        const qsizetype eq = part.indexOf(u'=');
        if (eq > 0)
            out.insert(part.left(eq), part.mid(eq + 1).toLongLong());
    }
    return out;
}

// The station's order: the cross-branch list first, each list by NIP.
bool before(const EmployeeRow& a, const EmployeeRow& b)
{
    if (a.karyawan2 != b.karyawan2)
        return a.karyawan2;
    return a.nip < b.nip;
}

// Reads the rows of these numbers in full, by list, kBatch numbers a statement.
template <typename Collect>
void readRows(Counter& db, Engine engine, const QString& branch, const QStringList (&wanted)[3], Collect collect)
{
    for (const int source : {1, 2}) {
        for (qsizetype from = 0; from < wanted[source].size(); from += kBatch) {
            const QStringList part = wanted[source].mid(from, kBatch);
            QStringList marks;
            QVariantList values;
            if (source == 2)
                values << branch;
            for (const QString& nip : part) {
                marks << QStringLiteral("?");
                values << nip;
            }
            QSqlQuery q =
                db.run(fromList(source, fullColumns(engine), QStringLiteral(" AND NIP IN (%1)").arg(marks.join(u','))),
                       values);
            collect(q);
        }
    }
}

// The rows changed since the counters `was`, read through the number each
// row's last change left; null when the schema keeps no such numbers, or
// too many changed to be worth reading one by one.
GalleryPtr readChangedRows(Counter& db, RefreshStats& st, Engine engine, const QString& branch,
                           const GalleryPtr& current, const QHash<QString, qint64>& was,
                           const QHash<QString, qint64>& now, const std::function<GalleryPtr(Gallery)>& finish)
{
    const QString sql = Dialect::changedRowsSelect(engine);
    if (sql.isEmpty() || was.isEmpty())
        return {};
    // A counter that went back (a table made anew) says nothing of what changed.
    for (auto it = now.cbegin(); it != now.cend(); ++it)
        if (it.value() < was.value(it.key(), 0))
            return {};
    for (auto it = was.cbegin(); it != was.cend(); ++it)
        if (!now.contains(it.key()))
            return {};
    QSet<QString> changed[3]; // by list
    QStringList wanted[3];
    try {
        QSqlQuery q =
            db.run(sql, {was.value(QStringLiteral("DATAKARYAWAN"), 0), was.value(QStringLiteral("DATAKARYAWAN2"), 0)});
        while (db.next(q)) {
            const int source =
                q.value(0).toString().compare(QStringLiteral("DATAKARYAWAN2"), Qt::CaseInsensitive) == 0 ? 1 : 2;
            const QString nip = q.value(1).toString();
            st.bytes += 8 + nip.size() + 14;
            if (!changed[source].contains(nip)) {
                changed[source].insert(nip);
                wanted[source] << nip;
            }
        }
    } catch (const AppError&) {
        return {}; // an older file without the numbers
    }
    st.changeNumbers = int(wanted[1].size() + wanted[2].size());
    if (st.changeNumbers > kReadAllFrom)
        return {};

    std::vector<GalleryRow> fetched;
    readRows(db, engine, branch, wanted, [&](QSqlQuery& q) {
        while (db.next(q)) {
            st.bytes += rowBytes(q);
            fetched.push_back(fullRow(q));
        }
    });
    st.fetched = int(fetched.size());
    std::sort(fetched.begin(), fetched.end(),
              [](const GalleryRow& a, const GalleryRow& b) { return before(a.employee, b.employee); });
    QSet<QString> found[3];
    for (const GalleryRow& r : fetched)
        found[r.employee.karyawan2 ? 1 : 2].insert(r.employee.nip);

    // The rows in order: those that did not change as they were, the ones
    // read put in their place; a changed row no longer in its list leaves.
    QList<GalleryRow> rows;
    rows.reserve(current->rows.size() + qsizetype(fetched.size()));
    std::size_t next = 0;
    bool any = !fetched.empty();
    for (const GalleryRow& r : current->rows) {
        const int source = r.employee.karyawan2 ? 1 : 2;
        while (next < fetched.size() && before(fetched[next].employee, r.employee))
            rows << std::move(fetched[next++]);
        if (!changed[source].contains(r.employee.nip)) {
            rows << r;
            continue;
        }
        any = true;
        if (found[source].contains(r.employee.nip))
            ++st.changed;
        else
            ++st.removed;
    }
    while (next < fetched.size())
        rows << std::move(fetched[next++]);
    st.added = st.fetched - st.changed;
    if (!any)
        return current;
    return finish(Gallery::of(std::move(rows)));
}
} // namespace

GalleryPtr refreshGallery(const Connection& cn, const QString& branch, const GalleryPtr& current, RefreshStats* stats,
                          QDateTime* serverClock, QString* changeMark)
{
    RefreshStats local;
    RefreshStats& st = stats ? *stats : local;
    st = RefreshStats();
    Counter db(cn, st);
    const Engine engine = cn.engine();

    QSqlQuery clock = db.run(Dialect::serverClockSelect(engine), {});
    if (db.next(clock)) {
        st.bytes += rowBytes(clock);
        if (serverClock)
            *serverClock = toDateTimeValue(clock.value(0));
    }

    // Temporary numbers expire by a table of their own, small enough to read whole.
    QHash<QString, QDate> expiry;
    {
        QSqlQuery q = db.run(QStringLiteral("SELECT NIPS, tglexp FROM TBLKARYAWAN_NONIK WHERE tglexp IS NOT NULL"), {});
        while (db.next(q)) {
            st.bytes += rowBytes(q);
            expiry.insert(q.value(0).toString(), toDateValue(q.value(1)));
        }
    }
    auto withExpiry = [&](Gallery g) {
        g.expiry = std::move(expiry);
        return std::make_shared<const Gallery>(std::move(g));
    };

    // Read before the rows, so that a change made meanwhile is seen again next time.
    const QString mark = changeMark ? readChangeMark(db, st, engine) : QString();
    const QString previous = changeMark ? *changeMark : QString();
    if (changeMark)
        *changeMark = mark;
    if (current && !mark.isEmpty() && mark == previous)
        return expiry == current->expiry ? current : withExpiry(*current);

    // The first time, everything is read in one statement.
    if (!current) {
        QSqlQuery q = db.run(bothLists(fullColumns(engine)), {branch});
        QList<GalleryRow> rows;
        while (db.next(q)) {
            st.bytes += rowBytes(q);
            rows << fullRow(q);
        }
        st.fetched = st.added = int(rows.size());
        return withExpiry(Gallery::of(std::move(rows)));
    }

    if (changeMark) {
        const GalleryPtr g =
            readChangedRows(db, st, engine, branch, current, countersOf(previous), countersOf(mark), withExpiry);
        if (g)
            return g == current && expiry != current->expiry ? withExpiry(*current) : g;
        // Read anew below: forget what the attempt counted.
        st.fetched = st.added = st.changed = st.removed = 0;
    }

    // 1. A signature per active row, in the station's order.
    struct Signed {
        int source;
        QString nip;
        RowSignature signature;
        int known; // its row in current, -1: new
    };
    QList<Signed> order;
    {
        QSqlQuery q = db.run(bothLists(signatureColumns(engine)), {branch});
        while (db.next(q)) {
            Signed s{q.value(0).toInt(), q.value(1).toString(), signatureAt(q, 2), -1};
            st.bytes += 8 + s.nip.size() + 5 * 8;
            order << std::move(s);
        }
        st.signatures = int(order.size());
    }
    // The rows come in the order they were kept in, so each is found where it
    // was; only rows that moved (some came or went) are looked up.
    QHash<QString, int> known;
    auto lookUp = [&](int source, const QString& nip) {
        if (known.isEmpty())
            for (int i = 0; i < current->rows.size(); ++i) {
                const EmployeeRow& e = current->rows.at(i).employee;
                known.insert(keyOf(e.karyawan2 ? 1 : 2, e.nip), i);
            }
        return known.value(keyOf(source, nip), -1);
    };
    QStringList wanted[3]; // by list
    int kept = 0;
    bool sameOrder = order.size() == current->rows.size();
    for (int i = 0; i < order.size(); ++i) {
        Signed& s = order[i];
        const bool inPlace = i < current->rows.size() && current->rows.at(i).employee.nip == s.nip &&
                             current->rows.at(i).employee.karyawan2 == (s.source == 1);
        sameOrder = sameOrder && inPlace;
        s.known = inPlace ? i : lookUp(s.source, s.nip);
        if (s.known < 0) {
            ++st.added;
        } else if (!(current->rows.at(s.known).signature == s.signature)) {
            ++st.changed;
        } else {
            ++kept;
            continue;
        }
        wanted[s.source == 1 ? 1 : 2] << s.nip;
    }
    st.removed = int(current->rows.size()) - kept - st.changed;
    if (wanted[1].isEmpty() && wanted[2].isEmpty() && sameOrder)
        return expiry == current->expiry ? current : withExpiry(*current);

    // 2. The new and changed rows in full, with the signature they were read with.
    QHash<QString, GalleryRow> fetched;
    auto collect = [&](QSqlQuery& q) {
        while (db.next(q)) {
            st.bytes += rowBytes(q);
            GalleryRow r = fullRow(q);
            fetched.insert(keyOf(r.employee.karyawan2 ? 1 : 2, r.employee.nip), std::move(r));
        }
    };
    if (wanted[1].size() + wanted[2].size() > kReadAllFrom) {
        QSqlQuery q = db.run(bothLists(fullColumns(engine)), {branch});
        collect(q);
    } else {
        readRows(db, engine, branch, wanted, collect);
    }
    st.fetched = int(fetched.size());

    // 3. The rows in order: fetched ones as read, the others as they were.
    // A row that changed again, or went, between the statements is as read
    // or gone; the next refresh sees it as it then is.
    QList<GalleryRow> rows;
    rows.reserve(order.size());
    for (const Signed& s : order) {
        if (s.known >= 0 && current->rows.at(s.known).signature == s.signature) {
            rows << current->rows.at(s.known);
            continue;
        }
        const auto f = fetched.constFind(keyOf(s.source, s.nip));
        if (f != fetched.cend())
            rows << *f;
    }
    return withExpiry(Gallery::of(std::move(rows)));
}

// Lives on the refresher's thread and owns the connection used there.
class GalleryRefresher::Worker : public QObject {
public:
    Worker(const Connection& source, const ServerLogin& login)
        : m_source(source), m_login(login), m_cn(QStringLiteral("gallery-refresh-%1").arg(nextId.fetchAndAddRelaxed(1)))
    {}
    ~Worker() override
    {
        m_writer.reset();
        m_snapshot.reset();
        m_cn.close();
    }

    // Runs on the worker's thread; answers on the refresher's.
    void refresh(GalleryRefresher* back, const QString& branch, const GalleryPtr& current, const QString& snapshot)
    {
        RefreshStats stats;
        QDateTime clock;
        GalleryPtr result;
        QString error;
        try {
            if (!m_cn.isOpen()) {
                // A station started while the server was away never had its connection open.
                if (m_source.connectionString().isEmpty())
                    openCONNECTION(m_cn, m_login.uid, m_login.pwd, m_login.userDatabase, m_login.server);
                else
                    m_cn.openLike(m_source);
                const QString setup = Dialect::bulkReadSetup(m_cn.engine());
                if (!setup.isEmpty())
                    runQuery(m_cn, setup);
            }
            // The mark belongs to the gallery it was read with; kept only when the refresh succeeds.
            QString mark = current && current == m_marked ? m_mark : QString();
            result = refreshGallery(m_cn, branch, current, &stats, &clock, &mark);
            m_marked = result;
            m_mark = mark;
        } catch (const AppError& e) {
            error = e.description();
            m_cn.close(); // opened afresh next time
        }
        // Kept in step with every change, so a start without the server has it.
        if (result && result != current && !snapshot.isEmpty()) {
            QElapsedTimer t;
            t.start();
            try {
                if (!m_snapshot) {
                    m_snapshot = std::make_unique<StationJournal>(
                        snapshot, QStringLiteral("gallery-snapshot-%1").arg(nextId.fetchAndAddRelaxed(1)));
                    m_writer = std::make_unique<GallerySnapshotWriter>(m_snapshot->connection());
                }
                const SnapshotWrite w = m_writer->save(*result, clock);
                stats.snapshotRows = w.written + w.removed;
                stats.snapshotBytes = w.bytes;
            } catch (const AppError& e) {
                qCWarning(lcStation).noquote() << "the gallery could not be kept on the station:" << e.description();
                m_writer.reset();
                m_snapshot.reset();
            }
            stats.snapshotNs = t.nsecsElapsed();
        }
        QMetaObject::invokeMethod(
            back,
            [back, result, stats, clock, error] {
                back->m_busy = false;
                back->m_stats = stats;
                if (error.isEmpty()) {
                    const bool changed = result != back->m_current;
                    back->m_current = result;
                    if (clock.isValid())
                        back->m_clock = clock;
                    emit back->refreshed(changed);
                } else {
                    qCWarning(lcStation).noquote() << "the gallery could not be refreshed:" << error;
                    emit back->failed(error);
                }
                if (back->m_again)
                    back->start();
            },
            Qt::QueuedConnection);
    }

private:
    static inline QAtomicInt nextId;
    Connection m_source;
    ServerLogin m_login;
    Connection m_cn;
    std::unique_ptr<StationJournal> m_snapshot;      // the station file, on this thread
    std::unique_ptr<GallerySnapshotWriter> m_writer; // knows what that file holds
    GalleryPtr m_marked;
    QString m_mark;
};

GalleryRefresher::GalleryRefresher(const Connection& source, const QString& branch, QObject* parent)
    : QObject(parent), m_thread(new QThread), m_worker(new Worker(source, ServerLogin::program())), m_branch(branch)
{
    m_thread->setObjectName(QStringLiteral("gallery refresh"));
    m_worker->moveToThread(m_thread);
    m_thread->start();
}

GalleryRefresher::~GalleryRefresher()
{
    // A refresh still running is let finish (its answer is dropped with this object).
    endWorkerThread(m_worker, m_thread);
}

void GalleryRefresher::request()
{
    if (m_busy) {
        m_again = true;
        return;
    }
    start();
}

void GalleryRefresher::start()
{
    m_again = false;
    m_busy = true;
    // This object outlives the refresh: its destructor waits for the worker.
    Worker* w = m_worker;
    GalleryRefresher* back = this;
    const GalleryPtr current = m_current;
    const QString branch = m_branch;
    const QString snapshot = m_snapshotFile;
    QMetaObject::invokeMethod(
        w, [w, back, branch, current, snapshot] { w->refresh(back, branch, current, snapshot); }, Qt::QueuedConnection);
}

void GalleryRefresher::keepSnapshot(const QString& stationFile)
{
    m_snapshotFile = stationFile;
}

void GalleryRefresher::seed(const GalleryPtr& gallery)
{
    if (!m_current)
        m_current = gallery;
}
