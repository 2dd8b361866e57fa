#include "app/program.h"
#include "attendance/attendancerules.h"
#include "data/apperror.h"
#include "data/demodb.h"
#include "data/sql.h"
#include "shell/branchparams.h"
#include "shell/globals.h"
#include "shell/mdlconnection.h"
#include "support/testserver.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <cstdio>

// One attendance station in a process of its own, as a second workstation
// is: records one touch of an employee (insDATA at the server clock) on the
// installation given and exits 0, or 1 with the failure on stderr.
// Usage: pg_station INSTALL-FILE NIP
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    try {
        applyInstallation(QString::fromLocal8Bit(argv[1]));
        const TestServer::Login l = TestServer::login();
        gSERVER = l.host;
        gUID = l.user;
        gPWD = l.password;
        gDBAR1 = DemoDb::kArDatabase;
        openCONNECTION(cnAR, gUID, gPWD, gDBAR1, gSERVER);
        openCONNECTION(cnUSER, gUID, gPWD, kUserDatabase, gSERVER);
        loadBranchParameters();
        QSqlQuery q = runQuery(cnUSER,
                               QStringLiteral("SELECT nip, namakaryawan, userid, userid2, dept, aotagih1, aotagih2, "
                                              "aotagih3, cabang FROM DATAKARYAWAN WHERE nip = ?"),
                               {QString::fromLocal8Bit(argv[2])});
        if (!q.next())
            throw AppError(QStringLiteral("no employee %1").arg(QString::fromLocal8Bit(argv[2])));
        EmployeeRow e;
        e.nip = q.value(0).toString();
        e.nama = q.value(1).toString();
        e.userid = q.value(2).toString();
        e.userid2 = q.value(3).toString();
        e.dept = q.value(4).toString();
        e.aotagih1 = q.value(5).toString();
        e.aotagih2 = q.value(6).toString();
        e.aotagih3 = q.value(7).toString();
        e.cabang = q.value(8).toString();
        q.finish();
        insDATA(e);
    } catch (const AppError& e) {
        std::fprintf(stderr, "%s\n", e.description().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
