#pragma once
#include <QList>
#include <QString>

// The lookups of the employee window: the NIP and user-id checks of a new
// employee, code descriptions and the branch's list. Every value is bound.

// What a NIP typed for a new employee meets.
struct NipCheck {
    enum Result { Taken, NotAtHr, AtHr };
    Result result = NotAtHr;
    QString cabang; // Taken: the branch of the row holding it
    QString nama;   // Taken: that row's name; AtHr: the head-office name
    QString dept;   // AtHr: the head-office department
};
// Checks the NIP against DATAKARYAWAN (every branch), then the head-office
// HR table (the linked server, or the attached HRD database on the
// embedded engine). An unreachable HR table fails with its description.
NipCheck checkNewNIP(const QString& nip);

// Whether a user id exists for the department: "FIN" in TBLUSER by
// namauser, any other in TBLUSERONLINE by userid (cnAR, as typed).
bool isKnownUserId(const QString& userid, const QString& dept);

// The description of a code in its table on cnAR; "" when there is none.
QString codeDescription(const QString& table, const QString& keyColumn, const QString& code);

// One line of the branch's list.
struct GridRow {
    QString nip, nama, userid, dept;
    QString posko; // the description of the posko code
};
// The branch's employees by NIP, inactive ones included. A posko
// description is looked up once per distinct code, not once per row.
QList<GridRow> branchEmployees(const QString& branch);
