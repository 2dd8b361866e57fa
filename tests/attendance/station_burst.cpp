#include "app/program.h"
#include "attendance/stationjournal.h"
#include "attendance/stationsync.h"
#include "data/apperror.h"
#include "data/demodb.h"
#include "data/sql.h"
#include "shell/globals.h"
#include "shell/mdlconnection.h"
#include "support/employeerow.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTimer>
#include <cstdio>

// A station in a process of its own, as the kiosk runs it, without a window:
//   station_burst INSTALL-FILE JOURNAL NIP FIRST-DAY COUNT
// journals COUNT clock-ins of NIP, one a day from FIRST-DAY (yyyy-MM-dd) at
// 07:30, as fast as it can, each handed to the station's worker at once,
// printing "journaled ID" after each; then waits until the worker has sent
// every pending touch and prints "drained". COUNT 0 only sends what the
// journal holds. Exits 0, or 1 with the failure on stderr.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 6)
        return 2;
    try {
        applyInstallation(QString::fromLocal8Bit(argv[1]));
        const QString journalFile = QString::fromLocal8Bit(argv[2]);
        const QString nip = QString::fromLocal8Bit(argv[3]);
        const QDate firstDay = QDate::fromString(QString::fromLocal8Bit(argv[4]), Qt::ISODate);
        const int count = QString::fromLocal8Bit(argv[5]).toInt();
        gDBAR1 = DemoDb::kArDatabase;
        openCONNECTION(cnUSER, gUID, gPWD, kUserDatabase, gSERVER);
        const std::optional<EmployeeRow> row = readEmployeeRow(cnUSER, nip);
        if (!row)
            throw AppError(QStringLiteral("no employee %1").arg(nip));
        const EmployeeRow& e = *row;
        cnUSER.close();

        StationJournal journal(journalFile, QStringLiteral("burst"));
        StationSync sync(journalFile, ServerLogin{gUID, gPWD, gSERVER, kUserDatabase, DemoDb::kArDatabase});
        int made = 0;
        QTimer burst;
        QObject::connect(&burst, &QTimer::timeout, [&] {
            if (made == count) {
                burst.stop();
                sync.retryNow();
                return;
            }
            const QDateTime moment(firstDay.addDays(made), QTime(7, 30));
            const qint64 id = journal.append(e, moment, 0, e.cabang);
            ++made;
            std::printf("journaled %lld\n", id);
            std::fflush(stdout);
            sync.kick(id);
        });
        QTimer done;
        QObject::connect(&done, &QTimer::timeout, [&] {
            if (made == count && sync.isIdle() && journal.count(StationJournal::Pending) == 0) {
                std::printf("drained\n");
                std::fflush(stdout);
                QCoreApplication::quit();
            }
        });
        burst.start(0);
        done.start(50);
        app.exec();
    } catch (const AppError& e) {
        std::fprintf(stderr, "%s\n", e.description().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
