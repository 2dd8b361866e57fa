#pragma once
#include <QString>

// Enrolls, through libfprint's virtual image reader, every demo finger of
// the folder's user database whose stored template is still a simulated
// reader's: five impressions of the finger's synthetic print each, stored
// as the reader's print in place of the simulated template. Returns how
// many fingers were enrolled (0 when none was left). Fails with an AppError.
int enrollDemoPrints(const QString& dataDir);
