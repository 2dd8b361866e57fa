#include "app/program.h"

#include "app/demoenroll.h"
#include "app/stationstart.h"
#include "attendance/stationjournal.h"

#include "data/apperror.h"
#include "data/demoattendance.h"
#include "data/demodb.h"
#include "data/ping.h"
#include "data/serverclock.h"
#include "data/sql.h"
#include "shell/globals.h"
#include "shell/installation.h"
#include "shell/mdlmain.h"
#include "shell/msgbox.h"
#include "shell/scramble.h"
#include "shell/tvrparm.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <QSettings>
#include <QTimer>
#include <cstdio>
#include <memory>

namespace {
const QString kDemoAppName = QStringLiteral("TAMVIRA-DEMO");
} // namespace

void writeDemoInstallation(const QString& file, const QString& reader)
{
    // The demo's own values; a real installation's file is written by its administrator.
    Installation i;
    i.scrambleKey = QStringLiteral("merbabu");
    const QStringList servers = {QStringLiteral("HO-SQLSRV-0001"), QStringLiteral("HO-SQLSRV-BACK1"),
                                 QStringLiteral("BRANCH-SQLSRV-0001")};
    for (const QString& server : servers)
        i.knownServers << scrambleTEXT(server, i.scrambleKey);
    i.knownPasswords = {scrambleTEXT(QStringLiteral("Demo123"), i.scrambleKey),
                        scrambleTEXT(QStringLiteral("d"), i.scrambleKey)};
    i.defaultServer = servers[0];
    i.defaultPassword = QStringLiteral("Demo123");
    i.linkedServer = QStringLiteral("HOLINK");
    i.engine = QStringLiteral("sqlite");
    i.dataDir = QStringLiteral("db");
    i.documentRoot = QStringLiteral("DOKUMEN");
    i.paramFile = QStringLiteral("PARAMCAB.TXT");
    i.settingsDir = QStringLiteral("settings");
    i.reader = reader.isEmpty() ? QStringLiteral("simulated") : reader;
    i.camera = QStringLiteral("testpattern");
    // It holds the scramble key and the default password.
    keepOwnerOnly(file);
    i.save(file);
    keepOwnerOnly(file);
}

void resetProgramState()
{
    resetGlobals();
    ServerClock::unpin();
    Ping::setOverride({});
    MsgBox::setScripted(false);
}

void applyInstallation(const QString& installFile)
{
    const Installation inst = Installation::load(installFile);
    Installation::setCurrent(inst);
    tvrPARM::useFolder(inst.settingsDir);
    Ping::setEmbedded(inst.embedded());
}

QString prepareDemoFolder(const QString& dir, const QString& reader,
                          const std::function<bool(int done, int total)>& progress)
{
    QDir().mkpath(dir);
    const QDir d(dir);
    const QString installFile = d.filePath(QStringLiteral("install.ini"));
    const QString virtualImage = QStringLiteral("virtual-image");
    if (!QFileInfo::exists(installFile)) {
        writeDemoInstallation(installFile, reader);
    } else {
        keepOwnerOnly(installFile); // a folder from before the demo wrote it owner-only
        if (!reader.isEmpty()) {
            // The virtual image reader's enrollment replaces the demo fingers:
            // a folder stays with the kind of fingers it was made with.
            const QString made = Installation::load(installFile).reader;
            if ((made == virtualImage) != (reader == virtualImage))
                throw AppError(QStringLiteral("The demo folder %1 was made for the %2 reader; the %3 reader would "
                                              "replace its fingers. Give that reader a folder of its own "
                                              "(./scripts/demo.sh --virtual-reader adds \"-virtual\" to the folder's "
                                              "name).")
                                   .arg(QDir::toNativeSeparators(dir), made, reader));
        }
    }
    applyInstallation(installFile);
    if (!reader.isEmpty()) {
        Installation run = Installation::current();
        run.reader = reader;
        Installation::setCurrent(run);
    }
    const Installation& inst = Installation::current();
    if (!QFileInfo::exists(inst.paramFile)) {
        QFile f(inst.paramFile);
        if (!f.open(QIODevice::WriteOnly))
            throw AppError(f.errorString());
        f.write(kDemoAppName.toLatin1() + "\r\n");
    }
    if (!QFileInfo::exists(QDir(inst.dataDir).filePath(DemoDb::kArDatabase + QStringLiteral(".sqlite")))) {
        DemoDb::createSchema(inst.dataDir);
        DemoDb::fillDemo(inst.dataDir, inst.scrambleKey);
        DemoDb::fillDemoAttendance(inst.dataDir);
    }
    // Fingers an image reader scans are matched against its own prints.
    if (inst.reader == virtualImage && enrollDemoPrints(inst.dataDir, progress) < 0)
        return {};
    QDir(inst.documentRoot).mkpath(QStringLiteral("PICT"));
    // A first start goes straight to the branch; the setup window stays one
    // "Clear Items" away.
    const QString saved = gAPPNAME;
    gAPPNAME = kDemoAppName;
    tvrPARM& parm = tvrPARM::instance();
    if (QFileInfo::exists(parm.fileName()))
        keepOwnerOnly(parm.fileName());
    if (parm.getRParm(SetupKey::COMPLETE, QString()).isEmpty()) {
        parm.setRParm(SetupKey::SERVER, unscrambleTEXT(inst.knownServers.value(0), inst.scrambleKey));
        parm.setRParm(SetupKey::DBAR1, DemoDb::kArDatabase);
        parm.setRParm(SetupKey::UID, QStringLiteral("sa"));
        parm.setRParm(SetupKey::PWD, inst.knownPasswords.value(0));
        parm.setRParm(SetupKey::COMPLETE, QStringLiteral("1"));
    }
    gAPPNAME = saved;
    return installFile;
}

QString prepareDemoFolderShowingProgress(const QString& dir, const QString& reader)
{
    std::unique_ptr<QProgressDialog> window;
    return prepareDemoFolder(dir, reader, [&](int done, int total) {
        if (!window) {
            window = std::make_unique<QProgressDialog>();
            window->setObjectName(QStringLiteral("dlgENROLL"));
            window->setWindowTitle(QStringLiteral("Demo fingerprint reader"));
            window->setCancelButtonText(QStringLiteral("Cancel"));
            window->setAutoReset(false);
            window->setAutoClose(false);
            window->setMinimumDuration(0);
            window->setRange(0, total);
            window->show();
        }
        window->setLabelText(QStringLiteral("Enrolling the demo fingers through libfprint's virtual image reader "
                                            "(first start only): %1 of %2")
                                 .arg(done)
                                 .arg(total));
        window->setValue(done);
        return !window->wasCanceled();
    });
}

int runProgram(int argc, char** argv)
{
#ifdef HAVE_LIBFPRINT
    // The fingerprint worker thread owns GLib's default main context; the
    // user-interface thread must use Qt's own event dispatcher.
    qputenv("QT_NO_GLIB", "1");
#endif
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tamvira"));
    QCommandLineParser cli;
    cli.setApplicationDescription(QStringLiteral("Branch office application"));
    cli.addHelpOption();
    const QCommandLineOption installOpt(QStringLiteral("install"), QStringLiteral("Installation settings file."),
                                        QStringLiteral("file"));
    const QCommandLineOption demoOpt(QStringLiteral("demo"),
                                     QStringLiteral("Run on the embedded demo database kept in <dir>."),
                                     QStringLiteral("dir"));
    const QCommandLineOption measureOpt(
        QStringLiteral("quit-after-start"),
        QStringLiteral("Quit once the main window is shown; print the statements sent."));
    const QCommandLineOption readerOpt(QStringLiteral("reader"),
                                       QStringLiteral("The fingerprint reader of this run: simulated, libfprint or "
                                                      "virtual-image (libfprint's virtual image reader, played by "
                                                      "the demo panel)."),
                                       QStringLiteral("kind"));
    cli.addOption(installOpt);
    cli.addOption(demoOpt);
    cli.addOption(readerOpt);
    const QCommandLineOption setupOpt(QStringLiteral("setup"),
                                      QStringLiteral("Open the setup window before connecting."));
    cli.addOption(measureOpt);
    cli.addOption(setupOpt);
    const QCommandLineOption stationOpt(
        QStringLiteral("station"),
        QStringLiteral("Open the attendance station alone, full screen; it starts without the server too."));
    cli.addOption(stationOpt);
    const QCommandLineOption clearRefusedOpt(
        QStringLiteral("clear-refused"),
        QStringLiteral("Remove the touches the server refused from the station's journal, then quit."));
    cli.addOption(clearRefusedOpt);
    cli.process(app);

    try {
        if (cli.isSet(demoOpt)) {
            // Stopped during its first enrollment: the next start goes on from there.
            if (prepareDemoFolderShowingProgress(QFileInfo(cli.value(demoOpt)).absoluteFilePath(),
                                                 cli.value(readerOpt).toLower())
                    .isEmpty())
                return 0;
        } else {
            QString file = cli.value(installOpt);
            if (file.isEmpty())
                file = qEnvironmentVariable("TAMVIRA_INSTALL");
            if (file.isEmpty())
                file = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("tamvira.ini"));
            applyInstallation(file);
            if (cli.isSet(readerOpt)) {
                Installation run = Installation::current();
                run.reader = cli.value(readerOpt).toLower();
                Installation::setCurrent(run);
            }
        }
    } catch (const AppError& e) {
        MsgBox::show(nullptr, e.description(), QString(), MsgBox::Critical);
        return 1;
    }
    if (cli.isSet(clearRefusedOpt)) {
        try {
            StationJournal journal(StationJournal::defaultFile(), QStringLiteral("station-clear"));
            const int n = journal.clearRefused();
            std::printf("%d refused touches removed from %s\n", n, qPrintable(journal.file()));
        } catch (const AppError& e) {
            std::fprintf(stderr, "%s\n", qPrintable(e.description()));
            return 1;
        }
        return 0;
    }
    wireDevices();
    registerWindows();
    if (cli.isSet(stationOpt)) {
        QWidget* station = MainStation(makeStationWindow);
        if (!station)
            return 0;
        if (cli.isSet(demoOpt))
            addServerSwitch(station);
        return app.exec();
    }
    if (!Main(cli.isSet(setupOpt)))
        return 0;
    if (cli.isSet(measureOpt)) {
        QTimer::singleShot(0, &app, [] {
            std::printf("statements=%lld\n", statementCount());
            QCoreApplication::quit();
        });
    }
    return app.exec();
}
