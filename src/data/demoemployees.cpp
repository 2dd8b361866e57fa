#include "data/demodb.h"

#include "data/connection.h"

namespace DemoDb {

// What the employee windows need besides the employees themselves: pos
// sales of the branch's own code (its employees' status "Cabang"), user ids
// of the online list, and head-office entries to add.
void fillDemoEmployees(const QString& dir)
{
    writeDatabase(dir, kArDatabase, [](const Connection& cn) {
        for (const auto& [code, name] : std::initializer_list<std::pair<const char*, const char*>>{
                 {"P01", "POS SALES PENGGILINGAN"}, {"P02", "POS SALES PULO GEBANG"}, {"P03", "POS SALES CIPINANG"}})
            insertRow(cn, QStringLiteral("TBLPOSSALES"), {"kdcab", "kdpossales", "keterangan"},
                      {kBranch, QString::fromLatin1(code), QString::fromLatin1(name)});
        for (const char* id : {"AGUS", "DEWI", "FAJAR"})
            insertRow(cn, QStringLiteral("TBLUSERONLINE"), {"userid"}, {QString::fromLatin1(id)});
    });
    writeDatabase(dir, QStringLiteral("HRD"), [](const Connection& cn) {
        for (const auto& [nip, name, dept] : std::initializer_list<std::tuple<const char*, const char*, const char*>>{
                 {"1010010", "YUSUF HIDAYAT", "ACC"}, {"1010011", "DIAN PURNAMA", "MKT"}})
            insertRow(cn, QStringLiteral("HR_KARYAWAN"), {"nip", "NAMAKARYAWAN", "DEPT"},
                      {QString::fromLatin1(nip), QString::fromLatin1(name), QString::fromLatin1(dept)});
    });
}

} // namespace DemoDb
