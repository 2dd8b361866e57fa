/*
 * Builds a throwaway installation for each test and offers small SQL helpers. The constructor
 * resets program state and pins the clock, then writes the installation and applies it. It writes
 * the parameter file and creates the schema with optional demo rows. Connections open only through
 * openConnections or openBranch, after construction.
 */
#include "support/testdb.h"

#include "app/program.h"
#include "data/apperror.h"
#include "data/demodb.h"
#include "data/serverclock.h"
#include "data/sql.h"
#include "data/utility.h"
#include "shell/branchparams.h"
#include "shell/globals.h"
#include "shell/installation.h"
#include "shell/mdlconnection.h"
#include "shell/mdlmain.h"
#include "shell/msgbox.h"
#include "support/testserver.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>

TestEnv::TestEnv(Rows rows, const QDateTime& clock)
{
    resetProgramState();
    ServerClock::pin(clock);
    MsgBox::setScripted(true);
    // The installation file must exist before applyInstallation; with the test server active it is
    // first rewritten with that server's settings.
    writeDemoInstallation(installFile());
    if (TestServer::active()) {
        Installation i = Installation::load(installFile());
        TestServer::configure(i);
        i.save(installFile());
    }
    applyInstallation(installFile());
    // Its path comes from the applied installation, so this must follow applyInstallation; it gets
    // a single CRLF-ended line.
    QFile param(Installation::current().paramFile);
    param.open(QIODevice::WriteOnly);
    param.write("TEST-BRANCH\r\n");
    param.close();
    DemoDb::createSchema(dataDir());
    if (rows == Demo)
        DemoDb::fillDemo(dataDir(), Installation::current().scrambleKey);
    // The server databases get the data folder and whether demo rows are wanted.
    if (TestServer::active())
        m_server = std::make_unique<TestServer::Databases>(dataDir(), rows == Demo);
    QDir(documentRoot()).mkpath(QStringLiteral("PICT"));
}

TestEnv::~TestEnv()
{
    resetProgramState();
    MsgBox::setScripted(true); // a box shown between two fixtures must not block the run
}

QString TestEnv::installFile() const
{
    return QDir(m_dir.path()).filePath(QStringLiteral("install.ini"));
}
QString TestEnv::dataDir() const
{
    return QDir(m_dir.path()).filePath(QStringLiteral("db"));
}
QString TestEnv::documentRoot() const
{
    return QDir(m_dir.path()).filePath(QStringLiteral("DOKUMEN"));
}

void TestEnv::openConnections()
{
    gVERSI = QStringLiteral("003");
    gVERSILABEL = QStringLiteral("003.5");
    gAPPNAME = QStringLiteral("TEST-BRANCH");
    gSERVER = QStringLiteral("HO-SQLSRV-0001");
    gDBAR1 = DemoDb::kArDatabase;
    gUID = QStringLiteral("sa");
    // Against the test server, host, user and password come from its login instead of the fixed
    // embedded defaults.
    if (TestServer::active()) {
        const TestServer::Login l = TestServer::login();
        gSERVER = l.host;
        gUID = l.user;
        gPWD = l.password;
    }
    openCONNECTION(cnAR, gUID, gPWD, gDBAR1, gSERVER);
    openCONNECTION(cnUSER, gUID, gPWD, kUserDatabase, gSERVER);
}

void TestEnv::openDatabase(Connection& cn, const QString& database)
{
    if (!TestServer::active()) {
        openCONNECTION(cn, QStringLiteral("sa"), {}, database, QStringLiteral("HO-SQLSRV-0001"));
        return;
    }
    const TestServer::Login l = TestServer::login();
    openCONNECTION(cn, l.user, l.password, database, l.host);
}

void TestEnv::openBranch()
{
    openConnections();
    loadBranchParameters();
}

void TestEnv::exec(const Connection& cn, const QString& sql, const QVariantList& values)
{
    execSQL(cn, sql, values);
}

QVariant TestEnv::scalar(const Connection& cn, const QString& sql, const QVariantList& values)
{
    QSqlQuery q = runQuery(cn, sql, values);
    // Gives an invalid QVariant when the query returns no row.
    return q.next() ? q.value(0) : QVariant();
}

void TestEnv::refuseUpdates(const Connection& cn, const QString& table, const QString& message)
{
    QString quoted = message;
    // PostgreSQL needs a trigger function; the message is a literal inside the quoted function
    // body, so each quote is doubled twice, turning it's into it''''s.
    if (cn.engine() == Engine::PostgreSql) {
        // The message is a literal inside the function's quoted body.
        quoted.replace(u'\'', QStringLiteral("''''"));
        execSQL(cn, QStringLiteral("CREATE FUNCTION refuse_%1() RETURNS trigger LANGUAGE plpgsql AS "
                                   "'BEGIN RAISE EXCEPTION ''%2''; END'")
                        .arg(table, quoted));
        execSQL(cn,
                QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON %1 FOR EACH ROW EXECUTE FUNCTION refuse_%1()")
                    .arg(table));
        return;
    }
    // Elsewhere the message is a plain literal, so one doubling suffices (it's becomes it''s), and
    // RAISE(ABORT) makes the UPDATE fail.
    quoted.replace(u'\'', QStringLiteral("''"));
    execSQL(cn, QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON %1 BEGIN SELECT RAISE(ABORT, '%2'); END")
                    .arg(table, quoted));
}

QString TestEnv::text(const QVariant& v)
{
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (v.metaType().id() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    return v.toString();
}

// The XXXXXX template makes the folder name unique; it is placed under the installation current
// when the DocDir is built.
DocDir::DocDir() : m_dir(QDir(Installation::current().documentRoot).filePath(QStringLiteral("scratch-XXXXXX"))) {}
