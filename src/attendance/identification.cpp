#include "attendance/identification.h"

#include "data/dialect.h"
#include "data/sql.h"
#include "data/utility.h"
#include "devices/fingerreader.h"
#include "shell/globals.h"

#include <QDebug>
#include <QSet>
#include <QSqlQuery>

namespace {
enum Column { Source, Nip, Nama, Userid, Userid2, Dept, Finger1, Finger2, Aotagih1, Aotagih2, Aotagih3, Cabang, Clock };

QString text(const QSqlQuery& q, int column)
{
    return q.value(column).toString();
}
} // namespace

bool isTemplateText(const QString& text)
{
    if (text.isEmpty() || text.size() % 2 != 0) return false;
    for (const QChar c : text)
        if (!isxdigit(c.toLatin1()) || c.unicode() > 127) return false;
    return true;
}

Gallery readGALLERY()
{
    const QString columns = QStringLiteral("NIP, NAMAKARYAWAN, USERID, USERID2, DEPT, FINGER1, FINGER2, AOTAGIH1, "
                                           "AOTAGIH2, AOTAGIH3, CABANG, %1 AS TGLSERVER")
                                .arg(Dialect::serverClockExpression(cnUSER.engine()));
    QSqlQuery q = runQuery(
        cnUSER,
        QStringLiteral("SELECT 1 AS SRC, %1 FROM DATAKARYAWAN2 WHERE aktif = '0' "
                       "UNION ALL SELECT 2 AS SRC, %1 FROM DATAKARYAWAN WHERE CABANG = ? AND aktif = '0' "
                       "ORDER BY SRC, NIP")
            .arg(columns),
        {gKODECAB});
    Gallery g;
    while (q.next()) {
        if (!g.serverClock.isValid()) g.serverClock = toDateTimeValue(q.value(Clock));
        EmployeeRow e;
        e.karyawan2 = q.value(Source).toInt() == 1;
        e.nip = text(q, Nip);
        e.nama = text(q, Nama);
        e.userid = text(q, Userid);
        e.userid2 = text(q, Userid2);
        e.dept = text(q, Dept);
        e.aotagih1 = text(q, Aotagih1);
        e.aotagih2 = text(q, Aotagih2);
        e.aotagih3 = text(q, Aotagih3);
        e.cabang = text(q, Cabang);
        bool enrolled = false;
        for (const int finger : {Finger1, Finger2}) {
            const QString stored = text(q, finger).trimmed();
            if (stored.isEmpty()) continue;
            // One damaged template must not hide the employees after it.
            if (!isTemplateText(stored)) {
                // Logged once per stored value, not at every re-read.
                static QSet<QString> logged;
                const QString which = e.nip + (finger == Finger1 ? QStringLiteral(" finger 1") : QStringLiteral(" finger 2"));
                if (!logged.contains(which + stored)) {
                    logged.insert(which + stored);
                    qWarning().noquote() << "attendance: stored template of" << which << "is not template text, skipped";
                }
                ++g.skipped;
                continue;
            }
            if (!enrolled) g.employees << e;
            enrolled = true;
            g.templates << decodeFINGER(stored);
            g.owner << int(g.employees.size() - 1);
        }
    }
    return g;
}

QString greetingFor(const QTime& local)
{
    const QString t = local.toString(QStringLiteral("HH:mm:ss"));
    if (t <= QStringLiteral("11:00:00")) return QStringLiteral("SELAMAT PAGI");
    if (t <= QStringLiteral("14:00:00")) return QStringLiteral("SELAMAT SIANG");
    if (t <= QStringLiteral("18:00:00")) return QStringLiteral("SELAMAT SORE");
    return QStringLiteral("SELAMAT MALAM");
}

QString userLine(const QString& greeting, const EmployeeRow& e)
{
    return greeting + QStringLiteral(",  ") + e.nama.trimmed() + QStringLiteral(" (ID : ") + e.nip + u')';
}

bool isExpiredTemporary(const QString& nip, const QDate& serverDate)
{
    QSqlQuery q = runQuery(cnUSER, QStringLiteral("SELECT tglexp FROM TBLKARYAWAN_NONIK WHERE NIPS = ?"), {nip});
    if (!q.next() || q.value(0).isNull()) return false;
    return toDateValue(q.value(0)) < serverDate;
}

QByteArray storedFace(const QString& nip)
{
    QSqlQuery q = runQuery(cnUSER, QStringLiteral("SELECT wajah FROM DATAIMGKARYAWAN WHERE NIP = ?"), {nip});
    return q.next() ? q.value(0).toByteArray() : QByteArray();
}

int registrationLevel(const EmployeeRow& e)
{
    if (e.userid.trimmed().isEmpty()) return 9;
    auto levelIn = [&](const Connection& c) {
        QSqlQuery q = runQuery(c, QStringLiteral("SELECT level FROM TBLUSER WHERE namauser = ?"), {e.userid});
        return q.next() ? q.value(0).toInt() : 9;
    };
    if (e.cabang == gKODECAB) return levelIn(cnAR);
    OtherBranch other(e.cabang);
    return levelIn(cnOTHER);
}
