// Measures the employee master on the embedded database: statements and
// time to add one employee with a photo, a finger picture and two
// templates; the employee list over 1,000 employees (as built, and with
// one description lookup per row instead); and, where libfprint is
// built in, the longest stall of the user-interface thread while the
// enrollment window enrolls a finger on libfprint's virtual reader.
#include "data/sql.h"
#include "data/utility.h"
#include "devices/cameratestpattern.h"
#include "devices/imagefiles.h"
#include "devices/simulatedreader.h"
#include "employee/employeeimages.h"
#include "employee/employeelookups.h"
#include "employee/employeerecord.h"
#include "employee/formkaryawan.h"
#include "employee/formregfinger2.h"
#include "shell/globals.h"
#include "support/testdb.h"
#ifdef HAVE_LIBFPRINT
#include "devices/fprint_reader.h"
#include "devices/virtualreaderctl.h"
#endif

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <thread>

namespace {
#ifdef HAVE_LIBFPRINT
// Runs during static initialisation, before main builds QApplication, so Qt sees QT_NO_GLIB and
// does not use the GLib event loop. The bool exists only to make the call run.
const bool kNoGlib = qputenv("QT_NO_GLIB", "1");
#endif

struct Stats {
    double median, min, max;
};
// Sorts a copy. The median is the element at size/2, which is the upper middle for even counts:
// four values give index 2. The list must not be empty.
Stats stats(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return {v.at(v.size() / 2), v.first(), v.last()};
}

// The photo file is written once before the loop, so each run times reading it, not encoding it.
void addOne(int runs)
{
    TestPatternCamera cam;
    cam.open(QSize(352, 288));
    const QString photoFile = documentFOLDER() + QStringLiteral("bench.jpg");
    CreateNewDirectory(documentFOLDER());
    // qFatal ends the process, since no run could read the photo without the file.
    if (!savePictureFile(cam.currentFrame(), photoFile))
        qFatal("cannot write %s", qPrintable(photoFile));
    QList<double> times;
    QList<qint64> statements;
    for (int i = 0; i < runs; ++i) {
        // The run number is padded to five digits after "30", so run 7 gives "3000007" and every
        // run adds a new NIP.
        const QString nip = QStringLiteral("30%1").arg(i, 5, 10, QChar(u'0'));
        EmployeeRecord r;
        r.nip = nip;
        r.nama = QStringLiteral("KARYAWAN BENCH");
        r.dept = QStringLiteral("MKT");
        r.status = 0;
        r.aktif = 0;
        r.posko = QStringLiteral("101");
        r.possales = QStringLiteral("P01");
        // The counter and timer cover the whole sequence that follows, from the NIP check to the
        // second template.
        const qint64 before = statementCount();
        QElapsedTimer t;
        t.start();
        // What the windows send: the NIP check on leaving the field, the
        // save with its photo and grid line, the picture, two templates.
        checkNewNIP(nip);
        const std::optional<QByteArray> photo = getFILESTREAM(photoFile);
        saveEmployee(r, true, photo, getSERVERDATE(), gKODECAB, gUSERID);
        // The description lookup for the posko code, counted in the statements of one add.
        codeDescription(QStringLiteral("TBLCABANG"), QStringLiteral("kdcab"), r.posko);
        // Asked twice, before and after the picture is stored, so both checks appear in the count.
        hasFingerImage(nip);
        storeFingerImage(nip, jpegBytes(SimulatedReader::pictureFor(nip).scaled(160, 200)));
        hasFingerImage(nip);
        storeFingerTemplate(nip, 1, SimulatedReader::templateFor(nip + QStringLiteral(":1")));
        storeFingerTemplate(nip, 2, SimulatedReader::templateFor(nip + QStringLiteral(":2")));
        times << t.nsecsElapsed() / 1e6;
        // A count is kept for every run, but only the first one is printed.
        statements << statementCount() - before;
    }
    const Stats s = stats(times);
    std::printf("add one employee (photo %lld bytes, finger picture, two templates): %lld statements; "
                "median %.2f ms (min %.2f, max %.2f, %d employees)\n",
                qlonglong(QFileInfo(photoFile).size()), statements.first(), s.median, s.min, s.max, runs);
}

// Employee i gets NIP "4" plus six digits and posko Z plus two digits of i % poskos. With 40
// poskos, employee 41 is "4000041" in posko Z01. One transaction per connection keeps the 1,000
// inserts together.
void fillBranch(int employees, int poskos)
{
    inTransaction(cnUSER, [&] {
        execSQL(cnUSER, "DELETE FROM DATAKARYAWAN WHERE cabang = '101'");
        for (int i = 0; i < employees; ++i)
            execSQL(cnUSER,
                    "INSERT INTO DATAKARYAWAN (cabang, nip, namakaryawan, userid, dept, status, posko, aktif) "
                    "VALUES ('101', ?, ?, '', 'MKT', '1', ?, '0')",
                    {QStringLiteral("4%1").arg(i, 6, 10, QChar(u'0')), QStringLiteral("KARYAWAN %1").arg(i),
                     QStringLiteral("Z%1").arg(i % poskos, 2, 10, QChar(u'0'))});
    });
    // Only the employee rows are cleared first. The TBLCABANG rows are added to whatever that
    // table already holds.
    inTransaction(cnAR, [&] {
        for (int p = 0; p < poskos; ++p)
            execSQL(cnAR, "INSERT INTO TBLCABANG (kdcab, keterangan) VALUES (?, ?)",
                    {QStringLiteral("Z%1").arg(p, 2, 10, QChar(u'0')), QStringLiteral("POSKO BENCH %1").arg(p)});
    });
}

void listBranch(int runs)
{
    formKARYAWAN w;
    QList<double> built, perRow;
    qint64 builtStatements = 0, perRowStatements = 0;
    int rows = 0;
    for (int run = 0; run < runs; ++run) {
        qint64 before = statementCount();
        QElapsedTimer t;
        t.start();
        // The window's own list load. builtStatements keeps the count of the last load.
        w.SHOWTBLGRID();
        built << t.nsecsElapsed() / 1e6;
        builtStatements = statementCount() - before;
        // rows is taken from the window after the load and printed as the list size.
        rows = w.nROW;
        // For comparison: one description lookup per row while reading the list.
        before = statementCount();
        t.restart();
        // A plain read of the employees of gKODECAB in NIP order, with no grid, to set against
        // SHOWTBLGRID.
        QSqlQuery q = runQuery(cnUSER, "SELECT * FROM DATAKARYAWAN WHERE cabang = ? ORDER BY nip", {gKODECAB});
        int n = 0;
        while (q.next()) {
            // One getVALUE call per row, so the statement count grows with the number of employees
            // read.
            getVALUE(cnAR, "TBLCABANG", "kdcab = ?", {q.value("posko")}, "keterangan");
            ++n;
        }
        perRow << t.nsecsElapsed() / 1e6;
        perRowStatements = statementCount() - before;
    }
    const Stats a = stats(built), b = stats(perRow);
    std::printf("SHOWTBLGRID over %d employees: %lld statements, median %.1f ms (min %.1f, max %.1f, %d loads)\n", rows,
                builtStatements, a.median, a.min, a.max, runs);
    std::printf("  the same list read with a lookup per row (no grid): %lld statements, median %.1f ms "
                "(min %.1f, max %.1f)\n",
                perRowStatements, b.median, b.min, b.max);
}

#ifdef HAVE_LIBFPRINT
// The returned value becomes the exit code of main: 1 when the reader or an enrollment fails.
int enrollStall(int runs)
{
    QTemporaryDir dir;
    const QString sock = dir.filePath("vfp");
    VirtualReader::useSocket(sock);
    FprintReader reader;
    QSignalSpy plugged(&reader, &FingerReader::plugged);
    // isPlugged is checked first, because the plugged signal may have fired before the spy
    // existed.
    if (!reader.isPlugged() && !plugged.wait(5000)) {
        std::printf("virtual reader did not appear\n");
        return 1;
    }
    const int stages = 5;
    // Five stages means an enrollment needs five scans, which is the number the touches thread
    // sends.
    VirtualReader::send(sock, QByteArray("SET_ENROLL_STAGES ") + QByteArray::number(stages));
    QElapsedTimer gapClock;
    qint64 worstGap = 0, last = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    // Each 1 ms tick on the user-interface thread records the gap since the previous tick. Ticks
    // at 10 and 58 ms leave a worst gap of 48 ms, the time that thread could not run its events.
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = gapClock.elapsed();
        worstGap = std::max(worstGap, now - last);
        last = now;
    });
    QList<double> times, gaps;
    for (int run = 0; run < runs; ++run) {
        const QString nip = QStringLiteral("1010007");
        storeFingerImage(nip, jpegBytes(SimulatedReader::pictureFor(nip)));
        EmployeeDevices devices;
        devices.reader = &reader;
        formREGFINGER2 w(nullptr, devices);
        w.sNIP = nip;
        w.nmUSER = QStringLiteral("MAYA KUSUMA");
        w.show();
        QSignalSpy enrolled(&reader, &FingerReader::enrolled);
        // Reset before each enrollment. last = 0 matches the clock's fresh start, so the first gap
        // is counted from the start.
        worstGap = 0;
        gapClock.start();
        last = 0;
        ticker.start();
        QElapsedTimer t;
        t.start();
        w.findChild<QPushButton*>("cmdSTART")->click();
        const QByteArray finger = QByteArray("SCAN maya") + QByteArray::number(run);
        // The scans come from another thread, so the user-interface thread stays in enrolled.wait,
        // whose event loop keeps the ticker firing.
        std::thread touches([&] {
            for (int i = 0; i < stages; ++i)
                VirtualReader::send(sock, finger);
        });
        const bool done = enrolled.wait(30000);
        touches.join();
        // Delivers ticks still queued after the wait before the ticker stops.
        QCoreApplication::processEvents();
        ticker.stop();
        // at(0) is read only when done is true, so the spy holds at least one emission.
        if (!done || !enrolled.at(0).at(0).value<EnrollResult>().ok) {
            std::printf("enrollment failed\n");
            return 1;
        }
        times << t.nsecsElapsed() / 1e6;
        gaps << double(worstGap);
    }
    const Stats t = stats(times), g = stats(gaps);
    std::printf("enrollment of one finger on the virtual reader (%d touches): median %.0f ms (min %.0f, max %.0f); "
                "longest UI-thread gap between 1 ms ticks: median %.0f ms (min %.0f, max %.0f, %d enrollments)\n",
                stages, t.median, t.min, t.max, g.median, g.min, g.max, runs);
    return 0;
}
#endif
} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestEnv env;
    env.openBranch();
    gUSERID = QStringLiteral("MANAGER");
    addOne(50);
    fillBranch(1000, 40);
    listBranch(7);
#ifdef HAVE_LIBFPRINT
    // Marks kNoGlib as used. Its effect came from its initialisation.
    Q_UNUSED(kNoGlib);
    return enrollStall(5);
#else
    std::printf("libfprint not built in: no enrollment measurement\n");
    return 0;
#endif
}
