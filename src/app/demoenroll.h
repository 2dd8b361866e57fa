#pragma once
#include <QString>

#include <functional>

// Told before each finger and once all are done; answers whether to go on.
using DemoEnrollProgress = std::function<bool(int done, int total)>;

// Enrolls, through libfprint's virtual image reader, every demo finger of
// the folder's user database whose stored template is still a simulated
// reader's: five impressions of the finger's synthetic print each, stored
// as the reader's print in place of the simulated template, one finger at a
// time, so that a start stopped half-way leaves whole fingers only and the
// next start enrolls the rest. Returns how many fingers were enrolled (0
// when none was left), or -1 when progress said to stop. Fails with an
// AppError.
int enrollDemoPrints(const QString& dataDir, const DemoEnrollProgress& progress = {});
