#include "attendance/attendancerules.h"

#include "data/apperror.h"
#include "data/dialect.h"
#include "data/sql.h"
#include "data/utility.h"
#include "shell/globals.h"
#include "shell/mdlconnection.h"

#include <QRandomGenerator>
#include <QSqlQuery>

namespace {
const QString kIn = QStringLiteral("IN");
const QString kOut = QStringLiteral("OUT");
const QString kInOut = QStringLiteral("IN/OUT");
const QString kNoClockIn = QStringLiteral("00:00:00");
const QString kFinance = QStringLiteral("FIN");
std::function<void(const QString&)> beforeInsert;

QString timeText(const QDateTime& t)
{
    return t.toString(QStringLiteral("HH:mm:ss"));
}
QString dateText(const QDateTime& t)
{
    return t.toString(QStringLiteral("yyyy-MM-dd"));
}
QString clockText(const QDateTime& t)
{
    return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Inserts the row of a key, or updates it when the key has one. Another
// station can insert the same key between the check and the insert: the
// unique key then refuses ours, and this touch becomes the update.
void insertOrUpdate(const Connection& c, const QString& table, const QString& key, const QVariantList& keyValues,
                    const std::function<void()>& insert, const std::function<void()>& update)
{
    if (!isEXIST(c, table, key, keyValues)) {
        if (beforeInsert)
            beforeInsert(table);
        try {
            insert();
            return;
        } catch (const AppError&) {
            // A connection the server dropped is not asked again here: its loss is the failure to show.
            if (!c.isOpen() || !isEXIST(c, table, key, keyValues))
                throw;
        }
    }
    update();
}

void appendRandom(QString& out, int count, char lowest, int range)
{
    for (int i = 0; i < count; ++i)
        out += QChar(lowest + int(QRandomGenerator::system()->bounded(range)));
}

// The server moment of a key's nmkomputer ("dd-MM-yyyy" of the server date,
// then the local time), read with the offset given; invalid when the text
// is not that form.
QDateTime keyMoment(const QString& issued, int interval)
{
    const QDate d = QDate::fromString(issued.left(10), QStringLiteral("dd-MM-yyyy"));
    const QTime local = QTime::fromString(issued.mid(11, 8), QStringLiteral("HH:mm:ss"));
    if (!d.isValid() || !local.isValid() || issued.size() != 19)
        return {};
    return QDateTime(d, local.addSecs(-qint64(interval) * 3600));
}

// Writes a new day key for user id u into GENERATE on c; a user id unknown
// in c's TBLUSER gets none. A row already holding the key of the same or a
// later touch keeps it: a touch kept offline arrives after later ones.
void issueKEY(const Connection& c, const QString& u, const QDateTime& server, const QDateTime& local, int interval)
{
    const QString key = generateKEY();
    QSqlQuery user = runQuery(c, QStringLiteral("SELECT password FROM TBLUSER WHERE namauser = ?"), {u});
    if (!user.next())
        return;
    const QVariant pw = user.value(0);
    user.finish();
    const QString issued = server.toString(QStringLiteral("dd-MM-yyyy")) + u' ' + timeText(local);
    const QDateTime moment = keyMoment(issued, interval);
    insertOrUpdate(
        c, QStringLiteral("GENERATE"), QStringLiteral("userid = ?"), {u},
        [&] {
            execSQL(c,
                    QStringLiteral("INSERT INTO GENERATE (userid, password, mykey, nmkomputer, status, tgl_in) "
                                   "VALUES (?, ?, ?, ?, ?, ?)"),
                    {u, pw, key, issued, kIn, clockText(server)});
        },
        [&] {
            // Read, compared, then written only if still as read: another
            // station's key landing in between is compared again.
            for (int tries = 0; tries < 20; ++tries) {
                QSqlQuery row = runQuery(c, QStringLiteral("SELECT nmkomputer FROM GENERATE WHERE userid = ?"), {u});
                if (!row.next())
                    return;
                const QVariant was = row.value(0);
                row.finish();
                const QDateTime wasAt = keyMoment(was.toString().trimmed(), interval);
                if (wasAt.isValid() && wasAt >= moment)
                    return;
                const int changed =
                    was.isNull() ? execSQL(c,
                                           QStringLiteral("UPDATE GENERATE SET password = ?, mykey = ?, nmkomputer = ? "
                                                          "WHERE userid = ? AND nmkomputer IS NULL"),
                                           {pw, key, issued, u})
                                 : execSQL(c,
                                           QStringLiteral("UPDATE GENERATE SET password = ?, mykey = ?, nmkomputer = ? "
                                                          "WHERE userid = ? AND nmkomputer = ?"),
                                           {pw, key, issued, u, was});
                if (changed > 0)
                    return;
            }
            throw AppError(QStringLiteral("The day key of %1 kept changing while it was written.").arg(u),
                           AppError::Transient);
        });
}

// The day's row, whatever order its touches arrive in. A clock-in earlier
// than the row's first becomes the first (the old one a repeat, TELAT
// from the new); a later one is a repeat if later than the last. A
// clock-out is kept if later than the last. Every value is compared in
// the statement itself, so two stations writing at once cannot interleave.
void writeAttendance(const EmployeeRow& e, const QDateTime& server, const QDateTime& local, const AttendanceTarget& t,
                     bool inserted)
{
    const Connection& user = *t.user;
    const QString direction = attendanceDirection(server, t.interval);
    const QString day = dateText(server);
    const QString now = timeText(local);
    const QString late = latenessText(local.time());
    const QString cabang = e.karyawan2 ? e.cabang : t.branch;
    const QString key = QStringLiteral("NIP = ? AND TANGGAL = ?");
    const QVariantList keyValues{e.nip, day};
    // A row made by a clock-out leaves JAM to the column's default.
    const QString timeColumn = direction == kIn ? QStringLiteral("JAM") : QStringLiteral("JAM_OUT");
    if (!isEXIST(user, QStringLiteral("ABSENKARYAWAN"), key, keyValues)) {
        if (beforeInsert)
            beforeInsert(QStringLiteral("ABSENKARYAWAN"));
        if (t.beforeDayRow)
            t.beforeDayRow(true);
        try {
            execSQL(user,
                    QStringLiteral("INSERT INTO ABSENKARYAWAN (CABANG, NIP, NAMAKARYAWAN, TANGGAL, %1, KETERANGAN, "
                                   "TELAT, ABSENDI) VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
                        .arg(timeColumn),
                    {cabang, e.nip, e.nama, day, now, direction, late, t.branch});
            return;
        } catch (const AppError&) {
            // A connection the server dropped is not asked again here: its loss is the failure to show.
            if (!user.isOpen() || !isEXIST(user, QStringLiteral("ABSENKARYAWAN"), key, keyValues))
                throw;
        }
        // Another station's row came first: this touch's insert never went in.
        inserted = false;
        if (t.beforeDayRow)
            t.beforeDayRow(false);
    }
    if (direction == kIn) {
        // A clock-in at the very second of the first one, with no repeat
        // yet, is this touch's own first clock-in when its insert may have
        // gone in; otherwise it is a second touch in that second.
        const QString repeatFrom = inserted ? QStringLiteral("JAM < ?") : QStringLiteral("JAM <= ?");
        execSQL(user,
                QStringLiteral("UPDATE ABSENKARYAWAN SET "
                               "JAM_IN = CASE WHEN JAM IS NULL OR JAM = ? THEN JAM_IN "
                               "WHEN JAM > ? THEN CASE WHEN JAM_IN IS NULL OR JAM_IN < JAM THEN JAM ELSE JAM_IN END "
                               "WHEN %1 THEN CASE WHEN JAM_IN IS NULL OR JAM_IN < ? THEN ? ELSE JAM_IN END "
                               "ELSE JAM_IN END, "
                               "TELAT = CASE WHEN JAM IS NULL OR JAM = ? OR JAM > ? THEN ? ELSE TELAT END, "
                               "KETERANGAN = CASE WHEN JAM_OUT IS NULL THEN ? ELSE ? END, "
                               "JAM = CASE WHEN JAM IS NULL OR JAM = ? OR JAM > ? THEN ? ELSE JAM END "
                               "WHERE NIP = ? AND TANGGAL = ?")
                    .arg(repeatFrom),
                {kNoClockIn, now, now, now, now, kNoClockIn, now, late, kIn, kInOut, kNoClockIn, now, now, e.nip, day});
    } else {
        // A row made by a clock-out takes TELAT from its earliest clock-out.
        execSQL(user,
                QStringLiteral("UPDATE ABSENKARYAWAN SET "
                               "JAM_OUT = CASE WHEN JAM_OUT IS NULL OR JAM_OUT < ? THEN ? ELSE JAM_OUT END, "
                               "KETERANGAN = CASE WHEN JAM IS NULL OR JAM = ? THEN ? ELSE ? END, "
                               "TELAT = CASE WHEN (JAM IS NULL OR JAM = ?) AND (TELAT IS NULL OR TELAT > ?) THEN ? "
                               "ELSE TELAT END "
                               "WHERE NIP = ? AND TANGGAL = ?"),
                {now, now, kNoClockIn, kOut, kInOut, kNoClockIn, late, late, e.nip, day});
    }
}

void issueKeys(const EmployeeRow& e, const QDateTime& server, const QDateTime& local, const AttendanceTarget& t)
{
    const bool hasSecond = !e.userid2.trimmed().isEmpty();
    if (e.cabang != t.branch) {
        if (hasSecond)
            issueKEY(*t.ar, e.userid2, server, local, t.interval);
        return;
    }
    issueKEY(*t.ar, e.userid, server, local, t.interval);
    if (hasSecond && isEXIST(*t.user, QStringLiteral("TBLCABANG"), QStringLiteral("kodecab = ?"), {e.aotagih3})) {
        openDBL(*t.other, e.aotagih3, t);
        try {
            issueKEY(*t.other, e.userid2, server, local, t.interval);
        } catch (...) {
            t.other->close();
            throw;
        }
        t.other->close();
    }
}

void registerCollectors(const EmployeeRow& e, const QDateTime& server, const AttendanceTarget& t)
{
    const Connection& ar = *t.ar;
    for (const QString& code : {e.aotagih1, e.aotagih2}) {
        if (code.trimmed().isEmpty())
            continue;
        // A code already registered, even a moment ago by another station, stays as it is.
        insertOrUpdate(
            ar, QStringLiteral("DAFTARAO"), QStringLiteral("kodeao = ?"), {code},
            [&] {
                execSQL(ar, QStringLiteral("INSERT INTO DAFTARAO (kodeao, keterangan, tgl_in) VALUES (?, ?, ?)"),
                        {code, e.nama, clockText(server)});
            },
            [] {});
    }
}
} // namespace

QString generateKEY()
{
    QString key;
    key.reserve(10);
    appendRandom(key, 2, 'a', 26);
    appendRandom(key, 3, '0', 10);
    appendRandom(key, 5, 'A', 26);
    return key;
}

QDateTime localTime(const QDateTime& server)
{
    return localTime(server, gINTERVAL);
}

QDateTime localTime(const QDateTime& server, int interval)
{
    return server.addSecs(qint64(interval) * 3600);
}

QString attendanceDirection(const QDateTime& server)
{
    return attendanceDirection(server, gINTERVAL);
}

QString attendanceDirection(const QDateTime& server, int interval)
{
    const int weekday = server.date().dayOfWeek();
    const bool weekend = weekday == Qt::Saturday || weekday == Qt::Sunday;
    const QString last = weekend ? QStringLiteral("13:59:59") : QStringLiteral("15:59:59");
    return timeText(localTime(server, interval)) <= last ? kIn : kOut;
}

ServerLogin ServerLogin::program()
{
    return {gUID, gPWD, gSERVER, kUserDatabase, gDBAR1};
}

AttendanceTarget AttendanceTarget::program()
{
    AttendanceTarget t;
    t.user = &cnUSER;
    t.ar = &cnAR;
    t.other = &cnOTHER;
    t.uid = gUID;
    t.pwd = gPWD;
    t.server = gSERVER;
    t.branch = gKODECAB;
    t.interval = gINTERVAL;
    return t;
}

QString latenessText(const QTime& local)
{
    const QString hm = local.toString(QStringLiteral("HH:mm"));
    // The empty text, not a null one: a null would be stored as NULL.
    if (hm <= QStringLiteral("08:01"))
        return QStringLiteral("");
    const int minutes = QTime(8, 0).secsTo(QTime(local.hour(), local.minute())) / 60;
    return QTime(minutes / 60, minutes % 60).toString(QStringLiteral("HH:mm"));
}

void insDATA(const EmployeeRow& e, const QDateTime& server, const AttendanceTarget& target, bool inserted)
{
    const QDateTime local = localTime(server, target.interval);
    writeAttendance(e, server, local, target, inserted);
    if (e.dept == kFinance) {
        if (!e.userid.trimmed().isEmpty())
            issueKeys(e, server, local, target);
        return;
    }
    registerCollectors(e, server, target);
}

void insDATA(const EmployeeRow& e, const QDateTime& server)
{
    insDATA(e, server, AttendanceTarget::program());
}

void insDATA(const EmployeeRow& e)
{
    insDATA(e, getSERVERDATE());
}

void setBeforeInsert(std::function<void(const QString&)> hook)
{
    beforeInsert = std::move(hook);
}

void openDBL(const QString& branchCode)
{
    openCONNECTION(cnOTHER, gUID, gPWD, Dialect::otherArDatabase(branchCode.trimmed()), gSERVER);
}

void openDBL(Connection& cn, const QString& branchCode, const AttendanceTarget& target)
{
    openCONNECTION(cn, target.uid, target.pwd, Dialect::otherArDatabase(branchCode.trimmed()), target.server);
}

OtherBranch::OtherBranch(const QString& branchCode)
{
    openDBL(branchCode);
}

OtherBranch::~OtherBranch()
{
    cnOTHER.close();
}
