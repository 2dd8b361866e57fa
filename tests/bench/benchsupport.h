#pragma once
// What the benchmarks share: the spread of a set of timings, and employees
// of the demo branch enrolled with the simulated reader's templates.
#include "data/sql.h"
#include "devices/simulatedreader.h"
#include "shell/globals.h"

#include <QList>
#include <QString>
#include <algorithm>

struct Summary {
    double median = 0, min = 0, max = 0;
};

inline Summary summarise(QList<double> v)
{
    if (v.isEmpty())
        return {};
    std::sort(v.begin(), v.end());
    const qsizetype n = v.size();
    const double median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    return {median, v.first(), v.last()};
}

// Adds that many active marketing employees (NIP 7000000 on), two fingers each.
inline void enrollSimulated(int employees)
{
    inTransaction(cnUSER, [&] {
        for (int i = 0; i < employees; ++i) {
            const QString nip = QStringLiteral("7%1").arg(i, 6, 10, QLatin1Char('0'));
            execSQL(cnUSER,
                    QStringLiteral("INSERT INTO DATAKARYAWAN (cabang, nip, namakaryawan, userid, dept, aktif, finger1, "
                                   "finger2) VALUES ('101', ?, ?, '', 'MKT', '0', ?, ?)"),
                    {nip, QStringLiteral("PEGAWAI %1").arg(i),
                     encodeFINGER(SimulatedReader::templateFor(nip + QStringLiteral(":1"))),
                     encodeFINGER(SimulatedReader::templateFor(nip + QStringLiteral(":2")))});
        }
    });
}
