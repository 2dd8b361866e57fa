#pragma once
#include "attendance/attendancerules.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>

// The templates one touch is matched against, in the order that decides who
// is recognised: the active rows of the cross-branch list DATAKARYAWAN2, then
// the branch's active DATAKARYAWAN rows; within a row finger1, then finger2.
struct Gallery {
    QList<EmployeeRow> employees;
    QList<QByteArray> templates;  // what the reader gets
    QList<int> owner;             // for each template, its employee
    QDateTime serverClock;        // read with the rows (invalid when none came)
    int skipped = 0;              // stored texts that are not template text

    const EmployeeRow& employeeOf(int templateIndex) const { return employees.at(owner.at(templateIndex)); }
};

// Reads the gallery afresh through cnUSER in one statement.
Gallery readGALLERY();
// Whether a stored finger holds template text (hexadecimal digits in pairs).
bool isTemplateText(const QString& text);

// "SELAMAT PAGI" / "SIANG" / "SORE" / "MALAM" for a local time of day.
QString greetingFor(const QTime& local);
// The greeting line: greeting, two spaces, name and number.
QString userLine(const QString& greeting, const EmployeeRow& e);
// A temporary number whose tglexp lies before the server date.
bool isExpiredTemporary(const QString& nip, const QDate& serverDate);
// The face photo stored for an employee (empty when there is none).
QByteArray storedFace(const QString& nip);
// The user level of the employee's user id, in this branch's database or,
// for an employee of another branch, in that branch's; 9 when unknown.
int registrationLevel(const EmployeeRow& e);
