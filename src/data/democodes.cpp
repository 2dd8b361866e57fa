/*
 * Seeds the code tables of the AR database named by kArDatabase inside one writeDatabase
 * transaction. Branches and poskos share TBLCABANG. Pos sales rows are keyed by posko and code.
 * Collectors, surveyors and AOs are numbered in loops. Every row goes through insertRow's INSERT
 * OR REPLACE, so a repeated fill replaces rows that collide on a table's unique keys instead of
 * failing.
 */
#include "data/demodb.h"

#include "data/connection.h"
#include "data/sql.h"

#include <QDir>

namespace DemoDb {

// Branches, poskos, pos sales, collectors, surveyors and AOs of the AR database.
void fillDemoCodes(const QString& dir)
{
    // The lambda runs inside the transaction that writeDatabase opens, so a throw from any insert
    // rolls back every code of this fill.
    writeDatabase(dir, kArDatabase, [](const Connection& cn) {
    // put only binds the connection, so each loop below names just the table, the columns and the
    // values.
    auto put = [&](const QString& table, const QStringList& cols, const QVariantList& vals) {
        insertRow(cn, table, cols, vals);
    };
    // Enough codes for the browse window to be worth opening, many sharing a prefix.
    for (const auto& [code, name] : std::initializer_list<std::pair<const char*, const char*>>{
             {"101", "CABANG JAKARTA TIMUR"}, {"102", "CABANG BEKASI"}, {"103", "CABANG BOGOR"},
             {"104", "CABANG TANGERANG"}, {"110", "CABANG DEPOK"}, {"111", "CABANG KARAWANG"},
             {"201", "CABANG MAKASSAR"}, {"202", "CABANG PAREPARE"}, {"301", "CABANG SURABAYA"},
             {"A01", "POSKO CAKUNG"}, {"A02", "POSKO PULOGADUNG"}, {"A03", "POSKO KRAMAT JATI"},
             {"A04", "POSKO CIRACAS"}, {"A10", "POSKO JATINEGARA"}, {"A11", "POSKO PASAR REBO"},
             {"B01", "POSKO CIBITUNG"}, {"B02", "POSKO TAMBUN"}, {"B03", "POSKO CIKARANG"},
             {"C01", "POSKO CIBINONG"}})
        put(QStringLiteral("TBLCABANG"), {"kdcab", "keterangan"}, {QString::fromLatin1(code), QString::fromLatin1(name)});
    // Pos sales codes repeat across poskos (P01 appears under A01, A02, A03 and B01), so a row is
    // told apart by kdcab and kdpossales together; kdcab holds the posko code here.
    for (const auto& [posko, code, name] : std::initializer_list<std::tuple<const char*, const char*, const char*>>{
             {"A01", "P01", "POS SALES KLENDER"}, {"A01", "P02", "POS SALES DUREN SAWIT"},
             {"A01", "P03", "POS SALES PENGGILINGAN"}, {"A01", "P11", "POS SALES UJUNG MENTENG"},
             {"A02", "P01", "POS SALES RAWAMANGUN"}, {"A02", "P02", "POS SALES KAYU PUTIH"},
             {"A03", "P01", "POS SALES CONDET"}, {"B01", "P01", "POS SALES CIBITUNG PASAR"},
             {"B01", "P02", "POS SALES TELAGA MURNI"}, {"B02", "Q01", "POS SALES MANGUNJAYA"}})
        put(QStringLiteral("TBLPOSSALES"), {"kdcab", "kdpossales", "keterangan"},
            {QString::fromLatin1(posko), QString::fromLatin1(code), QString::fromLatin1(name)});
    // A code is a letter plus the number padded to four digits with zeros: i = 3 gives K0003 and i
    // = 12 gives K0012.
    for (int i = 1; i <= 12; ++i)
        put(QStringLiteral("TBLKOLEKTOR"), {"kdkolektor", "keterangan"},
            {QStringLiteral("K%1").arg(i, 4, 10, QChar(u'0')), QStringLiteral("KOLEKTOR %1").arg(i)});
    // Surveyor codes run from S0001 to S0008 with the same padding.
    for (int i = 1; i <= 8; ++i)
        put(QStringLiteral("TBLSURVEYOR"), {"kdsurveyor", "keterangan"},
            {QStringLiteral("S%1").arg(i, 4, 10, QChar(u'0')), QStringLiteral("SURVEYOR %1").arg(i)});
    // AO codes are built the same way with the S prefix, giving S0001 to S0004 in TBLAO.
    for (int i = 1; i <= 4; ++i)
        put(QStringLiteral("TBLAO"), {"kdao", "keterangan"},
            {QStringLiteral("S%1").arg(i, 4, 10, QChar(u'0')), QStringLiteral("AO %1").arg(i)});
    });
}

} // namespace DemoDb
