#pragma once
#include <QString>

// The contract number (NOPK) as both document windows take it.

// Characters the NOPK columns hold; the number boxes take no more.
inline constexpr int kContractNumberLength = 12;

// True when the text is one or more digits and nothing else.
bool isContractNumber(const QString& text);

// The number a typed text stands for: "" when empty; under nine characters
// the branch number followed by the text as a number of at least seven
// digits ("345" -> branch + "0000345", "01234567" -> branch + "1234567");
// nine characters or more as typed. The text is trimmed first.
QString completeNOPK(const QString& typed, const QString& branchNumber);
