/*
 * Builds the demo's whole data set. fillDemo writes the user database VEDAVOZAVAR, two AR
 * databases (the demo branch's and kOtherBranch's), then calls fillDemoCodes and
 * fillDemoEmployees, and finally writes the HRD database; each write is its own writeDatabase call
 * and transaction. fillUser writes branches, attendance versions, employees with simulated finger
 * templates, temporary employees, face pictures and central users. fillAr writes parameters,
 * users, five contracts with schedules and document rows, and, for the demo branch only, the path
 * contracts of fillDemoContracts. Passwords go through scrambleTEXT with the caller's key, and
 * dates are counted from ServerClock's day.
 */
#include "data/demodb.h"

#include "data/connection.h"
#include "data/serverclock.h"
#include "data/sql.h"
#include "shell/scramble.h"

#include <QBuffer>
#include <QDate>
#include <QDir>
#include <QImage>
#include <QPainter>

namespace {

// The simulated reader's template of one finger: bytes that name it.
QString fingerTemplate(const QString& nip, int finger)
{
    // The template is the uppercase hex of a readable text naming employee and finger: nip 1010001
    // with finger 1 gives the 15 characters SIMFP:1010001:1, written as 30 hex digits.
    return QString::fromLatin1(QStringLiteral("SIMFP:%1:%2").arg(nip).arg(finger).toLatin1().toHex().toUpper());
}

// Draws a fixed 352x288 JPEG of an oval over a caption, drawn afresh on every call.
QByteArray picture(const QString& caption, const QColor& background)
{
    QImage img(352, 288, QImage::Format_RGB32);
    img.fill(background);
    QPainter p(&img);
    p.setPen(Qt::white);
    p.setBrush(background.darker(140));
    // The oval is centred at (176, 120), 140 wide and 180 tall, so it spans rows 30 to 210 and
    // stays clear of the caption band.
    p.drawEllipse(QPoint(176, 120), 70, 90);
    QFont f = p.font();
    f.setPixelSize(26);
    f.setBold(true);
    p.setFont(f);
    // The caption band runs from row 220 to row 280 across the full width.
    p.drawText(QRect(0, 220, 352, 60), Qt::AlignCenter, caption);
    p.end();
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPG", 90);
    return bytes;
}

void fillUser(const QString& dir, const QString& key)
{
    // Everything in the user database is written in one transaction. time holds the current clock
    // time with a leading space, so it can be appended to an ISO date.
    DemoDb::writeDatabase(dir, QStringLiteral("VEDAVOZAVAR"), [&](const Connection& cn) {
        const QDate today = ServerClock::now().date();
        const QString time = ServerClock::now().toString(QStringLiteral(" HH:mm:ss"));
        // interval is the third TBLCABANG column, and only branch 201 gets 1.
        for (const auto& [code, name, interval] : std::initializer_list<std::tuple<QString, QString, int>>{
                 {QStringLiteral("101"), QStringLiteral("CABANG JAKARTA TIMUR"), 0},
                 {QStringLiteral("102"), QStringLiteral("CABANG BEKASI"), 0},
                 {QStringLiteral("201"), QStringLiteral("CABANG MAKASSAR"), 1}})
            DemoDb::insertRow(cn, QStringLiteral("TBLCABANG"),
                              {QStringLiteral("kodecab"), QStringLiteral("keterangan"), QStringLiteral("interval")},
                              {code, name, interval});
        // Two TBLVERSIABSEN rows are written, 003 and 002.
        DemoDb::insertRow(cn, QStringLiteral("TBLVERSIABSEN"), {QStringLiteral("versi"), QStringLiteral("tanggal")},
                          {QStringLiteral("003"), QStringLiteral("2099-12-31")});
        DemoDb::insertRow(cn, QStringLiteral("TBLVERSIABSEN"), {QStringLiteral("versi"), QStringLiteral("tanggal")},
                          {QStringLiteral("002"), QStringLiteral("2020-06-30")});
        // TBLVERSI is emptied first, so it ends with the single versiabsen 003 whatever an earlier
        // fill left there.
        execSQL(cn, QStringLiteral("DELETE FROM TBLVERSI"));
        DemoDb::insertRow(cn, QStringLiteral("TBLVERSI"), {QStringLiteral("versiabsen")}, {QStringLiteral("003")});

        // cols, the fields of Emp and the value lists below follow one order. A column added here
        // needs a matching value in both DATAKARYAWAN insert loops.
        const QStringList cols = {"cabang",   "nip",   "namakaryawan", "userid",    "userid2",  "dept",
                                  "status",   "posko", "possales",     "aokode",    "aotagih1", "aotagih2",
                                  "aotagih3", "aktif", "tanggal",      "userinput", "finger1",  "finger2"};
        // aktif is the text 0 or 1, and only HENDRA has 1. enrolled decides whether finger1 and
        // finger2 get templates or NULL, and only MAYA is false. The nine-digit NIPs are the
        // temporary employees that are also written to TBLKARYAWAN_NONIK.
        struct Emp {
            QString cabang, nip, name, userid, userid2, dept, status, posko, possales, aokode, t1, t2, t3, aktif;
            bool enrolled;
        };
        // Every employee has the posko and the pos sales a save of the employee window needs.
        const QList<Emp> emps = {
            {"101", "1010001", "BUDI SANTOSO", "BUDI", "BUDI102", "FIN", "0", "101", "P01", "", "", "", "102", "0",
             true},
            {"101", "1010002", "SITI RAHAYU", "SITI", "", "FIN", "0", "101", "P01", "", "", "", "", "0", true},
            {"101", "1010003", "AGUS PRATAMA", "AGUS", "", "MKT", "1", "A01", "P01", "", "K0001", "K0002", "", "0",
             true},
            {"101", "1010004", "DEWI LESTARI", "DEWI", "", "MKT", "2", "A01", "P01", "S0001", "", "", "", "0", true},
            {"101", "1010005", "RUDI HARTONO", "MANAGER", "", "FIN", "0", "101", "P02", "", "", "", "", "0", true},
            {"101", "1010006", "HENDRA GUNAWAN", "", "", "MKT", "0", "101", "P03", "", "K0003", "", "", "1", true},
            {"101", "1010007", "MAYA KUSUMA", "MAYA", "", "FIN", "0", "101", "P02", "", "", "", "", "0", false},
            {"101", "101000001", "ANDI SAPUTRA", "", "", "MKT", "1", "A02", "P01", "", "K0004", "", "", "0", true},
            {"101", "101000002", "RINA MARLINA", "", "", "MKT", "1", "A02", "P02", "", "", "", "", "0", true},
            {"102", "1020001", "YANTI SUSANTI", "YANTI", "", "FIN", "0", "102", "P01", "", "", "", "", "0", true},
        };
        // Rows made a year ago, the temporary employees' on the day their number
        // was given: the recap expects an employee from the row's day on.
        const auto created = [&](const QString& nip) {
            // For 101000001 the row is dated five days back, the same as its TBLKARYAWAN_NONIK
            // start; 101000002 is dated two months back, and every other NIP one year back.
            const QDate day = nip == QStringLiteral("101000001")   ? today.addDays(-5)
                              : nip == QStringLiteral("101000002") ? today.addMonths(-2)
                                                                   : today.addYears(-1);
            // Gives a single yyyy-MM-dd HH:mm:ss text.
            return day.toString(Qt::ISODate) + time;
        };
        // Every row records ADMIN as the user who entered it.
        for (const Emp& e : emps)
            DemoDb::insertRow(cn, QStringLiteral("DATAKARYAWAN"), cols,
                              {e.cabang, e.nip, e.name, e.userid, e.userid2, e.dept, e.status, e.posko, e.possales,
                               e.aokode, e.t1, e.t2, e.t3, e.aktif, created(e.nip), QStringLiteral("ADMIN"),
                               e.enrolled ? QVariant(fingerTemplate(e.nip, 1)) : QVariant(),
                               e.enrolled ? QVariant(fingerTemplate(e.nip, 2)) : QVariant()});
        // The staff of two more branches, whose own stations hold their fingers:
        // their attendance fills the recap of every branch.
        const QList<std::tuple<QString, QString, QString, QString>> others = {
            {"102", "1020002", "DODI IRAWAN", "MKT"},     {"102", "1020003", "FITRI HANDAYANI", "FIN"},
            {"102", "1020004", "GILANG RAMADHAN", "MKT"}, {"102", "1020005", "INDAH PERMATASARI", "MKT"},
            {"102", "1020006", "JOKO SUSILO", "MKT"},     {"201", "2010001", "ANDI MAPPANYUKKI", "FIN"},
            {"201", "2010002", "BESSE ARIANI", "MKT"},    {"201", "2010003", "CAHYA RAHMAT", "MKT"},
            {"201", "2010004", "DAENG MALIK", "MKT"}};
        // These rows get no userid, no posko, no pos sales and no codes, status 0 and NULL
        // fingers; only the branch, NIP, name and dept differ.
        for (const auto& [cabang, nip, name, dept] : others)
            DemoDb::insertRow(cn, QStringLiteral("DATAKARYAWAN"), cols,
                              {cabang, nip, name, QString(), QString(), dept, "0", "", "", "", "", "", "", "0",
                               created(nip), QStringLiteral("ADMIN"), QVariant(), QVariant()});
        // ANDI's tglexp is one month after his start five days ago, so it is still ahead of today.
        // RINA started two months ago and expired one month ago.
        DemoDb::insertRow(cn, QStringLiteral("TBLKARYAWAN_NONIK"),
                          {"CABANG", "NIPS", "NAMAKARYAWAN", "TANGGAL", "tglexp"},
                          {"101", "101000001", "ANDI SAPUTRA", today.addDays(-5).toString(Qt::ISODate),
                           today.addDays(-5).addMonths(1).toString(Qt::ISODate)});
        DemoDb::insertRow(cn, QStringLiteral("TBLKARYAWAN_NONIK"),
                          {"CABANG", "NIPS", "NAMAKARYAWAN", "TANGGAL", "tglexp"},
                          {"101", "101000002", "RINA MARLINA", today.addMonths(-2).toString(Qt::ISODate),
                           today.addMonths(-1).toString(Qt::ISODate)});
        // DATAKARYAWAN2 has its own uppercase column list. Both of its employees are enrolled and
        // belong to branches 102 and 201.
        const QStringList cols2 = {"NIP",     "NAMAKARYAWAN", "USERID",   "USERID2",  "DEPT",   "FINGER1",
                                   "FINGER2", "AOTAGIH1",     "AOTAGIH2", "AOTAGIH3", "CABANG", "aktif"};
        DemoDb::insertRow(cn, QStringLiteral("DATAKARYAWAN2"), cols2,
                          {"9000001", "BAMBANG WIJAYA", "BAMBANG", "", "FIN", fingerTemplate("9000001", 1),
                           fingerTemplate("9000001", 2), "", "", "", "102", "0"});
        DemoDb::insertRow(cn, QStringLiteral("DATAKARYAWAN2"), cols2,
                          {"9000002", "LINA AGUSTINA", "", "", "MKT", fingerTemplate("9000002", 1),
                           fingerTemplate("9000002", 2), "K0005", "", "", "201", "0"});
        // Face pictures exist for three employees of branch 101 and one from DATAKARYAWAN2, each
        // captioned with its NIP.
        const QList<std::pair<QString, QColor>> faces = {{"1010001", QColor(40, 90, 160)},
                                                         {"1010002", QColor(150, 60, 90)},
                                                         {"1010003", QColor(60, 130, 70)},
                                                         {"9000001", QColor(120, 100, 40)}};
        for (const auto& [nip, colour] : faces)
            DemoDb::insertRow(cn, QStringLiteral("DATAIMGKARYAWAN"), {"nip", "wajah"}, {nip, picture(nip, colour)});
        // The central users are PUSAT1 with ilevel 3 and AUDIT with ilevel 1, their passwords
        // scrambled with the same key as the AR users.
        DemoDb::insertRow(cn, QStringLiteral("TBLUSER2"), {"userid", "password", "ilevel"},
                          {"PUSAT1", scrambleTEXT(QStringLiteral("pusat1"), key), 3});
        DemoDb::insertRow(cn, QStringLiteral("TBLUSER2"), {"userid", "password", "ilevel"},
                          {"AUDIT", scrambleTEXT(QStringLiteral("audit"), key), 1});
    });
}

// branch is the code stored in X_KODE, and number is stored in X_NOCABANG and prefixes every nopk.
void fillAr(const QString& dir, const QString& database, const QString& branch, const QString& number,
            const QString& key)
{
    DemoDb::writeDatabase(dir, database, [&](const Connection& cn) {
        const QDate today = ServerClock::now().date();
        // month is the first day of the current month. It is stored in type3 of X_CURRENT, while
        // type1 stays empty.
        const QString month = QDate(today.year(), today.month(), 1).toString(Qt::ISODate);
        for (const auto& [name, t1, t3] : std::initializer_list<std::tuple<QString, QString, QVariant>>{
                 {QStringLiteral("X_KODE"), branch, QVariant()},
                 {QStringLiteral("X_NOCABANG"), number, QVariant()},
                 {QStringLiteral("X_CURRENT"), QString(), month}})
            DemoDb::insertRow(cn, QStringLiteral("TBLPARAMETER"), {"keterangan", "type1", "type3"}, {name, t1, t3});
        // cs and bpkb become the 0 or 1 values of accAPPLCS and accBPKB.
        struct User {
            QString name, password;
            int level;
            bool cs, bpkb;
        };
        // BUDI102 has the same password, level and rights as BUDI and matches userid2 of BUDI
        // SANTOSO in the user database.
        const QList<User> users = {
            {"ADMIN", "admin", 0, true, true},       {"REGIONAL", "regional", 1, false, false},
            {"MANAGER", "manager", 2, false, false}, {"BUDI", "budi", 3, true, true},
            {"SITI", "siti", 3, true, false},        {"AGUS", "agus", 4, false, false},
            {"DEWI", "dewi", 5, false, true},        {"MAYA", "maya", 3, true, true},
            {"BAMBANG", "bambang", 3, true, true},   {"BUDI102", "budi", 3, true, true},
        };
        for (const User& u : users)
            DemoDb::insertRow(cn, QStringLiteral("TBLUSER"), {"namauser", "password", "level", "accAPPLCS", "accBPKB"},
                              {u.name, scrambleTEXT(u.password, key), u.level, int(u.cs), int(u.bpkb)});
        // Contracts: paid off, partly paid, paid but blocked by a remark.
        const QString p = number;
        // Each tuple holds nopk, name, remark, instalment count and instalments paid. 0000003 is
        // fully paid but carries the remark TARIK, and 0000005 has nothing paid.
        const QList<std::tuple<QString, QString, QString, int, int>> contracts = {
            {p + "0000001", "HARYANTO", "", 12, 12},
            {p + "0000002", "SRI WAHYUNI", "", 24, 10},
            {p + "0000003", "TONO SUGIARTO", "TARIK", 12, 12},
            {p + "0000004", "NURUL HIDAYAH", "", 18, 18},
            {p + "0000005", "EKO PRASETYO", "", 36, 0}};
        for (const auto& [nopk, nama, ket, n, paid] : contracts) {
            DemoDb::insertRow(cn, QStringLiteral("KONTRAK"), {"nopk", "NAMA", "KET"},
                              {nopk, nama, ket.isEmpty() ? QVariant() : ket});
            for (int ke = 1; ke <= n; ++ke) {
                // Paid instalments get a date and 1250000; unpaid ones get NULL and 0.
                const bool isPaid = ke <= paid;
                // The dates end one month back: with n = 12, ke = 12 falls one month before today
                // and ke = 1 twelve months before. For 0000002 (n = 24), the last paid instalment,
                // ke = 10, falls 10 - 24 - 1 = -15 months back.
                DemoDb::insertRow(cn, QStringLiteral("JADWAL"), {"NOPK", "KE", "TGLBY", "BYRRP"},
                                  {nopk, ke,
                                   isPaid ? QVariant(today.addMonths(ke - n - 1).toString(Qt::ISODate)) : QVariant(),
                                   isPaid ? 1250000.0 : 0.0});
            }
            // The plate number comes from the instalment count, so n = 24 gives B 1024 KX.
            DemoDb::insertRow(cn, QStringLiteral("DATACS"), {"NOPK", "PENERIMA", "NOPOLISI", "NOBPKB"},
                              {nopk, nama, QStringLiteral("B %1 KX").arg(1000 + n), QStringLiteral("K-%1").arg(nopk)});
        }
        // Only 0000001 gets a face, set by an UPDATE because the insert above does not list WAJAH.
        execSQL(cn, QStringLiteral("UPDATE DATACS SET WAJAH = ? WHERE NOPK = ?"),
                {picture(QStringLiteral("HARYANTO"), QColor(90, 90, 150)), p + "0000001"});
        DemoDb::insertRow(cn, QStringLiteral("DOKUMEN_KONS"), {"NOPK", "picture3"},
                          {p + "0000001", picture(QStringLiteral("DOKUMEN"), QColor(110, 110, 110))});
        // 0000001 is authorised (otorisasi 1) and 0000004 is waiting (otorisasi 0).
        DemoDb::insertRow(cn, QStringLiteral("BPKBKELUAR"), {"NOPK", "otorisasi"}, {p + "0000001", 1});
        DemoDb::insertRow(cn, QStringLiteral("BPKBKELUAR"), {"NOPK", "otorisasi"}, {p + "0000004", 0});
        // Only the database of kBranch gets the path contracts, numbered with this database's
        // number.
        if (branch == DemoDb::kBranch)
            DemoDb::fillDemoContracts(cn, number);
    });
}

} // namespace

namespace DemoDb {

void fillDemoCodes(const QString& dir);
void fillDemoEmployees(const QString& dir);

// Each call opens and commits its own database, so a throw from a later call leaves the files
// written before it filled.
void fillDemo(const QString& dir, const QString& scrambleKey)
{
    fillUser(dir, scrambleKey);
    fillAr(dir, kArDatabase, kBranch, QStringLiteral("01"), scrambleKey);
    // The other AR database is named kOtherBranch plus _AR and numbered 02, so its contracts start
    // with 02.
    fillAr(dir, kOtherBranch + QStringLiteral("_AR"), kOtherBranch, QStringLiteral("02"), scrambleKey);
    fillDemoCodes(dir);
    fillDemoEmployees(dir);
    // HRD holds seven people: five NIPs that fillUser also writes, and 1010008 and 1010009, which
    // fillUser does not write.
    writeDatabase(dir, QStringLiteral("HRD"), [](const Connection& cn) {
        for (const auto& [nip, name, dept] : std::initializer_list<std::tuple<const char*, const char*, const char*>>{
                 {"1010001", "BUDI SANTOSO", "FIN"},
                 {"1010002", "SITI RAHAYU", "FIN"},
                 {"1010003", "AGUS PRATAMA", "MKT"},
                 {"1010004", "DEWI LESTARI", "MKT"},
                 {"1010005", "RUDI HARTONO", "FIN"},
                 {"1010008", "FAJAR NUGROHO", "MKT"},
                 {"1010009", "INDAH PERMATASARI", "FIN"}})
            insertRow(cn, QStringLiteral("HR_KARYAWAN"), {"nip", "NAMAKARYAWAN", "DEPT"},
                      {QString::fromLatin1(nip), QString::fromLatin1(name), QString::fromLatin1(dept)});
    });
}

} // namespace DemoDb
