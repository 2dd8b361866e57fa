#pragma once
#include <QDateTime>
#include <QString>
#include <functional>

// The identified employee, as read from DATAKARYAWAN or DATAKARYAWAN2.
struct EmployeeRow {
    QString nip;
    QString nama;
    QString userid;
    QString userid2;
    QString dept;
    QString aotagih1;
    QString aotagih2;
    QString aotagih3;
    QString cabang;
    bool karyawan2 = false; // came from the cross-branch list DATAKARYAWAN2
};

// A day key: 2 lower-case letters, 3 digits, 5 upper-case letters, drawn
// from the system's cryptographic source.
QString generateKEY();

// The branch's local time: the server clock plus gINTERVAL hours.
QDateTime localTime(const QDateTime& server);
// "IN" or "OUT" for a touch; the weekend follows the server date, the
// boundary the local time of day.
QString attendanceDirection(const QDateTime& server);
// "" up to 08:01 local, else the time past 08:00 as "HH:mm".
QString latenessText(const QTime& local);

// Records one identified touch: the day's ABSENKARYAWAN row, then the day
// key of finance staff or the collector codes of the others. A failing
// statement throws; the ones before it stay done.
void insDATA(const EmployeeRow& e, const QDateTime& server);
void insDATA(const EmployeeRow& e); // at the server clock of the moment

// Opens cnOTHER on the AR database of branchCode. Close it right after use,
// e.g. with OtherBranch below.
void openDBL(const QString& branchCode);

// cnOTHER opened on a branch for the length of one scope.
class OtherBranch {
public:
    explicit OtherBranch(const QString& branchCode);
    ~OtherBranch();
    OtherBranch(const OtherBranch&) = delete;
    OtherBranch& operator=(const OtherBranch&) = delete;
};

// Test seam: runs between the check for a row of `table` and its insert,
// where another station's insert of the same key can land. Empty: nothing.
void setBeforeInsert(std::function<void(const QString& table)> hook);
