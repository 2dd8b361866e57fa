/*
 * Starts the station_burst helper on a temporary demo installation and journal, kills it once it
 * has reported at least 150 of 400 touches journaled, then opens the journal directly to count its
 * entries and the ones still pending. A second run on the same journal with a count of zero must
 * exit cleanly and print "drained". Afterwards nothing may be pending or refused, the applied
 * count must equal the journaled count, and the attendance table must hold one clock-in row per
 * consecutive day from the start date. Station wraps each process and gathers the text it prints
 * after "journaled ".
 */
#include "app/program.h"
#include "attendance/stationjournal.h"
#include "data/sql.h"
#include "shell/globals.h"
#include "shell/mdlconnection.h"

#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

// The kiosk killed in the middle of a burst of touches (a power cut, an
// operator's kill) and started again on the same journal: every touch the
// journal holds reaches the database exactly once.
class tst_stationrestart : public QObject {
    Q_OBJECT

    struct Station {
        QProcess p;
        // Filled only by waitJournaled, in the order the station printed the lines.
        QStringList journaled;
        // Arguments passed to the helper in order: installation folder, journal file, employee
        // number, first day, and the number of touches to make.
        Station(const QString& install, const QString& journal, int count)
        {
            p.start(
                QCoreApplication::applicationDirPath() + QStringLiteral("/station_burst"),
                {install, journal, QStringLiteral("1010001"), QStringLiteral("2027-01-04"), QString::number(count)});
        }
        // Reads what the station printed until want lines say "journaled" (or it ends).
        bool waitJournaled(int want)
        {
            QElapsedTimer t;
            t.start();
            // The 60-second limit covers the whole wait, not each read.
            while (journaled.size() < want && t.elapsed() < 60000) {
                // Gives up early only when nothing is buffered, nothing arrived within a second,
                // and the process has stopped. A live but silent station keeps the loop going
                // until the limit.
                if (!p.canReadLine() && !p.waitForReadyRead(1000) && p.state() == QProcess::NotRunning)
                    return false;
                while (p.canReadLine()) {
                    const QString line = QString::fromLatin1(p.readLine()).trimmed();
                    // mid(10) drops exactly the ten characters of the "journaled " prefix.
                    if (line.startsWith(QStringLiteral("journaled ")))
                        journaled << line.mid(10);
                }
            }
            // Can be false after the time limit even though the process is still running.
            return journaled.size() >= want;
        }
    };

private slots:
    void killedMidBurstThenRestarted()
    {
        QTemporaryDir dir;
        const QString install = prepareDemoFolder(dir.filePath(QStringLiteral("demo")));
        const QString journalFile = dir.filePath(QStringLiteral("station.journal"));
        // Together with the wait for 150 lines, this is meant to land the kill while touches are
        // still being journaled and sent; the checks below reject a run where it did not.
        const int burst = 400;

        Station first(install, journalFile, burst);
        QVERIFY2(first.p.waitForStarted(), qPrintable(first.p.errorString()));
        QVERIFY2(first.waitJournaled(150), first.p.readAllStandardError().constData());
        first.p.kill(); // SIGKILL: nothing of the station's own runs after it
        QVERIFY(first.p.waitForFinished(10000));
        // CrashExit confirms the process ended by the kill and not by finishing the burst.
        QCOMPARE(first.p.exitStatus(), QProcess::CrashExit);

        int journaledAtKill = 0;
        int pendingAtKill = 0;
        {
            StationJournal journal(journalFile, QStringLiteral("check"));
            // Entries are numbered from 1 and counted until one comes back with id 0. For example,
            // with 173 entries, entry 174 has id 0 and the count stops at 173.
            while (journal.entry(journaledAtKill + 1).id != 0)
                ++journaledAtKill;
            pendingAtKill = journal.count(StationJournal::Pending);
        }
        // The printed lines are a lower bound on what was journaled, and fewer than 400 entries
        // shows the burst was cut short.
        QVERIFY2(journaledAtKill >= first.journaled.size() && journaledAtKill < burst,
                 qPrintable(QStringLiteral("%1 journaled").arg(journaledAtKill)));
        QVERIFY2(pendingAtKill > 0, "the worker had sent every touch before the kill: not mid-burst");
        qInfo("killed with %d touches journaled, %d of them not yet sent", journaledAtKill, pendingAtKill);

        // A count of zero adds no touches, so this run can only send what the journal already
        // holds.
        Station again(install, journalFile, 0);
        QVERIFY(again.p.waitForFinished(120000));
        QVERIFY2(again.p.exitCode() == 0, again.p.readAllStandardError().constData());
        QVERIFY(again.p.readAllStandardOutput().contains("drained"));

        StationJournal journal(journalFile, QStringLiteral("check"));
        QCOMPARE(journal.count(StationJournal::Pending), 0);
        QCOMPARE(journal.count(StationJournal::Refused), 0);
        // Every journaled touch was applied, and the restart added none.
        QCOMPARE(journal.count(StationJournal::Applied), journaledAtKill);

        // One row per journaled day, as one clock-in made it: a clock-in
        // applied twice would have set JAM_IN, a lost one leaves no row.
        applyInstallation(install);
        openCONNECTION(cnUSER, gUID, gPWD, kUserDatabase, gSERVER);
        QSqlQuery rows = runQuery(cnUSER,
                                  QStringLiteral("SELECT TANGGAL, JAM, JAM_IN, KETERANGAN FROM ABSENKARYAWAN "
                                                 "WHERE NIP = ? AND TANGGAL >= ? ORDER BY TANGGAL"),
                                  {QStringLiteral("1010001"), QStringLiteral("2027-01-04")});
        int n = 0;
        while (rows.next()) {
            // The nth row must fall n days after the first day, so the rows have no gaps or
            // repeats.
            const QDate day = QDate(2027, 1, 4).addDays(n);
            QCOMPARE(rows.value(0).toDate(), day);
            QCOMPARE(rows.value(1).toString(), QStringLiteral("07:30:00"));
            QVERIFY2(rows.value(2).isNull(), qPrintable(day.toString(Qt::ISODate) + QStringLiteral(" applied twice")));
            QCOMPARE(rows.value(3).toString(), QStringLiteral("IN"));
            ++n;
        }
        // Releases the query before the connection it uses is closed.
        rows.finish();
        // One row per journaled touch: fewer means a touch was lost, more means an extra day
        // appeared.
        QCOMPARE(n, journaledAtKill);
        cnUSER.close();
        // Clears the global connection and installation state set up above.
        resetProgramState();
    }
};

QTEST_MAIN(tst_stationrestart)
#include "tst_stationrestart.moc"
