/*
 * Reads and writes the BPKB release data over cnAR. checkContract runs a chain of queries (open AR
 * contract, unpaid instalments, last payment date, consumer face, the BPKBKELUAR release row and
 * the PPBPKB request row), then derives the window's stage from what it found. saveRequest and
 * saveCollection each write inside one inTransaction call. saveRequest retries once when another
 * workstation inserts the row first. A process-wide hook, set by setBetweenReadAndWrite, runs
 * between saveRequest's read and its write, so a test can insert the row at exactly that moment.
 */
#include "documents/bpkbrelease.h"

#include "data/apperror.h"
#include "data/dialect.h"
#include "data/recordset.h"
#include "data/sql.h"
#include "data/utility.h"
#include "devices/picturefiles.h"
#include "documents/contractnumber.h"
#include "shell/globals.h"

namespace BpkbRelease {

namespace {
const QString kPPBPKB = QStringLiteral("PPBPKB");
const QString kKeluar = QStringLiteral("BPKBKELUAR");
const QString kByNopk = QStringLiteral("NOPK = ?");
const QString kStamp = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// The hook lives in a function-local static, so it exists on first use without any setup. An empty
// function means no hook.
std::function<void()>& betweenReadAndWrite()
{
    static std::function<void()> hook;
    return hook;
}

// Returns the first column of the first row, or a null QVariant when no row came back. The found
// flag tells an empty result apart from a row whose value is NULL.
QVariant first(const QString& sql, const QVariantList& values, bool* found = nullptr)
{
    QSqlQuery q = runQuery(cnAR, sql, values);
    const bool has = q.next();
    if (found)
        *found = has;
    return has ? q.value(0) : QVariant();
}

// Gives empty bytes whenever holdsPicture rejects the value, so callers only need to test isEmpty.
QByteArray pictureOf(const QVariant& column)
{
    return holdsPicture(column) ? column.toByteArray() : QByteArray();
}

// The consumer's face for comparison; nothing without a DATACS row.
QByteArray consumerFace(const QString& nopk)
{
    bool row = false;
    const QVariant wajah = first(QStringLiteral("SELECT WAJAH FROM DATACS WHERE NOPK = ?"), {nopk}, &row);
    if (!row)
        return {};
    // A DATACS row whose WAJAH holds no picture falls back to DOKUMEN_KONS.picture3. A missing or
    // empty picture3 also yields empty bytes.
    if (holdsPicture(wajah))
        return wajah.toByteArray();
    return pictureOf(first(QStringLiteral("SELECT picture3 FROM DOKUMEN_KONS WHERE NOPK = ?"), {nopk}));
}

// A NULL otorisasi reads as not authorised.
bool authorised(const QVariant& v)
{
    return !v.isNull() && v.toBool();
}
} // namespace

Contract checkContract(const QString& nopk)
{
    Contract c;
    // An empty text, or one with any non-digit, returns the default Contract, whose result is
    // NotInAR.
    if (!isContractNumber(nopk))
        return c;
    const Engine e = cnAR.engine();

    bool open = false;
    // Only a VIEW_AR row with a blank or NULL KET counts as open. Without one the contract stays
    // NotInAR.
    const QVariant nama = first(
        QStringLiteral("SELECT NAMA FROM VIEW_AR WHERE nopk = ? AND (KET IS NULL OR LTRIM(KET) = '')"), {nopk}, &open);
    if (!open)
        return c;
    c.nama = nama.toString();

    bool unpaid = false;
    // Any schedule row with no payment date, or with BYRRP = 0, counts as unpaid. Only whether a
    // row exists matters, so the selected KE value is thrown away.
    first(Dialect::selectTop1(
              e, QStringLiteral("KE"), QStringLiteral("VIEW_JADWAL2"),
              QStringLiteral("NOPK = ? AND (%1 OR BYRRP = 0)").arg(Dialect::isBlank(e, QStringLiteral("TGLBY")))),
          {nopk}, &unpaid);
    if (unpaid) {
        c.result = Contract::NotPaid;
        return c;
    }
    // From here on the contract is Accepted; the remaining reads only fill in details.
    c.result = Contract::Accepted;

    bool scheduled = false;
    // Reads the schedule row with the highest KE; its TGLBY becomes lunas. A contract with no
    // schedule rows leaves lunas empty.
    const QVariant tglby = first(Dialect::selectTop1(e, QStringLiteral("TGLBY"), QStringLiteral("VIEW_JADWAL2"),
                                                     kByNopk, QStringLiteral("KE DESC")),
                                 {nopk}, &scheduled);
    if (scheduled)
        c.lunas = toDateValue(tglby);

    c.face = consumerFace(nopk);

    bool released = false;
    // released records whether a BPKBKELUAR row exists. Its otorisasi value may still be NULL.
    const QVariant otorisasi =
        first(QStringLiteral("SELECT otorisasi FROM BPKBKELUAR WHERE NOPK = ?"), {nopk}, &released);

    QSqlQuery q = runQuery(
        cnAR, QStringLiteral("SELECT POSKO, WAJAH, KTP, TANDATANGAN, SK, WAJAH2 FROM PPBPKB WHERE NOPK = ?"), {nopk});
    if (q.next()) {
        c.hasRequest = true;
        c.posko = q.value(0).toString();
        // Select columns 1 to 5 map to slots 0 to 4 in kColumn order: WAJAH, KTP, TANDATANGAN, SK,
        // WAJAH2.
        for (int i = 0; i < kSlots; ++i)
            c.stored[i] = pictureOf(q.value(1 + i));
    }
    // Frees the result set before the next query runs on cnAR.
    q.finish();
    if (!c.posko.isEmpty())
        c.poskoName = getVALUE(cnAR, QStringLiteral("TBLCABANG"), QStringLiteral("kdcab = ?"), {c.posko},
                               QStringLiteral("keterangan"))
                          .toString();

    // The tests run in this order. No release row gives NewRequest, even when a PPBPKB row exists.
    // A release row that is not authorised gives Waiting. An authorised release with a request row
    // but an empty WAJAH2 gives Collection. Anything else gives Collected.
    if (!released)
        c.stage = Stage::NewRequest;
    else if (!authorised(otorisasi))
        c.stage = Stage::Waiting;
    else if (c.hasRequest && c.stored[4].isEmpty())
        c.stage = Stage::Collection;
    else
        c.stage = Stage::Collected;
    return c;
}

void saveRequest(const Request& r)
{
    // The loop runs at most twice: the first attempt, plus one retry only when that attempt was an
    // insert and the row exists afterwards.
    for (int attempt = 0;; ++attempt) {
        bool inserting = false;
        try {
            inTransaction(cnAR, [&] {
                // The row is read inside the same transaction that writes it, so the choice
                // between insert and update rests on what that transaction saw.
                Recordset rs(cnAR, kPPBPKB, kByNopk, {r.nopk});
                if (betweenReadAndWrite())
                    betweenReadAndWrite()();
                // The time stamp comes from the server's clock, not the workstation's.
                const QString now = getSERVERDATE().toString(kStamp);
                // On the first save, NOPK, NAMA, TGLLUNAS, TANGGAL and USERID are written once. A
                // later save keeps those and stamps TANGGAL2 and USERID2 instead.
                if (rs.isEOF()) {
                    inserting = true;
                    rs.addNew();
                    rs.setValue(QStringLiteral("NOPK"), r.nopk);
                    rs.setValue(QStringLiteral("NAMA"), r.nama);
                    rs.setValue(QStringLiteral("TGLLUNAS"),
                                r.lunas ? QVariant(r.lunas->toString(QStringLiteral("yyyy-MM-dd")))
                                        : QVariant(QMetaType(QMetaType::QString)));
                    rs.setValue(QStringLiteral("TANGGAL"), now);
                    rs.setValue(QStringLiteral("USERID"), r.userId);
                } else {
                    rs.setValue(QStringLiteral("TANGGAL2"), now);
                    rs.setValue(QStringLiteral("USERID2"), r.userId);
                }
                // POSKO and slots 1 to 3 are written on every save. SK is written only when a
                // letter was photographed, so a repeated save without one leaves a stored SK
                // unchanged.
                rs.setValue(QStringLiteral("POSKO"), r.posko);
                setPictureColumn(rs, kColumn[0], r.wajah);
                setPictureColumn(rs, kColumn[1], r.ktp);
                setPictureColumn(rs, kColumn[2], r.tandatangan);
                if (r.sk)
                    setPictureColumn(rs, kColumn[3], *r.sk);
                rs.update();
            });
            return;
        } catch (const AppError&) {
            // Another workstation inserted the row after our read: save again,
            // now as a repeated save. Any other refusal stands.
            if (!inserting || attempt > 0 || !isEXIST(cnAR, kPPBPKB, kByNopk, {r.nopk}))
                throw;
        }
    }
}

void saveCollection(const QString& nopk, const QByteArray& picture, const QString& userId)
{
    // Both tables are updated in one transaction. A missing row in either table is simply skipped.
    inTransaction(cnAR, [&] {
        const QString now = getSERVERDATE().toString(kStamp);
        Recordset request(cnAR, kPPBPKB, kByNopk, {nopk});
        if (!request.isEOF()) {
            setPictureColumn(request, kColumn[4], picture);
            request.setValue(QStringLiteral("TANGGAL3"), now);
            request.setValue(QStringLiteral("USERID3"), userId);
            request.update();
        }
        Recordset release(cnAR, kKeluar, kByNopk, {nopk});
        if (!release.isEOF()) {
            setPictureColumn(release, QStringLiteral("WAJAH2"), picture);
            release.update();
        }
    });
}

void setBetweenReadAndWrite(std::function<void()> hook)
{
    // Replaces any earlier hook; passing an empty function removes it.
    betweenReadAndWrite() = std::move(hook);
}

} // namespace BpkbRelease
