#pragma once
#include <QString>

// Something other than a plain file standing where a picture goes: a
// folder, or a link to a file elsewhere (which the program must never
// write through). The rows name it "folder" or "link".
namespace BlockedFile {
// The columns "standing" and "reason" (the program's words for it), a row
// for each way.
void addRows();
// Puts the folder, or the link to outside, at path.
bool place(const QString& standing, const QString& path, const QString& outside);
// Takes it away again, so a plain file can go there.
bool clear(const QString& standing, const QString& path);
} // namespace BlockedFile
