#pragma once
#include <QString>

// Checks of a typed code against its code table on cnAR. Each gives the code
// the text box should hold: the code as typed when it exists, otherwise the
// one picked in the browse window among the codes starting with it, or ""
// when the window is closed without a pick. The typed code is only ever a
// bound value; one longer than its column is refused with a message ("").
QString validCABANGNUM(const QString& code);   // branch codes starting with a digit
QString validCABANGALPHA(const QString& code); // branch codes not starting with a digit
QString validPOSSALES(const QString& branch, const QString& code);
QString validKOLEKTOR(const QString& code); // trims before the exact match
QString validSURVEYOR(const QString& code);
