/*
 * Tests SafeFile::write and SafeFile::read against whatever already stands at the path: plain
 * files, symlinks, folders, fifos, devices, a missing parent and a full disk. Each write case
 * compares the returned ok flag and reason prefix, then checks the folder listings before and
 * after. A success must leave exactly the target file with the new bytes. A failure must leave
 * every folder as it was and any link target untouched. The read cases also check that refused
 * special files return quickly with no bytes.
 */
#include "data/safefile.h"

#include "support/smalldisk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {
QByteArray readAll(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened reads as an empty array, so a missing target compares equal to
    // no bytes.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void put(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Fails the running test if the file cannot be opened or fewer bytes than given were written.
    QCOMPARE(f.write(bytes), bytes.size());
}

QStringList entries(const QString& dir)
{
    // Hidden and system entries are included, so a leftover hidden temporary file, a fifo or a
    // dangling link still shows up. Sorting by name lets two listings be compared in order.
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}
} // namespace

// Whole files written so that they hold the new bytes or keep the old ones,
// never through a link, a folder or a device standing at the name.
class TestSafeFile : public QObject {
    Q_OBJECT

private slots:
    void write_data()
    {
        QTest::addColumn<QString>("standing"); // what is at the name before the write
        QTest::addColumn<QString>("reason");   // empty: written
        QTest::newRow("nothing") << "nothing"
                                 << "";
        QTest::newRow("longer file") << "longer file"
                                     << "";
        QTest::newRow("link to a file elsewhere") << "link to file"
                                                  << "yang dituju adalah link ke tempat lain";
        QTest::newRow("link to nothing yet") << "dangling link"
                                             << "yang dituju adalah link ke tempat lain";
        QTest::newRow("folder") << "folder"
                                << "yang dituju adalah folder, bukan file";
        QTest::newRow("named pipe") << "fifo"
                                    << "yang dituju bukan file biasa";
        // Reasons are matched by prefix, so only the text before the opening parenthesis is fixed;
        // whatever follows it is not checked.
        QTest::newRow("folder missing") << "no folder"
                                        << "folder tidak ada atau tidak boleh ditulis (";
    }
    void write()
    {
        QFETCH(QString, standing);
        QFETCH(QString, reason);
        // The link target lives in a second temporary folder, so a write that followed the link
        // would show up outside the folder being checked.
        QTemporaryDir dir, elsewhere;
        // In the dangling case outside.txt is never created, so a write through the link would
        // create it in elsewhere.
        const QString outside = elsewhere.filePath("outside.txt");
        QString target = dir.filePath("gambar.jpg");
        // The old content is 5000 bytes and the new one is 17. A write that overwrote in place
        // without truncating would leave 4983 trailing 'o' bytes, and the readback would fail.
        if (standing == "longer file")
            put(target, QByteArray(5000, 'o'));
        if (standing == "link to file") {
            put(outside, "outside");
            QVERIFY(QFile::link(outside, target));
        }
        if (standing == "dangling link")
            QVERIFY(QFile::link(outside, target));
        if (standing == "folder")
            QVERIFY(QDir(dir.path()).mkdir("gambar.jpg"));
        if (standing == "fifo")
            QCOMPARE(::mkfifo(QFile::encodeName(target).constData(), 0600), 0);
        if (standing == "no folder")
            target = dir.filePath("TIDAKADA/gambar.jpg");
        // Taken before the write, so a failed write can be shown to have left no temporary sibling
        // behind.
        const QStringList before = entries(dir.path());

        const QByteArray bytes("new picture bytes");
        const SafeFile::Result r = SafeFile::write(target, bytes);

        // A row that expects no reason must succeed, and a row that expects one must fail.
        QCOMPARE(r.ok, reason.isEmpty());
        QVERIFY2(reason.isEmpty() ? r.reason.isEmpty() : r.reason.startsWith(reason), qPrintable(r.reason));
        if (r.ok) {
            QCOMPARE(readAll(target), bytes);
            QVERIFY(!QFileInfo(target).isSymLink());
            // After a success only the target name is left: no temporary file remains beside it.
            QCOMPARE(entries(dir.path()), QStringList{"gambar.jpg"});
            return;
        }
        // Nothing written anywhere: the link still a link, its target as it was.
        QCOMPARE(entries(dir.path()), before);
        if (standing == "link to file")
            QCOMPARE(readAll(outside), QByteArray("outside"));
        if (standing.contains("link")) {
            QVERIFY(QFileInfo(target).isSymLink());
            // A dangling link must still point at nothing: elsewhere stays empty.
            QCOMPARE(entries(elsewhere.path()),
                     standing == "link to file" ? QStringList{"outside.txt"} : QStringList{});
        }
    }

    // A full disk: the older file stays whole and the reason says so.
    void fullDiskKeepsTheOlderFile_data()
    {
        QTest::addColumn<int>("size");
        // Both sizes are written to a disk already filled, so the write fails whether the data
        // fits one buffer or not.
        QTest::newRow("under a write buffer") << 6000;
        QTest::newRow("over a write buffer") << 40000;
    }
    void fullDiskKeepsTheOlderFile()
    {
        QFETCH(int, size);
        SmallDisk disk(64);
        // The small disk may not be available on this machine; the case is skipped rather than
        // failed.
        if (!disk.isMounted())
            QSKIP(qPrintable(disk.skipReason()));
        const QString target = disk.filePath("rekap.csv");
        const QByteArray older(3000, 'o');
        put(target, older);
        // The disk is filled only after the older file is on it, so that file is complete and the
        // new write runs out of space.
        disk.fillUp();
        const QStringList before = entries(disk.path());

        const SafeFile::Result r = SafeFile::write(target, QByteArray(size, 'n'));

        QVERIFY(!r);
        QVERIFY2(r.reason.startsWith("gagal menulis, disk mungkin penuh ("), qPrintable(r.reason));
        QCOMPARE(readAll(target), older);
        // No partial or temporary file may be left on the full disk.
        QCOMPARE(entries(disk.path()), before);
    }

    void read_data()
    {
        QTest::addColumn<QString>("standing");
        QTest::addColumn<QString>("reason");
        QTest::newRow("file") << "file"
                              << "";
        QTest::newRow("link to a file") << "link"
                                        << "";
        QTest::newRow("named pipe") << "fifo"
                                    << "yang dipilih bukan file biasa";
        QTest::newRow("device") << "device"
                                << "yang dipilih bukan file biasa";
        QTest::newRow("folder") << "folder"
                                << "yang dipilih adalah folder, bukan file";
        QTest::newRow("missing") << "missing"
                                 << "file tidak ada atau tidak boleh dibaca (";
    }
    void read()
    {
        QFETCH(QString, standing);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        QString path = dir.filePath("pilih.jpg");
        const QByteArray bytes(70000, 'b');
        if (standing == "file")
            put(path, bytes);
        if (standing == "link") {
            put(dir.filePath("asli.jpg"), bytes);
            QVERIFY(QFile::link(dir.filePath("asli.jpg"), path));
        }
        if (standing == "fifo")
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        // /dev/zero never reaches end of file, so reading it would not stop; it has to be refused
        // by its type.
        if (standing == "device")
            path = "/dev/zero";
        if (standing == "folder")
            path = dir.path();
        // A pipe with no writer would hold the read for good: it must not be opened at all.
        QElapsedTimer t;
        t.start();
        const SafeFile::Read r = SafeFile::read(path);
        // Two seconds is the limit. A blocked open on the fifo or an endless read of the device
        // would exceed it.
        QVERIFY(t.elapsed() < 2000);
        QCOMPARE(r.ok, reason.isEmpty());
        QVERIFY2(reason.isEmpty() ? r.reason.isEmpty() : r.reason.startsWith(reason), qPrintable(r.reason));
        // A refusal carries no bytes; a success carries all 70000.
        QCOMPARE(r.bytes, r.ok ? bytes : QByteArray());
    }
};

// Runs without a GUI application, since only files are touched.
QTEST_GUILESS_MAIN(TestSafeFile)
#include "tst_safefile.moc"
