/*
 * Turns a browse catalogue number into the title, SQL and bound values of the shared browse
 * window, then shows that window and returns its pick. browseQuery serves the filtered entries in
 * kFiltered and browseAllQuery serves only entry 25; both throw for any other number. showBROWSE
 * and showBROWSEALL build the query and pass it to run, which loads it into the one formBROWSE
 * instance before calling exec.
 */
#include "data/mdlbrowse.h"

#include "data/apperror.h"
#include "data/dialect.h"
#include "data/formbrowse.h"
#include "shell/globals.h"

namespace {
struct Entry {
    quint8 nomor;
    const char* title;
    const char* source;
    const char* key;
    const char* description;
};

constexpr Entry kFiltered[] = {
    {8, "TABLE POS SALES", "TBLPOSSALES", "kdpossales", "keterangan"},
    {9, "TABLE CABANG", "TBLCABANG", "kdcab", "keterangan"},
    {10, "TABLE SURVEYOR", "TBLSURVEYOR", "kdsurveyor", "keterangan"},
    {12, "TABLE KOLEKTOR", "TBLKOLEKTOR", "kdkolektor", "keterangan"},
};

// For entry 9 this gives "SELECT kdcab AS KODE, keterangan AS KETERANGAN FROM TBLCABANG".
QString selectFrom(const Entry& e)
{
    return QStringLiteral("SELECT %1 AS KODE, %2 AS KETERANGAN FROM %3")
        .arg(QLatin1String(e.key), QLatin1String(e.description), QLatin1String(e.source));
}

[[noreturn]] void notInCatalogue(quint8 nomor)
{
    throw AppError(QStringLiteral("Browse catalogue has no entry %1.").arg(nomor));
}

QString run(const BrowseQuery& q)
{
    // All three fields are set on every call, so no query from an earlier browse stays behind.
    formBROWSE* f = formBROWSE::instance();
    f->kategori = q.kategori;
    f->sql = q.sql;
    f->sqlValues = q.values;
    f->exec();
    // Only a close without a pick gives ""; a code that reads "cancel" is still a code.
    return f->wasChosen() ? f->nilai.toString() : QString();
}
} // namespace

BrowseQuery browseQuery(quint8 nomor, const QString& condition, const QVariantList& values)
{
    for (const Entry& e : kFiltered) {
        if (e.nomor != nomor) continue;
        return {QString::fromLatin1(e.title),
                selectFrom(e) + QStringLiteral(" WHERE ") + condition + QStringLiteral(" ORDER BY ") + QLatin1String(e.key),
                values};
    }
    notInCatalogue(nomor);
}

BrowseQuery browseAllQuery(quint8 nomor, Engine engine)
{
    if (nomor != 25) notInCatalogue(nomor);
    // Entry 25 reuses the TBLCABANG row; its digit test binds nothing, so no values go with it.
    const Entry cabang = kFiltered[1];
    return {QString::fromLatin1(cabang.title),
            selectFrom(cabang) + QStringLiteral(" WHERE ") + Dialect::firstCharIsDigit(engine, QStringLiteral("kdcab"), true)
                + QStringLiteral(" ORDER BY kdcab"),
            {}};
}

QString showBROWSE(quint8 nomor, const QString& condition, const QVariantList& values)
{
    return run(browseQuery(nomor, condition, values));
}

QString showBROWSEALL(quint8 nomor)
{
    return run(browseAllQuery(nomor, cnAR.engine()));
}
