#pragma once
#include "data/connection.h"

#include <QSqlField>

// ADO field type codes, the vocabulary the empty-value rules are written in.
namespace Ado {
enum Type {
    Empty = 0, SmallInt = 2, Integer = 3, Single = 4, Double = 5, Currency = 6, Date = 7, BSTR = 8,
    Boolean = 11, Variant = 12, Decimal = 14, TinyInt = 16, BigInt = 20, Binary = 128, Char = 129,
    WChar = 130, Numeric = 131, DBDate = 133, DBTime = 134, DBTimeStamp = 135, VarChar = 200,
    LongVarChar = 201, VarWChar = 202, LongVarWChar = 203, VarBinary = 204, LongVarBinary = 205
};
}

// The ADO type of a column of a result. The embedded database reports dates
// as text, so there the table's declared type decides.
int adoTypeOf(const Connection& cn, const QString& table, const QSqlField& field);
