#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

// One employee of DATAKARYAWAN as the record panel holds it. Texts are
// kept as typed (untrimmed); an option group with no button selected is -1.
struct EmployeeRecord {
    QString nip;
    QString nama;
    QString userid;
    QString dept;    // "FIN", "MKT", or empty when no department button is selected
    int status = -1; // 0 Cabang, 1 Posko, 2 Pos Sales
    QString posko;
    QString possales;
    QString aokode;
    QString aotagih1;
    QString aotagih2;
    int aktif = -1; // 0 YA (active), 1 TIDAK
};

// The save's checks, in the order they run.
enum class SaveCheck { Passed, NipEmpty, NameEmpty, DeptEmpty, StatusEmpty, PoskoEmpty, PosSalesEmpty };
// The first check the record fails. With withoutNip the empty NIP was
// accepted (a new employee who gets a temporary number) and is not checked.
SaveCheck firstFailedCheck(const EmployeeRecord& r, bool withoutNip = false);

// The codes written: dept 'FIN' or 'MKT', status '0'-'2', aktif '0' or '1'.
QString deptCode(const EmployeeRecord& r);
QString statusCode(const EmployeeRecord& r);
QString aktifCode(const EmployeeRecord& r);

// The numeric value of a stored code as an option index, -1 when it is
// NULL or outside 0..last.
int optionIndex(const QVariant& stored, int last);

// The employee's row on cnUSER; nothing when there is none. NULL columns
// read as empty texts.
std::optional<EmployeeRecord> loadEmployee(const QString& nip);

// What a save did.
struct SaveOutcome {
    enum Result { Inserted, Updated, NipTaken };
    Result result = Inserted;
    QString takenCabang; // NipTaken: branch and name of the row holding the NIP
    QString takenNama;
};

// Writes the employee and its DATAIMGKARYAWAN row in one transaction on
// cnUSER: adding only inserts (a NIP held by then is refused, nothing
// written); changing updates the row (inserting it when it is gone) and
// leaves cabang, tanggal and userinput. photo, when given, becomes wajah;
// without it an existing wajah stays and a new photo row gets NULL. `now`
// is the server clock, `user` the user id written as the author.
SaveOutcome saveEmployee(const EmployeeRecord& r, bool adding, const std::optional<QByteArray>& photo,
                         const QDateTime& now, const QString& branch, const QString& user);
