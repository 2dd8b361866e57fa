/*
 * Moves an employee between the panel's EmployeeRecord and the DATAKARYAWAN and DATAIMGKARYAWAN
 * rows. firstFailedCheck validates in a fixed order, and the code functions turn option indexes,
 * including -1 for no selection, into the stored codes. loadEmployee reads columns by name and
 * maps stored codes back through optionIndex. saveEmployee writes both rows in one write
 * transaction on cnUSER.
 */
#include "employee/employeerecord.h"

#include "data/dialect.h"
#include "data/sql.h"
#include "shell/globals.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace {
const QString kEmployees = QStringLiteral("DATAKARYAWAN");
const QString kImages = QStringLiteral("DATAIMGKARYAWAN");

QString column(const QSqlQuery& q, const char* name)
{
    // A column missing from the result reads as an empty text, as does a NULL value.
    const int i = q.record().indexOf(QString::fromLatin1(name));
    return i < 0 ? QString() : q.value(i).toString();
}
} // namespace

SaveCheck firstFailedCheck(const EmployeeRecord& r, bool withoutNip)
{
    // nip, nama and possales are trimmed before the test, but dept and posko are not.
    if (!withoutNip && r.nip.trimmed().isEmpty())
        return SaveCheck::NipEmpty;
    if (r.nama.trimmed().isEmpty())
        return SaveCheck::NameEmpty;
    if (r.dept.isEmpty())
        return SaveCheck::DeptEmpty;
    if (r.status < 0)
        return SaveCheck::StatusEmpty;
    if (r.posko.isEmpty())
        return SaveCheck::PoskoEmpty; // a space passes
    if (r.possales.trimmed().isEmpty())
        return SaveCheck::PosSalesEmpty;
    return SaveCheck::Passed;
}

QString deptCode(const EmployeeRecord& r)
{
    // Anything but exactly "FIN", including an empty dept, is written as MKT.
    return r.dept == QStringLiteral("FIN") ? QStringLiteral("FIN") : QStringLiteral("MKT");
}

QString statusCode(const EmployeeRecord& r)
{
    // -1 or any value outside 1 and 2 is written as "0", the same as Cabang.
    return r.status == 1 || r.status == 2 ? QString::number(r.status) : QStringLiteral("0");
}

QString aktifCode(const EmployeeRecord& r)
{
    // Only 1 (TIDAK) writes "1"; both 0 and -1 write "0".
    return r.aktif == 1 ? QStringLiteral("1") : QStringLiteral("0");
}

int optionIndex(const QVariant& stored, int last)
{
    if (stored.isNull() || !stored.isValid())
        return -1;
    const QString s = stored.toString().trimmed();
    if (s.isEmpty())
        return -1;
    bool ok = false;
    const int v = s.toInt(&ok);
    // Example: " 2 " with last 2 gives 2, while "3", "-1" or "x" give -1.
    return ok && v >= 0 && v <= last ? v : -1;
}

std::optional<EmployeeRecord> loadEmployee(const QString& nip)
{
    QSqlQuery q = runQuery(cnUSER, QStringLiteral("SELECT * FROM %1 WHERE nip = ?").arg(kEmployees), {nip});
    if (!q.next())
        return std::nullopt;
    EmployeeRecord r;
    r.nip = column(q, "nip");
    r.nama = column(q, "namakaryawan");
    r.userid = column(q, "userid");
    r.dept = column(q, "dept");
    r.posko = column(q, "posko");
    r.possales = column(q, "possales");
    r.aokode = column(q, "aokode");
    r.aotagih1 = column(q, "aotagih1");
    r.aotagih2 = column(q, "aotagih2");
    // A missing status or aktif column gives index -1, so value(-1) is invalid and reads as -1.
    r.status = optionIndex(q.value(q.record().indexOf(QStringLiteral("status"))), 2);
    r.aktif = optionIndex(q.value(q.record().indexOf(QStringLiteral("aktif"))), 1);
    return r;
}

SaveOutcome saveEmployee(const EmployeeRecord& r, bool adding, const std::optional<QByteArray>& photo,
                         const QDateTime& now, const QString& branch, const QString& user)
{
    const Connection& cn = cnUSER;
    const Engine e = cn.engine();
    // The server time is written as text in this fixed format to tanggal or tanggalupdate.
    const QString stamp = now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return inTransaction(
        cn,
        [&] {
            SaveOutcome out;
            QSqlQuery held = runQuery(cn,
                                      QStringLiteral("SELECT cabang, namakaryawan FROM %1 WHERE nip = ?")
                                          .arg(Dialect::lockedRead(e, kEmployees)),
                                      {r.nip});
            const bool exists = held.next();
            // When adding, a NIP that already has a row returns NipTaken before anything is
            // written.
            if (exists && adding) {
                // Another workstation (or a check that never ran) took the NIP: never overwrite it.
                out.result = SaveOutcome::NipTaken;
                out.takenCabang = held.value(0).toString();
                out.takenNama = held.value(1).toString();
                return out;
            }
            // finish releases the SELECT before the writes on the same connection.
            held.finish();
            if (exists) {
                // The update leaves cabang, tanggal, userinput and aotagih3 untouched and stamps
                // tanggalupdate and userupdate.
                execSQL(cn,
                        QStringLiteral("UPDATE %1 SET namakaryawan = ?, userid = ?, dept = ?, status = ?, posko = ?, "
                                       "possales = ?, aokode = ?, aotagih1 = ?, aotagih2 = ?, aktif = ?, "
                                       "tanggalupdate = ?, userupdate = ? WHERE nip = ?")
                            .arg(kEmployees),
                        {r.nama, r.userid, deptCode(r), statusCode(r), r.posko, r.possales, r.aokode, r.aotagih1,
                         r.aotagih2, aktifCode(r), stamp, user, r.nip});
                out.result = SaveOutcome::Updated;
            } else {
                // This also runs when a changed employee's row has vanished. It writes the given
                // branch and an empty aotagih3.
                execSQL(cn,
                        QStringLiteral("INSERT INTO %1 (cabang, nip, namakaryawan, userid, dept, status, posko, "
                                       "possales, aokode, aotagih1, aotagih2, aotagih3, aktif, tanggal, userinput) "
                                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '', ?, ?, ?)")
                            .arg(kEmployees),
                        {branch, r.nip, r.nama, r.userid, deptCode(r), statusCode(r), r.posko, r.possales, r.aokode,
                         r.aotagih1, r.aotagih2, aktifCode(r), stamp, user});
                out.result = SaveOutcome::Inserted;
            }
            // The image row is checked on its own, since an employee row can exist without one.
            QSqlQuery image = runQuery(
                cn, QStringLiteral("SELECT nip FROM %1 WHERE nip = ?").arg(Dialect::lockedRead(e, kImages)), {r.nip});
            const bool hasRow = image.next();
            image.finish();
            if (!hasRow)
                execSQL(cn, QStringLiteral("INSERT INTO %1 (nip, wajah) VALUES (?, ?)").arg(kImages),
                        {r.nip, photo ? QVariant(*photo) : QVariant(QMetaType::fromType<QByteArray>())});
            else if (photo)
                execSQL(cn, QStringLiteral("UPDATE %1 SET wajah = ? WHERE nip = ?").arg(kImages), {*photo, r.nip});
            return out;
        },
        TxLock::Write);
}
