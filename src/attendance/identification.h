#pragma once
#include "attendance/attendancerules.h"
#include "devices/fingergallery.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QVariant>

// What a refresh compares to tell a changed row from an unchanged one:
// checksums and lengths the database computes without sending the values.
struct RowSignature {
    qint64 columns = 0; // name, user ids, department, collectors, branch
    qint64 finger1 = 0;
    qint64 finger1Length = -1; // -1: NULL
    qint64 finger2 = 0;
    qint64 finger2Length = -1;
    bool operator==(const RowSignature&) const = default;
};

// One active employee row as the station keeps it between refreshes.
struct GalleryRow {
    EmployeeRow employee;
    RowSignature signature;                   // read together with the row
    FingerGallery::EntryPtr finger1, finger2; // null: not enrolled, or not a usable template
    int skipped = 0;                          // stored texts that are not usable templates
};

// The templates one touch is matched against, in the order that decides who
// is recognised: the active rows of the cross-branch list DATAKARYAWAN2, then
// the branch's active DATAKARYAWAN rows (each by NIP); within a row finger1,
// then finger2. Decoded once; a refresh replaces only what changed.
struct Gallery {
    QList<GalleryRow> rows;       // every active row in order, enrolled or not
    FingerGalleryPtr prints;      // what the reader gets
    QList<int> owner;             // for each print, its row
    int skipped = 0;              // stored texts that are not usable templates
    QHash<QString, QDate> expiry; // tglexp of every temporary number that has one

    // A temporary number whose tglexp lies before the server date.
    bool isExpired(const QString& nip, const QDate& serverDate) const
    {
        const auto e = expiry.constFind(nip);
        return e != expiry.cend() && *e < serverDate;
    }
    int size() const { return prints ? prints->size() : 0; }
    const EmployeeRow& employeeOf(int printIndex) const { return rows.at(owner.at(printIndex)).employee; }
    // The gallery of these rows, in their order.
    static Gallery of(QList<GalleryRow> rows);
};

// Decodes one stored finger of an employee, template text read as text or
// as bytes: null when empty, not template text or not a usable template
// (then logged and counted in *skipped).
FingerGallery::EntryPtr decodeStoredFinger(const QVariant& stored, const QString& nip, int finger, int* skipped);

// "SELAMAT PAGI" / "SIANG" / "SORE" / "MALAM" for a local time of day.
QString greetingFor(const QTime& local);
// The greeting line: greeting, two spaces, name and number.
QString userLine(const QString& greeting, const EmployeeRow& e);
// A temporary number whose tglexp lies before the server date.
bool isExpiredTemporary(const QString& nip, const QDate& serverDate);
// The face photo stored for an employee (empty when there is none).
QByteArray storedFace(const QString& nip);
QByteArray storedFace(const Connection& user, const QString& nip);
// The user level of the employee's user id, in this branch's database or,
// for an employee of another branch, in that branch's; 9 when unknown.
int registrationLevel(const EmployeeRow& e);
int registrationLevel(const EmployeeRow& e, const AttendanceTarget& target);
