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

// Writes a new day key for user id u into GENERATE on c; a user id unknown
// in c's TBLUSER gets none.
void issueKEY(const Connection& c, const QString& u, const QDateTime& server, const QDateTime& local)
{
    const QString key = generateKEY();
    QSqlQuery user = runQuery(c, QStringLiteral("SELECT password FROM TBLUSER WHERE namauser = ?"), {u});
    if (!user.next())
        return;
    const QVariant pw = user.value(0);
    user.finish();
    const QString issued = server.toString(QStringLiteral("dd-MM-yyyy")) + u' ' + timeText(local);
    insertOrUpdate(
        c, QStringLiteral("GENERATE"), QStringLiteral("userid = ?"), {u},
        [&] {
            execSQL(c,
                    QStringLiteral("INSERT INTO GENERATE (userid, password, mykey, nmkomputer, status, tgl_in) "
                                   "VALUES (?, ?, ?, ?, ?, ?)"),
                    {u, pw, key, issued, kIn, clockText(server)});
        },
        [&] {
            execSQL(c, QStringLiteral("UPDATE GENERATE SET password = ?, mykey = ?, nmkomputer = ? WHERE userid = ?"),
                    {pw, key, issued, u});
        });
}

void writeAttendance(const EmployeeRow& e, const QDateTime& server, const QDateTime& local, const AttendanceTarget& t,
                     bool again)
{
    const Connection& user = *t.user;
    const QString direction = attendanceDirection(server, t.interval);
    const QString day = dateText(server);
    const QString now = timeText(local);
    const QString cabang = e.karyawan2 ? e.cabang : t.branch;
    // A row made by a clock-out leaves JAM to the column's default.
    const QString timeColumn = direction == kIn ? QStringLiteral("JAM") : QStringLiteral("JAM_OUT");
    insertOrUpdate(
        user, QStringLiteral("ABSENKARYAWAN"), QStringLiteral("NIP = ? AND TANGGAL = ?"), {e.nip, day},
        [&] {
            execSQL(user,
                    QStringLiteral("INSERT INTO ABSENKARYAWAN (CABANG, NIP, NAMAKARYAWAN, TANGGAL, %1, KETERANGAN, "
                                   "TELAT, ABSENDI) VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
                        .arg(timeColumn),
                    {cabang, e.nip, e.nama, day, now, direction, latenessText(local.time()), t.branch});
        },
        [&] {
            // Applied again, a clock-in at the very moment of the first one
            // is that clock-in, and leaves the row as it made it.
            if (direction == kIn && again)
                execSQL(user,
                        QStringLiteral("UPDATE ABSENKARYAWAN SET JAM_IN = ?, KETERANGAN = ? "
                                       "WHERE NIP = ? AND TANGGAL = ? AND JAM <> ?"),
                        {now, kIn, e.nip, day, now});
            else if (direction == kIn)
                execSQL(user,
                        QStringLiteral("UPDATE ABSENKARYAWAN SET JAM_IN = ?, KETERANGAN = ? "
                                       "WHERE NIP = ? AND TANGGAL = ?"),
                        {now, kIn, e.nip, day});
            else
                execSQL(user,
                        QStringLiteral("UPDATE ABSENKARYAWAN SET JAM_OUT = ?, KETERANGAN = CASE WHEN JAM = ? "
                                       "THEN ? ELSE ? END WHERE NIP = ? AND TANGGAL = ?"),
                        {now, kNoClockIn, kOut, kInOut, e.nip, day});
        });
}

void issueKeys(const EmployeeRow& e, const QDateTime& server, const QDateTime& local, const AttendanceTarget& t)
{
    const bool hasSecond = !e.userid2.trimmed().isEmpty();
    if (e.cabang != t.branch) {
        if (hasSecond)
            issueKEY(*t.ar, e.userid2, server, local);
        return;
    }
    issueKEY(*t.ar, e.userid, server, local);
    if (hasSecond && isEXIST(*t.user, QStringLiteral("TBLCABANG"), QStringLiteral("kodecab = ?"), {e.aotagih3})) {
        openDBL(*t.other, e.aotagih3, t);
        try {
            issueKEY(*t.other, e.userid2, server, local);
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

void insDATA(const EmployeeRow& e, const QDateTime& server, const AttendanceTarget& target, bool again)
{
    const QDateTime local = localTime(server, target.interval);
    writeAttendance(e, server, local, target, again);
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
