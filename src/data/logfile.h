#pragma once
#include <QString>
#include <QtGlobal>

// The program's log file: every message of every logging category, a line
// each ("time level category: text"), in <folder>/tamvira.log, readable by
// its owner only and kept to kFiles files of kMaxBytes (tamvira.log.1 is the
// one before, the oldest goes). Messages still reach the handler that was in
// place before (the standard error).
namespace LogFile {
inline constexpr qint64 kMaxBytes = 1024 * 1024;
inline constexpr int kFiles = 5;
inline constexpr auto kFileName = "tamvira.log";

// <the user's application data folder>/log.
QString defaultFolder();
// Starts writing into folder (defaultFolder() when empty) and returns the
// file's path. A folder that cannot be written is said once on the standard
// error; the program runs on, and the log starts when the folder can be
// written. A write that fails (a full disk) drops that line and is tried
// again a moment later; the first line after says how many were lost.
QString start(const QString& folder = {}, qint64 maxBytes = kMaxBytes);
// Closes the file and gives the messages back to the handler before.
void stop();
// The file written to (empty when stopped).
QString path();
} // namespace LogFile
