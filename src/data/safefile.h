#pragma once
#include <QByteArray>
#include <QString>

// The one way the program writes and reads whole files that a user or a
// table names (pictures, exports). A write either leaves the file holding
// exactly the new bytes or leaves the older file as it was:
// - the name must be a plain file in an existing folder: a link, a folder,
//   a pipe or a device standing there is refused, never written through;
// - the bytes go to a fresh temporary file created exclusively in the same
//   folder (a link placed there in the meantime is not followed), are
//   flushed to disk and their size checked;
// - only then does the temporary file take the name: a rename replaces
//   whatever entry has the name (a link included) instead of following it,
//   and the file under the name is checked to hold the whole size.
namespace SafeFile {

struct Result {
    bool ok = false;
    // Why not, in words the user can act on; the system's text follows in brackets.
    QString reason;
    explicit operator bool() const { return ok; }
};

[[nodiscard]] Result write(const QString& path, const QByteArray& bytes);

// Reads a regular file whole (a link to one is followed). A pipe, a device
// or a folder is refused before anything waits on it.
struct Read {
    bool ok = false;
    QByteArray bytes;
    QString reason;
    explicit operator bool() const { return ok; }
};
[[nodiscard]] Read read(const QString& path);

} // namespace SafeFile
