#include "app/program.h"
#include "attendance/attendancerules.h"
#include "data/apperror.h"
#include "data/demodb.h"
#include "data/sql.h"
#include "documents/bpkbrelease.h"
#include "shell/branchparams.h"
#include "shell/globals.h"
#include "shell/mdlconnection.h"
#include "support/employeerow.h"
#include "support/testserver.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <cstdio>

namespace {
// The picture a workstation saves in a slot: its user name repeated, so
// that a row shows whose save it holds.
QByteArray pictureOf(const QString& user, int slot)
{
    return (user + QString::number(slot)).toLatin1().repeated(4096);
}
} // namespace

// A second workstation in a process of its own, on the installation given:
//   pg_station INSTALL-FILE NIP                   one touch of an employee
//                                                 (insDATA at the server clock)
//   pg_station INSTALL-FILE request NOPK USER     the BPKB request's save
//   pg_station INSTALL-FILE collection NOPK USER  the collection photo's save
// with pictures made from USER (pictureOf). Exits 0, or 1 with the failure
// on stderr.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3 && argc != 5)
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
        if (argc == 5) {
            const QString mode = QString::fromLocal8Bit(argv[2]);
            const QString nopk = QString::fromLocal8Bit(argv[3]);
            const QString user = QString::fromLocal8Bit(argv[4]);
            if (mode == QStringLiteral("collection")) {
                BpkbRelease::saveCollection(nopk, pictureOf(user, 5), user);
                return 0;
            }
            if (mode != QStringLiteral("request"))
                return 2;
            BpkbRelease::Request r;
            r.nopk = nopk;
            r.nama = user;
            r.posko = QStringLiteral("101");
            r.wajah = pictureOf(user, 1);
            r.ktp = pictureOf(user, 2);
            r.tandatangan = pictureOf(user, 3);
            r.userId = user;
            BpkbRelease::saveRequest(r);
            return 0;
        }
        const std::optional<EmployeeRow> e = readEmployeeRow(cnUSER, QString::fromLocal8Bit(argv[2]));
        if (!e)
            throw AppError(QStringLiteral("no employee %1").arg(QString::fromLocal8Bit(argv[2])));
        insDATA(*e);
    } catch (const AppError& e) {
        std::fprintf(stderr, "%s\n", e.description().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
