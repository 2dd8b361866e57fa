/*
 * Reads one DATAKARYAWAN row, found by nip, into an EmployeeRow.
 */
#include "support/employeerow.h"

#include "data/sql.h"

std::optional<EmployeeRow> readEmployeeRow(const Connection& cn, const QString& nip)
{
    QSqlQuery q = runQuery(cn,
                           QStringLiteral("SELECT nip, namakaryawan, userid, userid2, dept, aotagih1, aotagih2, "
                                          "aotagih3, cabang FROM DATAKARYAWAN WHERE nip = ?"),
                           {nip});
    // With no matching row the result is nullopt; if several rows match, only the first is read.
    if (!q.next())
        return std::nullopt;
    EmployeeRow e;
    // Columns are read by position, so these indexes must follow the order of the SELECT list.
    e.nip = q.value(0).toString();
    e.nama = q.value(1).toString();
    e.userid = q.value(2).toString();
    e.userid2 = q.value(3).toString();
    e.dept = q.value(4).toString();
    e.aotagih1 = q.value(5).toString();
    e.aotagih2 = q.value(6).toString();
    e.aotagih3 = q.value(7).toString();
    e.cabang = q.value(8).toString();
    return e;
}
