#pragma once
#include "data/connection.h"
#include "data/recordset.h"

#include <QDateTime>
#include <QVariant>

class QTableWidget;
class QWidget;

// The small database and input helpers every window uses. Conditions carry
// "?" placeholders; their values are bound, never written into the SQL.
QVariant getVALUE(const Connection& cn, const QString& table, const QString& condition,
                  const QVariantList& values, const QString& column);
QVariant emptyVALUE(int adoType);
QDateTime getSERVERDATE();  // always the clock of cnAR
QVariant getPARAMETER(const Connection& cn, const QString& name, const QString& number,
                      const QString& table);
bool hasROWS(const Connection& cn, const QString& table);
bool isEXIST(const Connection& cn, const QString& table, const QString& condition,
             const QVariantList& values = {});
void closeRS(RecordsetPtr& rs);
// Digits and control keys pass; Enter moves the focus on from `from` and is
// consumed; anything else gives 0 (not typed).
int onlyNUMBER(int keyCode, QWidget* from = nullptr);
// Moves the focus on from `from` as a Tab keystroke would.
void sendTAB(QWidget* from);
void colorROW(QTableWidget* grid, int row);
QDateTime addMONTH(const QDateTime& date, int months);
QString getQUOTE(const QString& text);
bool pingHOST(const QString& host);

// A column value as a date and time: QDateTime, QDate or the text forms the
// tables hold. Anything else (Null, "", "__/__/____") fails as a type mismatch.
QDateTime toDateTimeValue(const QVariant& v);
// The same for the date part alone.
QDate toDateValue(const QVariant& v);
