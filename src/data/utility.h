#pragma once
#include "data/connection.h"
#include "data/recordset.h"

#include <QDateTime>
#include <QVariant>

// The small database and input helpers every window uses. Conditions carry
// "?" placeholders; their values are bound, never written into the SQL.
QVariant getVALUE(const Connection& cn, const QString& table, const QString& condition, const QVariantList& values,
                  const QString& column);
QVariant emptyVALUE(int adoType);
QDateTime getSERVERDATE(); // always the clock of cnAR
QVariant getPARAMETER(const Connection& cn, const QString& name, const QString& number, const QString& table);
bool hasROWS(const Connection& cn, const QString& table);
bool isEXIST(const Connection& cn, const QString& table, const QString& condition, const QVariantList& values = {});
void closeRS(RecordsetPtr& rs);
QDateTime addMONTH(const QDateTime& date, int months);
QString getQUOTE(const QString& text);
// The text without leading and trailing spaces (U+0020 only): a tab, a line
// break or a no-break space is part of the text.
QString trimSpaces(const QString& text);
// A database value as a 16-bit integer: "Type mismatch" for NULL or no
// number, "Overflow" outside the range.
qint16 toInt16(const QVariant& v);
bool pingHOST(const QString& host);

// A column value as a date and time: QDateTime, QDate or the text forms the
// tables hold. Anything else (Null, "", "__/__/____") fails as a type mismatch.
QDateTime toDateTimeValue(const QVariant& v);
// The same for the date part alone.
QDate toDateValue(const QVariant& v);
