#pragma once
#include <QDate>
#include <QString>

// Who may open the consumer-photo, BPKB and attendance-recap modules. The window asks these
// routines and shows their answers; nothing here touches a widget.
namespace LoginGate {

// The recap is for the branch's heads only: levels 0 to 2.
enum Module { ModuleCS = 0, ModuleBPKB = 1, ModuleRekap = 2 };

// A branch user's row of TBLUSER (through cnAR).
struct BranchUser {
    bool found = false;
    int level = 0;     // a Null level reads as 0, as getVALUE gives it
    QString password;  // stored (scrambled) form, without leading and trailing spaces
    bool cs = false;   // accAPPLCS
    bool bpkb = false; // accBPKB
};
// A head-office user's row of TBLUSER2 (through cnUSER).
struct HeadOfficeUser {
    bool found = false;
    int level = 0;
    QString password;
};
// The user's GENERATE row, written by the fingerprint attendance.
struct Attendance {
    bool found = false;
    bool today = false; // its date is today's server date
    QString key;
    QString password; // stored (scrambled) form, without leading and trailing spaces
};

BranchUser readBranchUser(const QString& userId);
HeadOfficeUser readHeadOfficeUser(const QString& userId);
// Reads the server clock and the row; only a row stamped with today's server
// date counts as attendance, since rows of earlier days are never removed.
Attendance readAttendance(const QString& userId);
// nmkomputer starts with the server date as "dd-MM-yyyy".
bool stampedOn(const QString& nmkomputer, const QDate& day);

// Leaving the user box.
struct UserCheck {
    enum Result { Accepted, InvalidName, NoAttendance, Unknown };
    Result result = Accepted;
    QString key;            // what the "Key" box shows; empty when unchanged
    bool levelRead = false; // the name was found in TBLUSER
    int level = 0;          // its level then
    bool headOffice = false;
};
UserCheck checkUSER(const QString& userId);

// The password step; `userLevel` is the level the user box found (0 for a
// head-office name). On success the attendance row is marked "IN".
struct PasswordCheck {
    enum Result { Ok, WrongPassword, NoAttendance, Unknown };
    Result result = Unknown;
    // For the module step: the level (9 when neither table knows the user)
    // and the TBLUSER rights.
    int level = 9;
    bool cs = false;
    bool bpkb = false;
};
PasswordCheck checkPASSWORD(const QString& userId, const QString& password, int userLevel);

// Which module an admitted user gets, or which refusal (None: nBAG names no module).
enum class Decision { None, OpenCS, OpenBPKB, NoRightCS, NoRightBPKB, OpenRekap, NoRightRekap };
Decision admit(const PasswordCheck& check, int nBAG);
// The window kind a decision opens; empty for a refusal.
QString moduleKind(Decision d);

} // namespace LoginGate
