#pragma once
#include "attendance/identification.h"
#include "data/connection.h"

#include <QDateTime>
#include <QObject>

#include <memory>

class QThread;

using GalleryPtr = std::shared_ptr<const Gallery>;

// What one refresh read, for tests and measurements.
struct RefreshStats {
    int statements = 0;
    int signatures = 0;    // rows of the signature statement
    int changeNumbers = 0; // employee numbers the change counters named
    int fetched = 0;       // full rows read
    qint64 bytes = 0;      // size of every value received
    int added = 0;         // rows new to the gallery (all of them the first time)
    int changed = 0;
    int removed = 0;       // rows gone, or no longer active
    qint64 databaseNs = 0; // time inside the database: statements run and rows fetched
    // Keeping the new gallery in the station file (nothing when none is kept).
    int snapshotRows = 0;     // rows written or removed there
    qint64 snapshotBytes = 0; // size of the values written there
    qint64 snapshotNs = 0;
};

// Brings a gallery up to date through cn, on whatever thread owns cn: one
// statement reads the server clock, one the expiry of temporary numbers, one
// the employee tables' change counters where the schema keeps them (then
// nothing more when they are as *changeMark, current's, says; otherwise the
// numbers of the rows changed since, and those rows in full). Where there
// are no counters, one statement reads a signature per active row, then
// only new or changed rows are read in full.
// Gives current itself when nothing changed (null current: everything is
// new) and the returned gallery's mark in *changeMark. Throws AppError.
GalleryPtr refreshGallery(const Connection& cn, const QString& branch, const GalleryPtr& current,
                          RefreshStats* stats = nullptr, QDateTime* serverClock = nullptr,
                          QString* changeMark = nullptr);

// Keeps the station's gallery fresh on a thread of its own with a
// connection of its own, so the user-interface thread never waits for the
// database. The gallery it hands out never changes; a refresh makes a new
// one. A refresh that fails keeps the last gallery.
class GalleryRefresher : public QObject {
    Q_OBJECT
public:
    // Reads the database source has open, for the branch given.
    GalleryRefresher(const Connection& source, const QString& branch, QObject* parent = nullptr);
    ~GalleryRefresher() override;

    // The latest gallery (null until the first refresh has come back).
    GalleryPtr current() const { return m_current; }
    // Starts a refresh, or asks for one more after the one running.
    void request();
    bool isBusy() const { return m_busy; }
    const RefreshStats& lastStats() const { return m_stats; }
    // Keeps every new gallery in the station file as well (empty: nowhere).
    void keepSnapshot(const QString& stationFile);
    // Starts from a gallery kept earlier, until the first refresh comes back
    // (it then reads only what changed since).
    void seed(const GalleryPtr& gallery);
    // The server clock as the last refresh read it (invalid before).
    QDateTime serverClock() const { return m_clock; }

signals:
    // A refresh came back; changed when current() is a new gallery.
    void refreshed(bool changed);
    void failed(const QString& why);

private:
    class Worker;
    void start();

    QThread* m_thread = nullptr;
    Worker* m_worker = nullptr;
    QString m_branch;
    GalleryPtr m_current;
    RefreshStats m_stats;
    QDateTime m_clock;
    QString m_snapshotFile;
    bool m_busy = false;
    bool m_again = false;
};
