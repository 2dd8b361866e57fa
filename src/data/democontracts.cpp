/*
 * Adds one contract to an AR database for each case listed in kContracts, with the rows the
 * consumer-document windows read: KONTRAK, a JADWAL schedule, DATACS, DOKUMEN_KONS, BPKBKELUAR and
 * PPBPKB. The four enums of each Demo entry choose which of those rows exist and which of their
 * columns are null, blank, zero or filled. Pictures are drawn with QPainter and encoded in the
 * requested format. A static cache keyed by caption, colour, size and format lets repeated fills
 * reuse the bytes. Dates come from ServerClock::now(), so the schedule and the request stamps move
 * with the server's day.
 */
#include "data/demodb.h"

#include "data/connection.h"
#include "data/serverclock.h"
#include "data/sql.h"

#include <QBuffer>
#include <QHash>
#include <QImage>
#include <QPainter>

namespace {

// A picture as a workstation would have stored it: a caption on a colour,
// written as JPEG (a capture) or as BMP (an older upload).
QByteArray drawPicture(const QString& caption, const QColor& colour, const QSize& size, const char* format)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(colour);
    QPainter p(&img);
    p.setPen(Qt::white);
    p.setBrush(colour.darker(140));
    // The darker panel starts one sixth of the width in and one eighth of the height down, and
    // covers two thirds of the width and half the height; at 352x288 that is a 234x144 rectangle
    // at (58, 36).
    p.drawRoundedRect(QRect(size.width() / 6, size.height() / 8, size.width() * 2 / 3, size.height() / 2), 12, 12);
    QFont f = p.font();
    // The font size follows the width: 352 / 14 gives 25 pixels.
    f.setPixelSize(size.width() / 14);
    f.setBold(true);
    p.setFont(f);
    // The caption band starts at two thirds of the height and is a quarter of the height tall; at
    // a height of 288 it runs from 192 to 264.
    p.drawText(QRect(0, size.height() * 2 / 3, size.width(), size.height() / 4), Qt::AlignCenter, caption);
    p.end();
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    // The format string picks the encoder, so JPG and BMP callers get different bytes from the
    // same drawing.
    img.save(&buf, format, 90);
    return bytes;
}

// Drawn once a process: tests fill a fresh demo branch many times over.
QByteArray picture(const QString& caption, const QColor& colour, const QSize& size = QSize(352, 288),
                   const char* format = "JPG")
{
    // The cache lives for the whole process and is never cleared; each distinct key adds one
    // entry.
    static QHash<QString, QByteArray> drawn;
    // The key joins caption, colour name, size and format, in the form
    // caption|#rrggbb|352x288|JPG, so the same caption in another colour or shape is drawn
    // separately.
    const QString key = QStringLiteral("%1|%2|%3x%4|%5")
                            .arg(caption, colour.name())
                            .arg(size.width())
                            .arg(size.height())
                            .arg(QString::fromLatin1(format));
    auto it = drawn.find(key);
    if (it == drawn.end())
        it = drawn.insert(key, drawPicture(caption, colour, size, format));
    return *it;
}

// Decides how the last of the twelve instalments looks: paid in full, TGLBY null, TGLBY an empty
// string, BYRRP zero, or no JADWAL rows at all.
enum Schedule { Paid, TglbyNull, TglbyBlank, ByrrpZero, NoSchedule };
// Decides where the face picture goes: into DATACS.WAJAH, into a DOKUMEN_KONS row, nowhere, or no
// DATACS row at all, in which case a DOKUMEN_KONS row is still written.
enum Face { FaceDatacs, FaceDokumen, FaceNone, NoDatacsRow };
// Decides the BPKBKELUAR row: none, otorisasi 0, otorisasi NULL, or otorisasi 1.
enum Release { NoRelease, Waiting, WaitingNull, Authorised };
// Decides the PPBPKB row: none, a saved request, or a request whose collection columns WAJAH2,
// TANGGAL3 and USERID3 are filled.
enum Request { NoRequest, Request4, RequestCollected };

// One entry of kContracts. number is appended to the branch number to form nopk, and an empty ket
// is stored as NULL.
struct Demo {
    const char* number; // after the branch number
    const char* name;
    const char* ket;
    Schedule schedule;
    Face face;
    Release release;
    Request request;
};

// One contract per path of the consumer-document windows (listed in the README).
const Demo kContracts[] = {
    {"0000011", "HADI SUSILO", "", Paid, FaceDatacs, NoRelease, NoRequest},             // new request
    {"0000012", "RATNA SARI", "", Paid, FaceDokumen, NoRelease, Request4},              // saved request
    {"0000014", "BAYU ANGGORO", "LELANG", Paid, FaceNone, NoRelease, NoRequest},        // remark set
    {"0000015", "FITRI HANDAYANI", "", TglbyNull, FaceNone, NoRelease, NoRequest},      // unpaid: no date
    {"0000016", "GUNAWAN SETIADI", "", TglbyBlank, FaceNone, NoRelease, NoRequest},     // unpaid: blank date
    {"0000017", "IRMA SURYANI", "", ByrrpZero, FaceNone, NoRelease, NoRequest},         // unpaid: nothing paid
    {"0000018", "JOKO SANTOSO", "", NoSchedule, FaceNone, NoRelease, NoRequest},        // no schedule
    {"0000019", "KARTIKA DEWI", "", Paid, FaceDatacs, Waiting, Request4},               // waiting
    {"0000020", "LUKMAN HAKIM", "", Paid, FaceNone, WaitingNull, Request4},             // waiting, otorisasi NULL
    {"0000021", "MEGA PUSPITA", "", Paid, FaceDatacs, Authorised, Request4},            // collection
    {"0000022", "NANANG KOSASIH", "", Paid, FaceDokumen, Authorised, RequestCollected}, // collected
    {"0000023", "OKTAVIANI", "", Paid, FaceNone, Authorised, NoRequest},                // authorised, no request
    {"0000024", "PURNOMO", "", Paid, FaceNone, NoRelease, NoRequest},                   // no face anywhere
    {"0000025", "RAHMAT HIDAYAT", "", Paid, NoDatacsRow, NoRelease, NoRequest},         // no DATACS row
};

} // namespace

namespace DemoDb {

void fillDemoContracts(const Connection& cn, const QString& branch)
{
    const QDate today = ServerClock::now().date();
    // stamp is three days before now, in the text form stored in TANGGAL and TANGGAL3.
    const QString stamp = ServerClock::now().addDays(-3).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // hue grows by 47 for each contract and is reduced modulo 360 only when the colour is built.
    // It also feeds the plate number and the choice of posko.
    int hue = 0;
    for (const Demo& d : kContracts) {
        // With branch number 01, entry 0000011 becomes nopk 010000011.
        const QString nopk = branch + QString::fromLatin1(d.number);
        const QString name = QString::fromLatin1(d.name);
        const QString ket = QString::fromLatin1(d.ket);
        // The first contract gets hue 47 and the second 94; the fourteenth gets 658, which becomes
        // 658 % 360 = 298 for the colour.
        const QColor colour = QColor::fromHsv((hue += 47) % 360, 150, 170);
        insertRow(cn, QStringLiteral("KONTRAK"), {"nopk", "NAMA", "KET"},
                  {nopk, name, ket.isEmpty() ? QVariant() : ket});
        const int n = 12;
        QDate paidOff;
        // NoSchedule skips the loop entirely, so the contract has no JADWAL rows and paidOff stays
        // unset.
        for (int ke = 1; ke <= n && d.schedule != NoSchedule; ++ke) {
            // The dues fall monthly and end two months before today: ke = 1 gives 1 - 12 - 2 = -13
            // months, and ke = 12 gives -2.
            const QDate day = today.addMonths(ke - n - 2);
            QVariant tglby = day.toString(Qt::ISODate);
            double byrrp = 1150000.0;
            // Only the twelfth instalment varies, so each unpaid case differs from a paid one in
            // exactly one row.
            if (ke == n && d.schedule == TglbyNull)
                tglby = QVariant();
            if (ke == n && d.schedule == TglbyBlank)
                tglby = QString();
            if (ke == n && d.schedule == ByrrpZero)
                byrrp = 0;
            insertRow(cn, QStringLiteral("JADWAL"), {"NOPK", "KE", "TGLBY", "BYRRP"}, {nopk, ke, tglby, byrrp});
            // paidOff ends as the twelfth due date, whatever shape the last row took.
            paidOff = day;
        }
        // Every case except NoDatacsRow writes DATACS, and WAJAH is filled only for FaceDatacs.
        // The plate uses the unreduced hue, so the first contract gets B 2047 TVR with the
        // trailing spaces kept.
        if (d.face != NoDatacsRow)
            insertRow(cn, QStringLiteral("DATACS"), {"NOPK", "PENERIMA", "NOPOLISI", "NOBPKB", "WAJAH"},
                      {nopk, name, QStringLiteral("B %1 TVR  ").arg(2000 + hue), QStringLiteral("M-%1").arg(nopk),
                       d.face == FaceDatacs ? QVariant(picture(QStringLiteral("CS ") + name, colour)) : QVariant()});
        // The document picture is a landscape 320x240 BMP in a darker shade of the contract's
        // colour.
        if (d.face == FaceDokumen || d.face == NoDatacsRow)
            insertRow(cn, QStringLiteral("DOKUMEN_KONS"), {"NOPK", "picture3"},
                      {nopk, picture(QStringLiteral("DOKUMEN ") + name, colour.darker(130), QSize(320, 240), "BMP")});
        // The same collection picture per name fills both BPKBKELUAR.WAJAH2 and PPBPKB.WAJAH2 of a
        // collected contract.
        const QByteArray ambil = picture(QStringLiteral("AMBIL ") + name, Qt::darkCyan);
        // otorisasi is NULL for WaitingNull, 1 for Authorised and 0 for Waiting.
        if (d.release != NoRelease)
            insertRow(cn, QStringLiteral("BPKBKELUAR"), {"NOPK", "otorisasi", "WAJAH2"},
                      {nopk, d.release == WaitingNull ? QVariant() : QVariant(d.release == Authorised ? 1 : 0),
                       d.request == RequestCollected ? QVariant(ambil) : QVariant()});
        // A collected request also gets the collection picture, the stamp and the user SITI; a
        // saved request leaves those three columns NULL.
        if (d.request != NoRequest) {
            const bool collected = d.request == RequestCollected;
            // TGLLUNAS is the last due date and TANGGAL the three-day-old stamp. The posko
            // alternates with hue parity, so 0000012 (hue 94, even) gets A02.
            insertRow(cn, QStringLiteral("PPBPKB"),
                      {"NOPK", "NAMA", "TGLLUNAS", "TANGGAL", "USERID", "POSKO", "WAJAH", "KTP", "TANDATANGAN", "SK",
                       "WAJAH2", "TANGGAL3", "USERID3"},
                      {nopk, name, paidOff.toString(Qt::ISODate), stamp, QStringLiteral("BUDI"),
                       hue % 2 ? QStringLiteral("A01") : QStringLiteral("A02"),
                       picture(QStringLiteral("WAJAH ") + name, colour),
                       picture(QStringLiteral("KTP ") + name, Qt::darkBlue),
                       picture(QStringLiteral("TTD ") + name, Qt::darkGray),
                       // The letter stands upright, as a scanned page does.
                       picture(QStringLiteral("SK ") + name, Qt::darkGreen, QSize(288, 408)),
                       collected ? QVariant(ambil) : QVariant(), collected ? QVariant(stamp) : QVariant(),
                       collected ? QVariant(QStringLiteral("SITI")) : QVariant()});
        }
    }
}

} // namespace DemoDb
