#pragma once
#include <QString>
#include <QStringList>

// What an installation configures instead of compiling it in: the secrets
// and server names, the database engine, the folders and the devices. Read
// once from the installation settings file.
struct Installation {
    QString scrambleKey;
    QStringList knownServers;   // 3 entries, scrambled
    QStringList knownPasswords; // 2 entries, scrambled
    QString defaultServer;
    QString defaultPassword;
    QString linkedServer; // where the head-office HR table is reached
    QString odbcDriver;
    QString engine;            // "sqlserver", "postgresql" or "sqlite"
    int port = 0;              // server's TCP port; 0: the driver's default
    QString dataDir;           // embedded database files
    QString documentRoot;      // holds <branch>/ and PICT/
    QString paramFile;         // the branch parameter file
    QString stationDir;        // the attendance station's own file; empty: beside the embedded databases
    QString settingsDir;       // a private settings scope (the demo's); empty = the user's
    QString reader;            // "simulated", "libfprint" or "virtual-image"
    QString camera;            // "testpattern" or "qt"
    int matchThreshold = 0;    // score (0..100) a touch needs to match a print; 0: the calibrated default
    int loginTimeout = 5;      // seconds to wait for a server to accept a login
    int connectionTimeout = 5; // seconds to wait for a server to answer a request
    int stationKeepDays = 90;  // days an applied touch stays in the station's journal
    // SQL Server: "yes" (the connection is encrypted), "no", or "strict" (TDS 8, ODBC Driver 18).
    QString encrypt = QStringLiteral("yes");
    // SQL Server: accept a server certificate this workstation does not trust.
    bool trustServerCertificate = false;

    bool embedded() const { return engine == QStringLiteral("sqlite"); }
    bool postgresql() const { return engine == QStringLiteral("postgresql"); }
    // The folder of the station's journal: stationDir, else the embedded
    // databases' folder, else the folder of the installation file.
    QString stationFolder() const;

    // Reads the file; relative folders are taken from the file's own folder.
    // Fails with a description when the file is missing or a secret is absent.
    static Installation load(const QString& path);
    // Writes every value to the file (folders as they are given, so a
    // relative folder stays relative to the file). Fails with a description.
    void save(const QString& path) const;
    // The installation in force; only setCurrent changes it.
    static const Installation& current();
    static void setCurrent(const Installation& i);

private:
    QString m_file; // where it was read from
};
