#include "attendance/galleryrefresh.h"
#include "attendance/gallerysnapshot.h"
#include "attendance/stationjournal.h"
#include "data/sql.h"
#include "devices/simulatedreader.h"
#include "shell/globals.h"
#include "support/testdb.h"

#include <QSignalSpy>
#include <QtTest>

// The station's gallery brought up to date by reading only the rows that
// changed (told by the change counters, or by a signature per row where
// there are none), and kept in the station file row by row, on the demo branch.
namespace {
QString hex(const QString& identity)
{
    return encodeFINGER(SimulatedReader::templateFor(identity));
}

// The rows of a gallery as "list:NIP", in order.
QStringList keys(const Gallery& g)
{
    QStringList out;
    for (const GalleryRow& r : g.rows)
        out << QString::number(r.employee.karyawan2 ? 1 : 2) + u':' + r.employee.nip;
    return out;
}

QStringList prints(const Gallery& g)
{
    QStringList out;
    for (int i = 0; i < g.size(); ++i)
        out << QString::fromLatin1(g.prints->at(i).bytes());
    return out;
}

const GalleryRow* rowOf(const Gallery& g, const QString& nip)
{
    for (const GalleryRow& r : g.rows)
        if (r.employee.nip == nip)
            return &r;
    return nullptr;
}
} // namespace

class tst_galleryrefresh : public QObject {
    Q_OBJECT
private slots:
    void firstReadThenNothingChanged();
    void onlyChangedRowsAreRead_data();
    void onlyChangedRowsAreRead();
    void workerKeepsLastGalleryWhenRefreshFails();
    void previousStationFileIsTakenOver();
};

void tst_galleryrefresh::firstReadThenNothingChanged()
{
    TestEnv env;
    env.openBranch();
    RefreshStats first, again;
    QDateTime clock;
    const GalleryPtr g = refreshGallery(cnUSER, gKODECAB, nullptr, &first, &clock);
    QCOMPARE(clock, QDateTime(QDate(2026, 12, 14), QTime(8, 0)));
    // Clock, then every active row in one statement.
    QCOMPARE(first.statements, 3);
    QCOMPARE(first.fetched, int(g->rows.size()));
    QCOMPARE(first.added, first.fetched);
    // Cross-branch rows first, each list by number; the unenrolled are kept
    // (so they are not read again) but give no print.
    QCOMPARE(keys(*g).first(), QStringLiteral("1:9000001"));
    QVERIFY(rowOf(*g, QStringLiteral("1010007")));
    QVERIFY(!rowOf(*g, QStringLiteral("1010007"))->finger1);
    QVERIFY(!rowOf(*g, QStringLiteral("1010006"))); // inactive
    QCOMPARE(prints(*g).first(), QStringLiteral("SIMFP:9000001:1"));
    QCOMPARE(g->size(), 18);
    QCOMPARE(g->employeeOf(2).nip, QStringLiteral("9000002"));

    // Nothing changed: the same gallery, three small statements, no row read.
    const qint64 before = statementCount();
    QCOMPARE(refreshGallery(cnUSER, gKODECAB, g, &again), g);
    QCOMPARE(statementCount() - before, 3);
    QCOMPARE(again.statements, 3);
    QCOMPARE(again.fetched, 0);
    QCOMPARE(again.signatures, int(g->rows.size()));
    QVERIFY(again.bytes < first.bytes);
}

void tst_galleryrefresh::onlyChangedRowsAreRead_data()
{
    QTest::addColumn<bool>("counters"); // false: as where the schema keeps none
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("fetched"); // -1: not even the signatures are read
    QTest::addColumn<int>("added");
    QTest::addColumn<int>("changed");
    QTest::addColumn<int>("removed");
    QTest::addColumn<QString>("nip");     // the row to look at afterwards
    QTest::addColumn<QString>("finger1"); // its first print then ("" none, "-" row gone)
    for (const bool counters : {true, false}) {
        auto newRow = [counters](const char* name) -> QTestData& {
            return QTest::addRow("%s, %s", name, counters ? "counters" : "signatures") << counters;
        };
        newRow("a template re-enrolled")
            << QStringLiteral("UPDATE DATAKARYAWAN SET finger1 = '%1' WHERE nip = '1010003'").arg(hex("1010003:9")) << 1
            << 0 << 1 << 0 << "1010003"
            << "SIMFP:1010003:9";
        newRow("a first finger enrolled")
            << QStringLiteral("UPDATE DATAKARYAWAN SET finger1 = '%1' WHERE nip = '1010007'").arg(hex("1010007:1")) << 1
            << 0 << 1 << 0 << "1010007"
            << "SIMFP:1010007:1";
        newRow("a cross-branch template removed")
            << QStringLiteral("UPDATE DATAKARYAWAN2 SET FINGER1 = NULL WHERE NIP = '9000002'") << 1 << 0 << 1 << 0
            << "9000002"
            << "";
        newRow("a name corrected") << QStringLiteral(
                                          "UPDATE DATAKARYAWAN SET namakaryawan = 'AGUS P.' WHERE nip = '1010003'")
                                   << 1 << 0 << 1 << 0 << "1010003"
                                   << "SIMFP:1010003:1";
        // Two rows written by one statement: both are seen.
        newRow("two employees in one statement")
            << QStringLiteral("UPDATE DATAKARYAWAN SET namakaryawan = namakaryawan || '.' WHERE nip IN ('1010001', "
                              "'1010003')")
            << 2 << 0 << 2 << 0 << "1010003"
            << "SIMFP:1010003:1";
        newRow("deactivated") << QStringLiteral("UPDATE DATAKARYAWAN SET aktif = '1' WHERE nip = '1010002'") << 0 << 0
                              << 0 << 1 << "1010002"
                              << "-";
        newRow("deleted") << QStringLiteral("DELETE FROM DATAKARYAWAN2 WHERE NIP = '9000001'") << 0 << 0 << 0 << 1
                          << "9000001"
                          << "-";
        newRow("a new employee between two others")
            << QStringLiteral(
                   "INSERT INTO DATAKARYAWAN (cabang, nip, namakaryawan, aktif, finger1) VALUES ('101', '1010002A', "
                   "'BARU', '0', '%1')")
                   .arg(hex("1010002A:1"))
            << 1 << 1 << 0 << 0 << "1010002A"
            << "SIMFP:1010002A:1";
        newRow("another branch's row changed")
            << QStringLiteral("UPDATE DATAKARYAWAN SET finger1 = '%1' WHERE cabang <> '101'").arg(hex("X:1")) << 0 << 0
            << 0 << 0 << "1010003"
            << "SIMFP:1010003:1";
        // The employee tables' change counters did not move: no signature is read.
        newRow("only attendance written")
            << QStringLiteral(
                   "INSERT INTO ABSENKARYAWAN (CABANG, NIP, TANGGAL) VALUES ('101', '1010003', '2026-12-14')")
            << -1 << 0 << 0 << 0 << "1010003"
            << "SIMFP:1010003:1";
    }
}

void tst_galleryrefresh::onlyChangedRowsAreRead()
{
    QFETCH(bool, counters);
    QFETCH(QString, sql);
    QFETCH(int, fetched);
    QFETCH(int, added);
    QFETCH(int, changed);
    QFETCH(int, removed);
    QFETCH(QString, nip);
    QFETCH(QString, finger1);
    TestEnv env;
    env.openBranch();
    RefreshStats first, stats;
    QString mark;
    QString* marked = counters ? &mark : nullptr;
    const GalleryPtr before = refreshGallery(cnUSER, gKODECAB, nullptr, &first, nullptr, marked);
    QVERIFY(!counters || !mark.isEmpty());
    // The station file holds the gallery as first read.
    const QString file = env.dir() + QStringLiteral("/station.journal");
    StationJournal journal(file, QStringLiteral("tst-snapshot"));
    GallerySnapshotWriter writer(journal.connection());
    const SnapshotWrite whole = writer.save(*before, QDateTime(QDate(2026, 12, 14), QTime(8, 0)));
    QCOMPARE(whole.written, int(before->rows.size()));
    QCOMPARE(whole.removed, 0);

    TestEnv::exec(cnUSER, sql);
    const GalleryPtr after = refreshGallery(cnUSER, gKODECAB, before, &stats, nullptr, marked);
    QCOMPARE(stats.fetched, qMax(fetched, 0));
    QCOMPARE(stats.added, added);
    QCOMPARE(stats.changed, changed);
    QCOMPARE(stats.removed, removed);
    if (counters) {
        // Clock, expiry of temporary numbers, change counters, the numbers
        // of the rows changed since, and those rows of the one list they are in.
        QCOMPARE(stats.signatures, 0);
        QCOMPARE(stats.statements, fetched < 0 ? 3 : 5);
        QCOMPARE(stats.changeNumbers > 0, fetched >= 0);
    } else {
        // Clock, expiry, signatures, and one statement per list with rows to read.
        QCOMPARE(stats.signatures, int(before->rows.size()) - removed + added);
        QCOMPARE(stats.statements, 3 + (fetched > 0 ? 1 : 0));
    }
    // Far less is read than the whole gallery.
    QVERIFY2(stats.bytes < first.bytes, qPrintable(QStringLiteral("%1 of %2").arg(stats.bytes).arg(first.bytes)));
    if (fetched <= 0 && added + changed + removed == 0)
        QCOMPARE(after, before);

    // The gallery is the one a fresh read gives, in the same order...
    const GalleryPtr fresh = refreshGallery(cnUSER, gKODECAB, nullptr);
    QCOMPARE(keys(*after), keys(*fresh));
    QCOMPARE(prints(*after), prints(*fresh));
    const GalleryRow* row = rowOf(*after, nip);
    if (finger1 == u'-') {
        QVERIFY(!row);
    } else {
        QVERIFY(row);
        QCOMPARE(row->finger1 ? QString::fromLatin1(row->finger1->bytes()) : QString(), finger1);
        QCOMPARE(row->employee.nama, rowOf(*fresh, nip)->employee.nama);
    }
    // ...and the rows that did not change are the very ones decoded before.
    for (const GalleryRow& r : after->rows) {
        const GalleryRow* old = rowOf(*before, r.employee.nip);
        if (old && old->signature == r.signature) {
            QCOMPARE(r.finger1.get(), old->finger1.get());
            QCOMPARE(r.finger2.get(), old->finger2.get());
        }
    }

    // The station file: only the rows that changed are written, or removed.
    const SnapshotWrite step = writer.save(*after, QDateTime(QDate(2026, 12, 14), QTime(8, 1)));
    QCOMPARE(step.written, added + changed);
    QCOMPARE(step.removed, removed);
    QVERIFY2(step.bytes <= (whole.bytes / before->rows.size()) * 3 * (added + changed + removed) + 100,
             qPrintable(QStringLiteral("%1 of %2").arg(step.bytes).arg(whole.bytes)));
    // A start without the server from it recognises the very fingers the live gallery has.
    const GallerySnapshot kept = loadGallerySnapshot(journal.connection());
    QVERIFY(kept.gallery);
    QCOMPARE(kept.serverClock, QDateTime(QDate(2026, 12, 14), QTime(8, 1)));
    QCOMPARE(keys(*kept.gallery), keys(*after));
    QCOMPARE(prints(*kept.gallery), prints(*after));
    QCOMPARE(kept.gallery->owner, after->owner);
    for (int i = 0; i < after->rows.size(); ++i) {
        QCOMPARE(kept.gallery->rows.at(i).employee.nama, after->rows.at(i).employee.nama);
        QCOMPARE(kept.gallery->rows.at(i).employee.cabang, after->rows.at(i).employee.cabang);
        QVERIFY(kept.gallery->rows.at(i).signature == after->rows.at(i).signature);
    }
    // And a station started from it goes on from there, reading only what changed.
    RefreshStats seeded;
    QCOMPARE(keys(*refreshGallery(cnUSER, gKODECAB, kept.gallery, &seeded)), keys(*fresh));
    QCOMPARE(seeded.fetched, 0);
}

void tst_galleryrefresh::workerKeepsLastGalleryWhenRefreshFails()
{
    TestEnv env;
    env.openBranch();
    GalleryRefresher refresher(cnUSER, gKODECAB);
    QSignalSpy refreshed(&refresher, &GalleryRefresher::refreshed);
    QSignalSpy failed(&refresher, &GalleryRefresher::failed);
    refresher.request();
    QVERIFY(refreshed.wait(5000));
    QCOMPARE(refreshed.takeFirst().at(0).toBool(), true);
    const GalleryPtr first = refresher.current();
    QVERIFY(first && first->size() == 18);

    // Asked again while busy: one more refresh follows, none is lost.
    TestEnv::exec(cnUSER, QStringLiteral("UPDATE DATAKARYAWAN SET finger2 = NULL WHERE nip = '1010001'"));
    refresher.request();
    refresher.request();
    QTRY_VERIFY(!refresher.isBusy() && refreshed.size() >= 1);
    QCOMPARE(refresher.current()->size(), 17);
    const GalleryPtr second = refresher.current();

    // An employee of each list changes while one list cannot be read.
    TestEnv::exec(cnUSER, QStringLiteral("UPDATE DATAKARYAWAN SET namakaryawan = 'AGUS P.' WHERE nip = '1010003'"));
    TestEnv::exec(cnUSER, QStringLiteral("UPDATE DATAKARYAWAN2 SET NAMAKARYAWAN = 'LINTAS' WHERE NIP = '9000002'"));
    TestEnv::exec(cnUSER, QStringLiteral("ALTER TABLE DATAKARYAWAN2 RENAME TO GONE"));
    refresher.request();
    QVERIFY(failed.wait(5000));
    QVERIFY(failed.at(0).at(0).toString().contains(QStringLiteral("DATAKARYAWAN2"), Qt::CaseInsensitive));
    QCOMPARE(refresher.current(), second);
    // The failed refresh left nothing behind: the change is still seen.
    TestEnv::exec(cnUSER, QStringLiteral("ALTER TABLE GONE RENAME TO DATAKARYAWAN2"));
    refreshed.clear();
    refresher.request();
    QVERIFY(refreshed.wait(5000));
    QCOMPARE(refreshed.takeFirst().at(0).toBool(), true);
    QCOMPARE(rowOf(*refresher.current(), QStringLiteral("1010003"))->employee.nama, QStringLiteral("AGUS P."));
    QCOMPARE(rowOf(*refresher.current(), QStringLiteral("9000002"))->employee.nama, QStringLiteral("LINTAS"));
    QCOMPARE(refresher.lastStats().fetched, 2);

    // Then nothing more is read while the employees stay as they are.
    refresher.request();
    QVERIFY(refreshed.wait(5000));
    QCOMPARE(refreshed.takeFirst().at(0).toBool(), false);
    QCOMPARE(refresher.lastStats().signatures, 0);
}

void tst_galleryrefresh::previousStationFileIsTakenOver()
{
    // A station file the previous version wrote: rows in their order, with
    // the stored templates.
    TestEnv env;
    const QString file = env.dir() + QStringLiteral("/station.journal");
    StationJournal journal(file, QStringLiteral("tst-old-snapshot"));
    const Connection& cn = journal.connection();
    TestEnv::exec(cn, QStringLiteral("CREATE TABLE SNAPSHOT (ORD INTEGER PRIMARY KEY, SRC INTEGER NOT NULL, NIP TEXT, "
                                     "NAMAKARYAWAN TEXT, USERID TEXT, USERID2 TEXT, DEPT TEXT, AOTAGIH1 TEXT, "
                                     "AOTAGIH2 TEXT, AOTAGIH3 TEXT, CABANG TEXT, SUMROW INTEGER, SUMF1 INTEGER, "
                                     "LENF1 INTEGER, SUMF2 INTEGER, LENF2 INTEGER, FINGER1 BLOB, FINGER2 BLOB)"));
    TestEnv::exec(cn, QStringLiteral("CREATE TABLE SNAPSHOTINFO (ID INTEGER PRIMARY KEY, SERVERCLOCK TEXT, "
                                     "OFFSETMS INTEGER, SKIPPED INTEGER)"));
    TestEnv::exec(cn, QStringLiteral("INSERT INTO SNAPSHOTINFO VALUES (1, '2026-12-14 07:30:00.000', -500, 1)"));
    const QString insert =
        QStringLiteral("INSERT INTO SNAPSHOT VALUES (?, ?, ?, ?, '', '', 'FIN', '', '', '', ?, 1, 2, "
                       "3, 4, 5, ?, ?)");
    TestEnv::exec(cn, insert,
                  {0, 1, QStringLiteral("9000001"), QStringLiteral("LINTAS"), QStringLiteral("102"),
                   QByteArray("SIMFP:9000001:1"), QVariant(QMetaType(QMetaType::QByteArray))});
    TestEnv::exec(cn, insert,
                  {1, 2, QStringLiteral("1010003"), QStringLiteral("AGUS"), QStringLiteral("101"),
                   QByteArray("SIMFP:1010003:1"), QByteArray("SIMFP:1010003:2")});

    const GallerySnapshot kept = loadGallerySnapshot(cn);
    QVERIFY(kept.gallery);
    QCOMPARE(kept.serverClock, QDateTime(QDate(2026, 12, 14), QTime(7, 30)));
    QCOMPARE(kept.clockOffsetMs, -500);
    QCOMPARE(keys(*kept.gallery), QStringList({"1:9000001", "2:1010003"}));
    QCOMPARE(prints(*kept.gallery), QStringList({"SIMFP:9000001:1", "SIMFP:1010003:1", "SIMFP:1010003:2"}));
    QCOMPARE(kept.gallery->rows.at(1).employee.nama, QStringLiteral("AGUS"));
    QCOMPARE(kept.gallery->skipped, 1);
    // Taken over once: the old table is gone, and the file reads the same again.
    QCOMPARE(TestEnv::scalar(cn, QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'SNAPSHOT'")).toInt(),
             0);
    QCOMPARE(prints(*loadGallerySnapshot(cn).gallery), prints(*kept.gallery));
}

QTEST_MAIN(tst_galleryrefresh)
#include "tst_galleryrefresh.moc"
