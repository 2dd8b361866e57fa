#pragma once
// A small month of attendance at branch 101, December 2026, with the server
// clock on Tuesday 8 December 10:00 (seven working days so far; the 6th is a
// Sunday). Who is who:
//   1010001 ANI   branch list, on time mostly, late three times (one a Sunday), no clock-out once
//   1010002 BUDI  branch list, TELAT NULL and "8:5" (old rows), a clock-out-only day (TELAT 08:30)
//   1010003 CICI  branch list, never came
//   1010004 DODI  branch list but not active, one day
//   9000001 EKO   cross-branch list of this branch, once touched at branch 102
//   9000002 FIFI  cross-branch list of branch 201, touched here twice
//   9000003 GITA  branch 201, touched only there: not ours
//   1020001 HADI  branch 102's list: not ours
#include "data/sql.h"
#include "shell/globals.h"
#include "support/testdb.h"

#include <QDateTime>

namespace RecapFixture {

inline const QDateTime kClock(QDate(2026, 12, 8), QTime(10, 0));

inline void employee(const QString& list, const QString& nip, const QString& name, const QString& branch,
                     const QString& aktif = QStringLiteral("0"))
{
    if (list == QStringLiteral("DATAKARYAWAN"))
        TestEnv::exec(cnUSER,
                      "INSERT INTO DATAKARYAWAN (cabang, nip, namakaryawan, dept, aktif) VALUES (?, ?, ?, 'MKT', ?)",
                      {branch, nip, name, aktif});
    else
        TestEnv::exec(cnUSER,
                      "INSERT INTO DATAKARYAWAN2 (NIP, NAMAKARYAWAN, DEPT, CABANG, aktif) VALUES (?, ?, 'MKT', ?, ?)",
                      {nip, name, branch, aktif});
}

// One ABSENKARYAWAN row; an invalid QVariant leaves the column NULL.
inline void row(const QString& nip, const QString& name, int day, const QVariant& jam, const QVariant& jamOut,
                const QString& ket, const QVariant& telat, const QString& cabang = QStringLiteral("101"),
                const QString& absendi = QStringLiteral("101"), int month = 12)
{
    TestEnv::exec(
        cnUSER,
        "INSERT INTO ABSENKARYAWAN (CABANG, NIP, NAMAKARYAWAN, TANGGAL, JAM, JAM_OUT, KETERANGAN, TELAT, ABSENDI) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {cabang, nip, name, QDate(2026, month, day).toString(Qt::ISODate), jam, jamOut, ket, telat, absendi});
}

// Replaces the demo's employees and attendance with the month above.
inline void fillRows()
{
    TestEnv::exec(cnUSER, "DELETE FROM DATAKARYAWAN");
    TestEnv::exec(cnUSER, "DELETE FROM DATAKARYAWAN2");
    TestEnv::exec(cnUSER, "DELETE FROM ABSENKARYAWAN");
    const QString L1 = QStringLiteral("DATAKARYAWAN"), L2 = QStringLiteral("DATAKARYAWAN2");
    employee(L1, "1010001", "ANI", "101");
    employee(L1, "1010002", "BUDI", "101");
    employee(L1, "1010003", "CICI", "101");
    employee(L1, "1010004", "DODI", "101", "1");
    employee(L2, "9000001", "EKO", "101");
    employee(L2, "9000002", "FIFI", "201");
    employee(L2, "9000003", "GITA", "201");
    employee(L1, "1020001", "HADI", "102");
    const QVariant none;
    const QString io = QStringLiteral("IN/OUT");
    row("1010001", "ANI", 30, "07:40:00", "17:00:00", io, "", "101", "101", 11); // November: not this month
    row("1010001", "ANI", 1, "07:50:00", "17:00:00", io, "");
    row("1010001", "ANI", 2, "08:15:00", "17:05:00", io, "00:15");
    row("1010001", "ANI", 3, "09:30:00", none, "IN", "01:30");
    row("1010001", "ANI", 5, "07:55:00", "14:10:00", io, "");
    row("1010001", "ANI", 6, "08:20:00", "14:30:00", io, "00:20");
    row("1010001", "ANI", 7, "07:58:00", "17:00:00", io, "");
    row("1010001", "ANI", 8, "07:45:00", "17:00:00", io, "");
    row("1010002", "BUDI", 1, "08:40:00", "17:00:00", io, none);
    row("1010002", "BUDI", 2, "08:05:00", "17:00:00", io, "8:5");
    row("1010002", "BUDI", 3, "07:59:00", "17:00:00", io, "");
    row("1010002", "BUDI", 4, "08:00:00", "", io, "00:00");
    row("1010002", "BUDI", 7, "00:00:00", "16:30:00", "OUT", "08:30");
    row("1010004", "DODI", 2, "07:30:00", "17:00:00", io, "");
    row("9000001", "EKO", 1, "08:05:00", "17:00:00", io, "00:05", "101", "102");
    row("9000001", "EKO", 2, "07:50:00", "17:00:00", io, "");
    row("9000002", "FIFI", 3, "08:10:00", "17:00:00", io, "00:10", "201", "101");
    row("9000002", "FIFI", 4, "07:50:00", "17:00:00", io, "", "201", "101");
    row("9000003", "GITA", 3, "08:30:00", "17:00:00", io, "00:30", "201", "201");
    row("1020001", "HADI", 3, "08:45:00", "17:00:00", io, "00:45", "102", "102");
}

// In one transaction: a write to disk per row makes a test crawl.
inline void fill()
{
    inTransaction(cnUSER, [] { fillRows(); });
}

} // namespace RecapFixture
