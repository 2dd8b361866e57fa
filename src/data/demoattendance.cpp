#include "data/demoattendance.h"

#include "data/demodb.h"
#include "data/serverclock.h"
#include "data/sql.h"

#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTime>

namespace {

struct Person {
    QString nip;
    QString nama;
    QString cabang;    // the branch of the employee's list
    bool visitor;      // of another branch: touches here now and then
    bool enrolled;     // without fingers the station never sees the employee
    QDate from, until; // when the station accepts the number
};

// The lateness the station writes: nothing up to 08:01, else the time past 08:00.
QString lateness(const QTime& t)
{
    if (t.toString(QStringLiteral("HH:mm")) <= QStringLiteral("08:01"))
        return QStringLiteral(""); // not NULL
    const int minutes = QTime(8, 0).secsTo(t) / 60;
    return QTime(0, 0).addSecs(minutes * 60).toString(QStringLiteral("HH:mm"));
}

QTime at(int minutesOfDay, int seconds)
{
    return QTime(0, 0).addSecs(minutesOfDay * 60 + seconds);
}

QList<Person> people(const Connection& cn, const QString& branch, const QDate& first, const QDate& last,
                     bool visitors = true)
{
    QList<Person> out;
    QSqlQuery q =
        runQuery(cn,
                 QStringLiteral("SELECT D.nip, D.namakaryawan, D.finger1, N.TANGGAL, N.tglexp FROM DATAKARYAWAN D "
                                "LEFT JOIN TBLKARYAWAN_NONIK N ON N.NIPS = D.nip "
                                "WHERE D.cabang = ? AND D.aktif = '0' ORDER BY D.nip"),
                 {branch});
    while (q.next()) {
        const QDate issued = QDate::fromString(q.value(3).toString().left(10), Qt::ISODate);
        const QDate expiry = QDate::fromString(q.value(4).toString().left(10), Qt::ISODate);
        out.append({q.value(0).toString(), q.value(1).toString(), branch, false, !q.value(2).toString().isEmpty(),
                    issued.isValid() ? issued : first, expiry.isValid() ? expiry : last});
    }
    if (!visitors)
        return out;
    QSqlQuery q2 = runQuery(cn, QStringLiteral("SELECT NIP, NAMAKARYAWAN, CABANG, FINGER1 FROM DATAKARYAWAN2 "
                                               "WHERE aktif = '0' ORDER BY NIP"));
    while (q2.next())
        out.append({q2.value(0).toString(), q2.value(1).toString(), q2.value(2).toString(),
                    q2.value(2).toString() != branch, !q2.value(3).toString().isEmpty(), first, last});
    return out;
}

// Days of attendance of one branch's staff, read at that branch. Without
// `everyone`, staff without fingers never touch.
void fillBranch(const Connection& cn, const QList<Person>& staff, const QString& branch, const QDate& first,
                const QDate& last, QRandomGenerator& rng, bool everyone)
{
    const QStringList cols = {"CABANG", "NIP",     "NAMAKARYAWAN", "TANGGAL", "JAM",
                              "JAM_IN", "JAM_OUT", "KETERANGAN",   "TELAT",   "ABSENDI"};
    for (int p = 0; p < staff.size(); ++p) {
        const Person& e = staff.at(p);
        if (!e.enrolled && !everyone)
            continue;
        // Some arrive early as a habit, others drift past eight.
        const int habit = 7 * 60 + 25 + (p * 11) % 30; // usual arrival, 07:25 to 07:54
        for (QDate d = qMax(first, e.from); d <= qMin(last, e.until); d = d.addDays(1)) {
            const bool sunday = d.dayOfWeek() == Qt::Sunday;
            const bool saturday = d.dayOfWeek() == Qt::Saturday;
            const int roll = int(rng.bounded(100));
            // Percent of days with a touch here.
            const int chance = e.visitor ? (sunday ? 0 : 15) : (sunday ? 2 : 93);
            if (roll >= chance)
                continue;
            int arrive = habit + int(rng.bounded(20)) - 8;
            if (rng.bounded(100) < 12)
                arrive += 15 + int(rng.bounded(60)); // a late morning
            const QTime in = at(arrive, int(rng.bounded(60)));
            const bool out = rng.bounded(100) >= 6;
            const int leave = (saturday || sunday ? 14 * 60 + 5 : 16 * 60 + 35) + int(rng.bounded(80));
            const bool again = rng.bounded(100) < 8; // a second touch after lunch
            DemoDb::insertRow(
                cn, QStringLiteral("ABSENKARYAWAN"), cols,
                {e.cabang, e.nip, e.nama, d.toString(Qt::ISODate), in.toString(QStringLiteral("HH:mm:ss")),
                 again ? QVariant(at(12 * 60 + 40 + int(rng.bounded(30)), 7).toString(QStringLiteral("HH:mm:ss")))
                       : QVariant(),
                 out ? QVariant(at(leave, int(rng.bounded(60))).toString(QStringLiteral("HH:mm:ss"))) : QVariant(),
                 out ? QStringLiteral("IN/OUT") : QStringLiteral("IN"), lateness(in), branch});
        }
    }
}
} // namespace

namespace DemoDb {

void fillDemoAttendance(const QString& dir)
{
    const QDate today = ServerClock::now().date();
    const QDate first = QDate(today.year(), today.month(), 1).addMonths(-1);
    const QDate last = today.addDays(-1);
    writeDatabase(dir, QStringLiteral("VEDAVOZAVAR"), [&](const Connection& cn) {
        // The same demo every time it is made; this branch first, as it always was.
        QRandomGenerator rng(20261214);
        fillBranch(cn, people(cn, kBranch, first, last), kBranch, first, last, rng, false);
        QRandomGenerator others(20261215);
        for (const QString& branch : {QStringLiteral("102"), QStringLiteral("201")})
            fillBranch(cn, people(cn, branch, first, last, false), branch, first, last, others, true);
    });
}

} // namespace DemoDb
