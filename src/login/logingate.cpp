/*
 * Decides who may log in and which module they get, using the user tables. checkUSER screens a
 * typed name. checkPASSWORD matches its password. admit picks the module from the PasswordCheck it
 * returns, and moduleKind names that module's window. Branch users are read from TBLUSER and
 * GENERATE through cnAR, and head-office users from TBLUSER2 through cnUSER. Branch users of level
 * 2 or more also need a GENERATE row stamped with today's server date. The password step expects
 * the level that checkUSER found.
 */
#include "login/logingate.h"

#include "data/sql.h"
#include "data/utility.h"
#include "shell/globals.h"
#include "shell/installation.h"
#include "shell/scramble.h"

#include <QSqlQuery>

namespace LoginGate {
namespace {
// A row without a level must not read as level 0 (admin, no attendance):
// it gets the most restricted level instead.
constexpr int kUnknownLevel = 32767;

int levelOf(const QVariant& v)
{
    // A Null level becomes kUnknownLevel, which admit treats as restricted; any other value goes
    // through toInt16.
    return v.isNull() ? kUnknownLevel : toInt16(v);
}

bool flagOf(const QVariant& v)
{
    return !v.isNull() && v.toBool();
}

bool matches(const QString& typed, const QString& stored)
{
    // Only the typed side is trimmed here; the stored side arrives trimmed from the readers and is
    // unscrambled with the installation's key before comparing.
    return trimSpaces(typed) == unscrambleTEXT(stored, Installation::current().scrambleKey);
}
} // namespace

BranchUser readBranchUser(const QString& userId)
{
    BranchUser u;
    QSqlQuery q = runQuery(cnAR,
                           QStringLiteral("SELECT level, password, accAPPLCS, accBPKB FROM TBLUSER "
                                          "WHERE namauser = ?"),
                           {userId});
    if (!q.next())
        return u;
    u.found = true;
    u.level = levelOf(q.value(0));
    u.password = trimSpaces(q.value(1).toString());
    u.cs = flagOf(q.value(2));
    u.bpkb = flagOf(q.value(3));
    return u;
}

HeadOfficeUser readHeadOfficeUser(const QString& userId)
{
    HeadOfficeUser u;
    QSqlQuery q = runQuery(cnUSER, QStringLiteral("SELECT ilevel, password FROM TBLUSER2 WHERE userid = ?"), {userId});
    if (!q.next())
        return u;
    u.found = true;
    u.level = levelOf(q.value(0));
    u.password = trimSpaces(q.value(1).toString());
    return u;
}

bool stampedOn(const QString& nmkomputer, const QDate& day)
{
    const QString stamp = nmkomputer.trimmed();
    const QString date = day.toString(QStringLiteral("dd-MM-yyyy"));
    // The date must be followed by the end of the stamp or by a space, so a date with further
    // characters glued straight onto it does not count as today.
    return stamp.startsWith(date) && (stamp.size() == date.size() || stamp.at(date.size()) == u' ');
}

Attendance readAttendance(const QString& userId)
{
    Attendance a;
    const QDate today = getSERVERDATE().date();
    QSqlQuery q =
        runQuery(cnAR, QStringLiteral("SELECT mykey, password, nmkomputer FROM GENERATE WHERE userid = ?"), {userId});
    if (!q.next())
        return a;
    a.found = true;
    a.key = q.value(0).toString();
    a.password = trimSpaces(q.value(1).toString());
    // A missing row keeps today false, which both checks report as NoAttendance.
    a.today = stampedOn(q.value(2).toString(), today);
    return a;
}

UserCheck checkUSER(const QString& userId)
{
    UserCheck c;
    // An empty name stays Accepted with an empty key, so the Key box is left as it was.
    if (userId.isEmpty())
        return c;
    if (!getQUOTE(userId).isEmpty()) {
        c.result = UserCheck::InvalidName;
        return c;
    }
    // Head-office names are looked up first, win over a branch row of the same name and need no
    // attendance.
    if (readHeadOfficeUser(userId).found) {
        c.headOffice = true;
        c.key = QStringLiteral("PUSAT");
        return c;
    }
    const BranchUser u = readBranchUser(userId);
    if (!u.found) {
        c.result = UserCheck::Unknown;
        return c;
    }
    c.levelRead = true;
    c.level = u.level;
    if (u.level < 2) {
        c.key = u.level == 0   ? QStringLiteral("ADMIN")
                : u.level == 1 ? QStringLiteral("REGIONAL")
                               : QStringLiteral("MANAGER");
        return c;
    }
    const Attendance a = readAttendance(userId);
    if (!a.today) {
        c.result = UserCheck::NoAttendance;
        return c;
    }
    c.key = a.key;
    return c;
}

PasswordCheck checkPASSWORD(const QString& userId, const QString& password, int userLevel)
{
    PasswordCheck c;
    const BranchUser u = readBranchUser(userId);
    if (u.found) {
        c.level = u.level;
        c.cs = u.cs;
        c.bpkb = u.bpkb;
        QString stored;
        // The stored password is picked by the level passed in from the user step, not the row's
        // own level: level 1 or below uses TBLUSER, higher uses today's GENERATE row.
        if (userLevel <= 1) {
            stored = u.password;
        } else {
            const Attendance a = readAttendance(userId);
            if (!a.today) {
                c.result = PasswordCheck::NoAttendance;
                return c;
            }
            stored = a.password;
        }
        if (!matches(password, stored)) {
            c.result = PasswordCheck::WrongPassword;
            return c;
        }
        // Only a branch user's success marks the GENERATE row; head-office logins leave it
        // untouched.
        execSQL(cnAR, QStringLiteral("UPDATE GENERATE SET status = ? WHERE userid = ?"),
                {QStringLiteral("IN"), userId});
        c.result = PasswordCheck::Ok;
        return c;
    }
    const HeadOfficeUser h = readHeadOfficeUser(userId);
    if (!h.found) {
        c.result = PasswordCheck::Unknown;
        return c;
    }
    c.level = h.level;
    c.result = matches(password, h.password) ? PasswordCheck::Ok : PasswordCheck::WrongPassword;
    return c;
}

Decision admit(const PasswordCheck& check, int nBAG)
{
    // Level 3 and above needs the row's right: level 3 without accAPPLCS gets NoRightCS for nBAG
    // 0, while level 2 opens it whatever the flag. The recap refuses every restricted level, and 9
    // and 32767 count as restricted.
    const bool restricted = check.level >= 3;
    if (nBAG == ModuleCS)
        return restricted && !check.cs ? Decision::NoRightCS : Decision::OpenCS;
    if (nBAG == ModuleBPKB)
        return restricted && !check.bpkb ? Decision::NoRightBPKB : Decision::OpenBPKB;
    if (nBAG == ModuleRekap)
        return restricted ? Decision::NoRightRekap : Decision::OpenRekap;
    return Decision::None;
}

QString moduleKind(Decision d)
{
    // Refusals and None fall to the default and give an empty kind.
    switch (d) {
    case Decision::OpenCS:
        return QStringLiteral("formCS");
    case Decision::OpenBPKB:
        return QStringLiteral("formBPKB");
    case Decision::OpenRekap:
        return QStringLiteral("formREKAPABSEN");
    default:
        return {};
    }
}

} // namespace LoginGate
