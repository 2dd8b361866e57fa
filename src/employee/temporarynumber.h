#pragma once
#include "data/connection.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <functional>

// Temporary employee numbers: the branch code followed by six digits, one
// series per branch in TBLKARYAWAN_NONIK, valid for one calendar month.

// A number issued: the text and the dates written with it.
struct TemporaryNumber {
    QString nips;
    QDate issued;
    QDate expires; // one calendar month after issued, clipped to the month's end
};

// The number that follows the greatest of the branch on cnUSER. Reads only.
QString nextNIPS();
// The same on cn; within a write-locked transaction the read keeps its lock.
QString nextTemporaryNumber(const Connection& cn, const QString& branch);
// The number after nips: its last six characters (their leading digits)
// plus one, written with at least six digits after the branch code.
QString followingNumber(const QString& branch, const QString& nips);

// Issues the next number of the branch and records it with the employee's
// name, the issue date of `now` and the expiry a month later. Read and
// insert are one transaction that locks before reading, so two workstations
// never draw the same number; a number some row holds already is passed
// over. afterRead runs between the read and the insert (tests use it to
// interleave a second workstation).
TemporaryNumber issueTemporaryNumber(const Connection& cn, const QString& branch, const QString& name,
                                     const QDateTime& now, const std::function<void()>& afterRead = {});
