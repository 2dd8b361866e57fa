#include "data/demodb.h"

#include "data/connection.h"
#include "data/sql.h"

#include <QDir>

namespace DemoDb {

// What the employee windows need besides the employees themselves: pos
// sales of the branch's own code (its employees' status "Cabang"), user ids
// of the online list, and head-office entries to add.
void fillDemoEmployees(const QString& dir)
{
    Connection ar(QStringLiteral("demo-employees-ar"));
    ar.open(Engine::Sqlite, kArDatabase, QDir(dir).filePath(kArDatabase + QStringLiteral(".sqlite")));
    beginTransaction(ar);
    for (const auto& [code, name] : std::initializer_list<std::pair<const char*, const char*>>{
             {"P01", "POS SALES PENGGILINGAN"}, {"P02", "POS SALES PULO GEBANG"}, {"P03", "POS SALES CIPINANG"}})
        insertRow(ar, QStringLiteral("TBLPOSSALES"), {"kdcab", "kdpossales", "keterangan"},
                  {kBranch, QString::fromLatin1(code), QString::fromLatin1(name)});
    for (const char* id : {"AGUS", "DEWI", "FAJAR"})
        insertRow(ar, QStringLiteral("TBLUSERONLINE"), {"userid"}, {QString::fromLatin1(id)});
    commitTransaction(ar);
    ar.close();

    Connection hr(QStringLiteral("demo-employees-hr"));
    hr.open(Engine::Sqlite, QStringLiteral("HRD"), QDir(dir).filePath(QStringLiteral("HRD.sqlite")));
    beginTransaction(hr);
    for (const auto& [nip, name, dept] : std::initializer_list<std::tuple<const char*, const char*, const char*>>{
             {"1010010", "YUSUF HIDAYAT", "ACC"}, {"1010011", "DIAN PURNAMA", "MKT"}})
        insertRow(hr, QStringLiteral("HR_KARYAWAN"), {"nip", "NAMAKARYAWAN", "DEPT"},
                  {QString::fromLatin1(nip), QString::fromLatin1(name), QString::fromLatin1(dept)});
    commitTransaction(hr);
    hr.close();
}

} // namespace DemoDb
