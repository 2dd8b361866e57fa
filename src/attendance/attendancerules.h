#pragma once
#include "data/connection.h"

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

// Where a touch is written and as which station: the user and AR databases,
// the connection another branch's AR database is opened on for a key there,
// the login that opens it, the branch the station stands in and its offset
// from the server clock.
struct AttendanceTarget {
    const Connection* user = nullptr;
    const Connection* ar = nullptr;
    Connection* other = nullptr;
    QString uid, pwd, server;
    QString branch;
    int interval = 0;
    // The program's connections and values (cnUSER, cnAR, cnOTHER, gKODECAB...).
    static AttendanceTarget program();
};

// The login a worker thread opens its own connections with.
struct ServerLogin {
    QString uid, pwd, server;
    QString userDatabase, arDatabase;
    // The program's (gUID, gPWD, gSERVER, the user database and gDBAR1).
    static ServerLogin program();
};

// A day key: 2 lower-case letters, 3 digits, 5 upper-case letters, drawn
// from the system's cryptographic source.
QString generateKEY();

// The branch's local time: the server clock plus interval (default gINTERVAL) hours.
QDateTime localTime(const QDateTime& server);
QDateTime localTime(const QDateTime& server, int interval);
// "IN" or "OUT" for a touch; the weekend follows the server date, the
// boundary the local time of day.
QString attendanceDirection(const QDateTime& server);
QString attendanceDirection(const QDateTime& server, int interval);
// "" up to 08:01 local, else the time past 08:00 as "HH:mm".
QString latenessText(const QTime& local);

// Records one identified touch: the day's ABSENKARYAWAN row, then the day
// key of finance staff or the collector codes of the others. A failing
// statement throws; the ones before it stay done. again: the touch may have
// been applied before (its writes done, their end not recorded); it then
// leaves the same rows (only the day key drawn anew).
void insDATA(const EmployeeRow& e, const QDateTime& server, const AttendanceTarget& target, bool again = false);
void insDATA(const EmployeeRow& e, const QDateTime& server); // on the program's connections
void insDATA(const EmployeeRow& e);                          // at the server clock of the moment

// Opens cnOTHER on the AR database of branchCode. Close it right after use,
// e.g. with OtherBranch below.
void openDBL(const QString& branchCode);
// Opens cn on the AR database of branchCode with the target's login.
void openDBL(Connection& cn, const QString& branchCode, const AttendanceTarget& target);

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
