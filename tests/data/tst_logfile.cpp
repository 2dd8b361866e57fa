/*
 * Tests the log sink: LogFile::start turns each qCInfo or qCWarning event into one line of a file
 * under the given folder, LogFile::stop ends it, and a size limit rotates the file into numbered
 * older copies. Failures to write are reported on standard error, which StderrCapture sends to a
 * temporary file so the tests can count the reports. The slots share the process-wide log, so
 * cleanup stops it after every slot and each slot starts its own.
 */
#include "data/logcategories.h"
#include "data/logfile.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// An unopenable or missing file reads as an empty array, so callers compare content without a
// separate existence check.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The standard error of this process, sent to a file for one scope.
struct StderrCapture {
    QTemporaryFile file;
    // Duplicate of the real standard error descriptor, kept so release can put it back; -1 until
    // the constructor runs.
    int saved = -1;
    StderrCapture()
    {
        file.open();
        // Flushing first sends anything stdio still buffers to the real standard error instead of
        // into the capture file.
        std::fflush(stderr);
        saved = ::dup(STDERR_FILENO);
        ::dup2(file.handle(), STDERR_FILENO);
    }
    // Meant to be called once: it restores descriptor 2, closes the saved copy and returns
    // everything written while captured. Flushing first makes stdio-buffered bytes reach the file
    // before it is read.
    QByteArray release()
    {
        std::fflush(stderr);
        ::dup2(saved, STDERR_FILENO);
        ::close(saved);
        return readAll(file.fileName());
    }
};
} // namespace

class tst_logfile : public QObject {
    Q_OBJECT
private slots:
    // Runs after every slot, even a failed one, so a log left running cannot receive the next
    // slot's messages.
    void cleanup() { LogFile::stop(); }

    void linePerEventOwnerOnly()
    {
        QTemporaryDir dir;
        const QString file = LogFile::start(dir.filePath(QStringLiteral("log")));
        QCOMPARE(file, dir.filePath(QStringLiteral("log/tamvira.log")));
        QCOMPARE(LogFile::path(), file);
        qCWarning(lcStation).noquote() << "server away, 3 touches waiting";
        qCInfo(lcLogin).noquote() << "BUDI admitted to CS\nsecond line";
        const QList<QByteArray> lines = readAll(file).split('\n');
        // Splitting "a\nb\n" on newlines gives three parts, the last one empty after the final
        // newline.
        QCOMPARE(lines.size(), 3); // two lines and the end
        // ISO timestamp with milliseconds and any zone suffix, then the level word, the category
        // name and the message after a colon.
        static const QRegularExpression shape(
            QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}\S* (\w+) ([\w.]+): (.*)$)"));
        const QRegularExpressionMatch first = shape.match(QString::fromUtf8(lines[0]));
        QVERIFY2(first.hasMatch(), lines[0].constData());
        QCOMPARE(first.captured(1), QStringLiteral("warning"));
        QCOMPARE(first.captured(2), QStringLiteral("tamvira.station"));
        QCOMPARE(first.captured(3), QStringLiteral("server away, 3 touches waiting"));
        const QRegularExpressionMatch second = shape.match(QString::fromUtf8(lines[1]));
        QVERIFY2(second.hasMatch(), lines[1].constData());
        QCOMPARE(second.captured(1), QStringLiteral("info"));
        QCOMPARE(second.captured(3), QStringLiteral("BUDI admitted to CS / second line"));

        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(file).constData(), &st), 0);
        // Masking with 0777 drops the file-type bits, leaving only the permission bits: file 0600,
        // folder 0700.
        QCOMPARE(int(st.st_mode & 0777), 0600);
        QCOMPARE(::stat(QFile::encodeName(dir.filePath(QStringLiteral("log"))).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), 0700);

        LogFile::stop();
        // Once stopped, the log has no path and later events are not appended.
        QVERIFY(LogFile::path().isEmpty());
        qCWarning(lcStation) << "after the end";
        QVERIFY(!readAll(file).contains("after the end"));
    }

    void rotatesBySizeKeepingFiveFiles()
    {
        QTemporaryDir dir;
        const qint64 limit = 2000;
        const QString file = LogFile::start(dir.path(), limit);
        // Every line is over 80 bytes, so 200 lines are more than the five 2000-byte files can
        // hold and the oldest must be dropped.
        for (int i = 0; i < 200; ++i)
            qCInfo(lcData, "line %03d of the burst that fills the files", i);
        // Only the current file and .1 to .4 are kept: five files in all.
        QVERIFY(!QFile::exists(file + QStringLiteral(".5")));
        QByteArray all;
        // Higher numbers are older, so reading .4 down to .1 and then the current file gives the
        // lines in the order written.
        for (int n = 4; n >= 1; --n) {
            const QString older = file + u'.' + QString::number(n);
            QVERIFY2(QFile::exists(older), qPrintable(older));
            QVERIFY(QFileInfo(older).size() <= limit);
            all += readAll(older);
        }
        QVERIFY(QFileInfo(file).size() <= limit);
        all += readAll(file);
        // The newest lines are all there, in order; the oldest are gone.
        QVERIFY(all.contains("line 199 "));
        QVERIFY(!all.contains("line 000 "));
        const QList<QByteArray> kept = all.trimmed().split('\n');
        const int firstKept = kept.first().mid(kept.first().indexOf("line ") + 5, 3).toInt();
        QCOMPARE(kept.size(), 200 - firstKept);
        for (int i = 0; i < kept.size(); ++i)
            QVERIFY2(kept[i].contains(QByteArray("line ") + QByteArray::number(firstKept + i).rightJustified(3, '0')),
                     kept[i].constData());
    }

    // A folder that cannot be made: the program runs on, says so once.
    void unwritableFolderSaidOnce()
    {
        QTemporaryDir dir;
        // A plain file named "data" makes the folder data/log impossible to create.
        QFile blocker(dir.filePath(QStringLiteral("data")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        StderrCapture err;
        LogFile::start(dir.filePath(QStringLiteral("data/log")));
        for (int i = 0; i < 3; ++i)
            qCWarning(lcData, "line %d", i);
        QTest::qWait(1100); // past the moment it tries again
        qCWarning(lcData, "line 3");
        // Four failed lines and a retry still produce a single report.
        QCOMPARE(err.release().count("cannot write the log"), 1);
    }

    // A log reached through a link is not written through it.
    void linkNotFollowed()
    {
        QTemporaryDir dir;
        const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
        QFile f(elsewhere);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("kept\n");
        f.close();
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("log"))));
        // A link stands where the log file would be, pointing at a file that already has content.
        QVERIFY(QFile::link(elsewhere, dir.filePath(QStringLiteral("log/tamvira.log"))));
        StderrCapture err;
        LogFile::start(dir.filePath(QStringLiteral("log")));
        qCWarning(lcData, "must not go through the link");
        QVERIFY(err.release().contains("cannot write the log"));
        // The link's target keeps exactly its old content.
        QCOMPARE(readAll(elsewhere), QByteArray("kept\n"));
    }

    // A full disk (here: the size limit of the process's files) drops lines;
    // the log resumes when there is room again and says how many were lost.
    void resumesAfterFullDisk()
    {
        QTemporaryDir dir;
        {
            // Room under the limit below for what this test's standard error takes.
            QFile old(dir.filePath(QStringLiteral("tamvira.log")));
            QVERIFY(old.open(QIODevice::WriteOnly));
            // The limit set below equals the log's size, and it also applies to the capture file;
            // 64 KiB of earlier log leaves that file room for the report.
            old.write(QByteArray(64 * 1024 - 1, 'x') + '\n');
        }
        const QString file = LogFile::start(dir.path());
        qCInfo(lcData, "before");
        const qint64 size = QFileInfo(file).size();
        // Ignored, so a write beyond the size limit fails with an error instead of killing the
        // process.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit before{};
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &before), 0);
        rlimit full = before;
        // The limit equals the current size, so every further byte written to the log fails.
        full.rlim_cur = rlim_t(size);
        StderrCapture err;
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &full), 0);
        qCInfo(lcData, "lost 1");
        qCInfo(lcData, "lost 2");
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &before), 0);
        // The limit is back, but this line falls inside the wait before a retry, so it is dropped
        // as well: three lost in all.
        qCInfo(lcData, "lost 3"); // too soon: not tried again yet
        QTest::qWait(1100);
        qCInfo(lcData, "after");
        QCOMPARE(err.release().count("cannot write the log"), 1);
        const QByteArray log = readAll(file);
        QVERIFY(log.contains("before"));
        QVERIFY(!log.contains("lost "));
        // The first line written after the failure reports the count of dropped lines.
        QVERIFY2(log.contains("3 lines could not be written before this one"), log.constData());
        QVERIFY(log.endsWith("tamvira.data: after\n"));
    }
};

QTEST_GUILESS_MAIN(tst_logfile)
#include "tst_logfile.moc"
