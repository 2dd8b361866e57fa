#pragma once
#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>

// The BPKB release: which contracts may be released, what is stored for a
// contract, which stage the window offers, and the two saves. Everything
// goes through cnAR; nothing here touches a widget.
namespace BpkbRelease {

// The five photo slots: file suffix and PPBPKB column, slot 1 first.
inline constexpr int kSlots = 5;
inline const std::array<QString, kSlots> kSuffix = {QStringLiteral("WS"), QStringLiteral("KS"), QStringLiteral("TS"),
                                                    QStringLiteral("SS"), QStringLiteral("AS")};
inline const std::array<QString, kSlots> kColumn = {QStringLiteral("WAJAH"), QStringLiteral("KTP"),
                                                    QStringLiteral("TANDATANGAN"), QStringLiteral("SK"),
                                                    QStringLiteral("WAJAH2")};
// The suffix of the consumer's face shown for comparison.
inline const QString kFaceSuffix = QStringLiteral("WA");

enum class Stage {
    NewRequest, // no BPKBKELUAR row: slots 1-4, posko and Simpan
    Waiting,    // a BPKBKELUAR row not (yet) authorised: viewing only
    Collection, // authorised, no collection photo stored: slot 5
    Collected,  // authorised, collection photo stored (or no request row): viewing only
};

struct Contract {
    enum Result { Accepted, NotInAR, NotPaid };
    Result result = NotInAR;
    QString nama;                          // VIEW_AR.NAMA
    std::optional<QDate> lunas;            // payment date of the highest instalment; none without a schedule
    QByteArray face;                       // DATACS.WAJAH, else DOKUMEN_KONS.picture3; empty when none
    bool hasRequest = false;               // a PPBPKB row exists
    QString posko;                         // its posko ("" when NULL)
    QString poskoName;                     // TBLCABANG.keterangan of that posko
    std::array<QByteArray, kSlots> stored; // its pictures; empty where the column holds none
    Stage stage = Stage::NewRequest;
};

// Checks a contract number and reads everything the window shows for it.
// A text that is no number is not in the AR data.
Contract checkContract(const QString& nopk);

// The request as Simpan saves it.
struct Request {
    QString nopk;
    QString nama;
    std::optional<QDate> lunas; // TGLLUNAS; NULL when none
    QString posko;
    QByteArray wajah, ktp, tandatangan;
    std::optional<QByteArray> sk; // only when a letter was photographed
    QString userId;
};
// Inserts the PPBPKB row (first save) or updates it (repeated save), in one
// transaction with its read. A row that another workstation inserted after
// the read is updated, not duplicated.
void saveRequest(const Request& r);

// Stores the collection photo in PPBPKB.WAJAH2 (with TANGGAL3, USERID3) and
// BPKBKELUAR.WAJAH2, both or neither. A missing row is skipped.
void saveCollection(const QString& nopk, const QByteArray& picture, const QString& userId);

// Test seam: called inside saveRequest's transaction between its read and its write.
void setBetweenReadAndWrite(std::function<void()> hook);

} // namespace BpkbRelease
