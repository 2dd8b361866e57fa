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
    // Called just before the day's attendance row is written: true before
    // this touch inserts it (the insert may then reach the server), false
    // when that insert was refused because another station's row was there.
    std::function<void(bool inserting)> beforeDayRow;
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
// statement throws; the ones before it stay done. Each write is decided by
// what the row holds against the touch's own moment, so touches applied in
// any order, or one applied again, leave the rows of the touches made in
// time order: the earliest clock-in as JAM (and TELAT from it), the latest
// repeated clock-in as JAM_IN, the latest clock-out as JAM_OUT, the key of
// the latest touch. inserted: this touch's insert of the day's row may have
// reached the server before; a row whose first clock-in is this very second
// and has no repeat is then taken as its own, not as a second touch.
void insDATA(const EmployeeRow& e, const QDateTime& server, const AttendanceTarget& target, bool inserted = false);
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
