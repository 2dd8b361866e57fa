#pragma once
#include <QString>

// The keys of section "Setup".
namespace SetupKey {
inline const QString SERVER = QStringLiteral("SERVER");
inline const QString DBAR1 = QStringLiteral("DBAR1");
inline const QString UID = QStringLiteral("UID");
inline const QString PWD = QStringLiteral("PWD");
inline const QString COMPLETE = QStringLiteral("COMPLETE");
} // namespace SetupKey

// Makes path a file only its owner can read and write, before and after
// secrets are written into it: created so when missing, narrowed when
// others could read it, then checked. A link is refused. Fails with a
// description. (On Windows the folder's access list guards it instead.)
void keepOwnerOnly(const QString& path);

// The program's only access to the per-user settings store: application
// gAPPNAME, section "Setup".
class tvrPARM {
public:
    static tvrPARM& instance();

    bool isError() const { return m_error; }
    QString getError() const { return m_errorText; }
    QString getRParm(const QString& psKey, const QString& psDefault) const;
    void setRParm(const QString& psKey, const QString& psVal);
    void removeRAllParm();                  // fails when nothing is stored
    void removeRParm(const QString& psKey); // fails when the key is not stored

    // Where the store lives: the user's own store, or (demo and tests) an INI
    // scope in a folder of their own.
    static void useFolder(const QString& folder);
    // The store's file (on Windows the user's store is the registry).
    QString fileName() const;

private:
    bool m_error = false;
    QString m_errorText;
};
