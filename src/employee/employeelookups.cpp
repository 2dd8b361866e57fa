/*
 * Lookups for the employee window. checkNewNIP looks in DATAKARYAWAN first and asks the HR table
 * only when no local row holds the NIP. isKnownUserId and codeDescription query cnAR.
 * branchEmployees reads the branch's rows and then fills in posko descriptions from a cache that
 * lasts for one call.
 */
#include "employee/employeelookups.h"

#include "data/dialect.h"
#include "data/sql.h"
#include "data/utility.h"
#include "shell/globals.h"
#include "shell/installation.h"

#include <QHash>
#include <QSqlQuery>

NipCheck checkNewNIP(const QString& nip)
{
    NipCheck c;
    QSqlQuery held =
        runQuery(cnUSER, QStringLiteral("SELECT cabang, namakaryawan FROM DATAKARYAWAN WHERE nip = ?"), {nip});
    // A local row decides the result as Taken, with its branch and name, and the HR table is not
    // queried.
    if (held.next()) {
        c.result = NipCheck::Taken;
        c.cabang = held.value(0).toString();
        c.nama = held.value(1).toString();
        return c;
    }
    // The HR table's name comes from Dialect::hrTable and the installation's linked server and is
    // formatted into the SQL; the NIP is bound.
    const QString hr = Dialect::hrTable(cnUSER.engine(), Installation::current().linkedServer);
    QSqlQuery q = runQuery(cnUSER, QStringLiteral("SELECT NAMAKARYAWAN, DEPT FROM %1 WHERE nip = ?").arg(hr), {nip});
    // No HR row leaves the default NotAtHr with empty texts.
    if (!q.next())
        return c;
    c.result = NipCheck::AtHr;
    c.nama = q.value(0).toString();
    c.dept = q.value(1).toString();
    return c;
}

bool isKnownUserId(const QString& userid, const QString& dept)
{
    // Only exactly "FIN" uses TBLUSER; an empty or any other department uses TBLUSERONLINE.
    if (dept == QStringLiteral("FIN"))
        return isEXIST(cnAR, QStringLiteral("TBLUSER"), QStringLiteral("namauser = ?"), {userid});
    return isEXIST(cnAR, QStringLiteral("TBLUSERONLINE"), QStringLiteral("userid = ?"), {userid});
}

QString codeDescription(const QString& table, const QString& keyColumn, const QString& code)
{
    return getVALUE(cnAR, table, keyColumn + QStringLiteral(" = ?"), {code}, QStringLiteral("keterangan")).toString();
}

QList<GridRow> branchEmployees(const QString& branch)
{
    QSqlQuery q = runQuery(cnUSER,
                           QStringLiteral("SELECT nip, namakaryawan, userid, dept, posko FROM DATAKARYAWAN "
                                          "WHERE cabang = ? ORDER BY nip"),
                           {branch});
    QList<GridRow> rows;
    QStringList poskos;
    while (q.next()) {
        rows.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(), {}});
        poskos << q.value(4).toString();
    }
    // finish releases the list query before codeDescription runs its own queries.
    q.finish();
    QHash<QString, QString> names;
    // poskos runs parallel to rows by index. Example: codes A, B, A cost two lookups, and the
    // third row reuses A. An empty description is cached like any other.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QString& code = poskos.at(i);
        auto it = names.find(code);
        if (it == names.end())
            it = names.insert(code, codeDescription(QStringLiteral("TBLCABANG"), QStringLiteral("kdcab"), code));
        rows[i].posko = it.value();
    }
    return rows;
}
