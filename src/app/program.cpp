/*
 * Starts the program: it parses the command line, prepares either a demo folder or a named
 * installation, then opens the attendance station or the main window. runProgram parses the
 * arguments twice. The first parse runs before the QApplication exists, so help, version and bad
 * options need no display; the second runs after Qt has removed its own options. With --demo,
 * prepareDemoFolder creates or reuses the folder's installation file, parameter file and
 * databases, enrolls virtual-reader fingers when needed and fills the setup parameters on a first
 * start; an empty result means the user stopped enrollment. Installation::current, the globals and
 * tvrPARM are process-wide state that the rest of start-up reads.
 */
#include "app/program.h"

#include "app/demoenroll.h"
#include "app/stationstart.h"
#include "attendance/stationjournal.h"

#include "data/apperror.h"
#include "data/demoattendance.h"
#include "data/demodb.h"
#include "data/logcategories.h"
#include "data/logfile.h"
#include "data/ping.h"
#include "data/serverclock.h"
#include "data/sql.h"
#include "shell/globals.h"
#include "shell/installation.h"
#include "shell/mdiutama.h"
#include "shell/mdlmain.h"
#include "shell/msgbox.h"
#include "shell/scramble.h"
#include "shell/tvrparm.h"

#include <QAction>
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenuBar>
#include <QProgressDialog>
#include <QSettings>
#include <QTimer>
#include <cstdio>
#include <memory>

namespace {
// Written as the demo parameter file's first line, and set as gAPPNAME while the demo's setup
// parameters are read and written.
const QString kDemoAppName = QStringLiteral("TAMVIRA-DEMO");
} // namespace

// Writes a new demo folder's installation file; an empty reader means "simulated". The known
// servers and passwords are stored scrambled with the installation's key, while defaultServer and
// defaultPassword stay plain.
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

// Returns the process-wide state a start sets to its defaults: the globals, a pinned server clock,
// a Ping override and scripted message boxes.
void resetProgramState()
{
    resetGlobals();
    ServerClock::unpin();
    Ping::setOverride({});
    MsgBox::setScripted(false);
}

// The file becomes Installation::current() before anything reads it. tvrPARM then keeps its
// settings in the installation's settingsDir, and Ping follows whether the installation is
// embedded.
void applyInstallation(const QString& installFile)
{
    const Installation inst = Installation::load(installFile);
    Installation::setCurrent(inst);
    tvrPARM::useFolder(inst.settingsDir);
    Ping::setEmbedded(inst.embedded());
}

// Every step after applyInstallation reads Installation::current(), so that call must come before
// the parameter file, databases and document folder are touched. Returns the installation file's
// path, or an empty string when enrollment was stopped.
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
            // Only a switch to or from virtual-image is refused. For example, a folder made for
            // "simulated" may run with "libfprint", but not with "virtual-image".
            if ((made == virtualImage) != (reader == virtualImage))
                throw AppError(QStringLiteral("The demo folder %1 was made for the %2 reader; the %3 reader would "
                                              "replace its fingers. Give that reader a folder of its own "
                                              "(./scripts/demo.sh --virtual-reader adds \"-virtual\" to the folder's "
                                              "name).")
                                   .arg(QDir::toNativeSeparators(dir), made, reader));
        }
    }
    applyInstallation(installFile);
    // --reader overrides the file's reader for this run only; the file itself is not rewritten.
    if (!reader.isEmpty()) {
        Installation run = Installation::current();
        run.reader = reader;
        Installation::setCurrent(run);
    }
    const Installation& inst = Installation::current();
    // The parameter file is created once, holding the demo name and CRLF; an existing file is left
    // untouched.
    if (!QFileInfo::exists(inst.paramFile)) {
        QFile f(inst.paramFile);
        if (!f.open(QIODevice::WriteOnly))
            throw AppError(f.errorString());
        f.write(kDemoAppName.toLatin1() + "\r\n");
    }
    // The AR database file alone decides whether the schema and demo data are created; if it
    // exists, the folder is treated as already filled.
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
    // The setup parameters are read and written while gAPPNAME holds the demo name; the previous
    // value is restored afterwards.
    gAPPNAME = kDemoAppName;
    tvrPARM& parm = tvrPARM::instance();
    if (QFileInfo::exists(parm.fileName()))
        keepOwnerOnly(parm.fileName());
    // An empty COMPLETE marks a first start. Server, database, user and password are then set, and
    // COMPLETE is marked so later starts leave changes made by hand alone. The server is
    // unscrambled, but the password is stored in the scrambled form knownPasswords holds.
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

// The dialog is created in the first progress call, so a folder with nothing to enroll never shows
// one. Its range is fixed by that first call's total.
QString prepareDemoFolderShowingProgress(const QString& dir, const QString& reader)
{
    std::unique_ptr<QProgressDialog> window;
    return prepareDemoFolder(dir, reader, [&](int done, int total) {
        if (!window) {
            window = std::make_unique<QProgressDialog>();
            window->setObjectName(QStringLiteral("dlgENROLL"));
            window->setWindowTitle(QStringLiteral("Demo fingerprint reader"));
            window->setCancelButtonText(QStringLiteral("Cancel"));
            // With auto reset and auto close off, reaching the maximum neither resets nor hides
            // the dialog, so wasCanceled still reads the user's choice.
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
        // Cancel turns into false, which stops enrollment at the reader's next signal.
        return !window->wasCanceled();
    });
}

namespace {
// Options Qt's own application object takes off the command line before ours
// reads it; anything else unknown is a mistake.
const QStringList kQtOptions = {QStringLiteral("platform"),
                                QStringLiteral("platformpluginpath"),
                                QStringLiteral("platformtheme"),
                                QStringLiteral("plugin"),
                                QStringLiteral("qwindowgeometry"),
                                QStringLiteral("qwindowicon"),
                                QStringLiteral("qwindowtitle"),
                                QStringLiteral("reverse"),
                                QStringLiteral("session"),
                                QStringLiteral("style"),
                                QStringLiteral("stylesheet"),
                                QStringLiteral("widgetcount"),
                                QStringLiteral("display"),
                                QStringLiteral("geometry"),
                                QStringLiteral("title"),
                                QStringLiteral("name"),
                                QStringLiteral("sync"),
                                QStringLiteral("nograb"),
                                QStringLiteral("dograb")};

const char* const kVersion = TAMVIRA_VERSION;

// Holds the parser and every option. runProgram makes one instance for the raw arguments and
// another after the application object exists, and parses each once.
struct CommandLine {
    QCommandLineParser parser;
    QCommandLineOption install{QStringLiteral("install"),
                               QStringLiteral("Installation settings file (default: $TAMVIRA_INSTALL, tamvira.ini "
                                              "beside the program, /etc/tamvira/tamvira.ini)."),
                               QStringLiteral("file")};
    QCommandLineOption demo{QStringLiteral("demo"), QStringLiteral("Run on the embedded demo database kept in <dir>."),
                            QStringLiteral("dir")};
    QCommandLineOption reader{QStringLiteral("reader"),
                              QStringLiteral("The fingerprint reader of this run: simulated, libfprint or "
                                             "virtual-image (libfprint's virtual image reader, played by "
                                             "the demo panel)."),
                              QStringLiteral("kind")};
    QCommandLineOption setup{QStringLiteral("setup"), QStringLiteral("Open the setup window before connecting.")};
    QCommandLineOption station{
        QStringLiteral("station"),
        QStringLiteral("Open the attendance station alone, full screen; it starts without the server too.")};
    QCommandLineOption quitAfterStart{
        QStringLiteral("quit-after-start"),
        QStringLiteral("Quit once the main window (or the station) is shown; print the statements sent. A failed "
                       "start is said on the standard error only, without a message box.")};
    QCommandLineOption clearRefused{
        QStringLiteral("clear-refused"),
        QStringLiteral("Remove the touches the server refused from the station's journal, then quit.")};
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help and quit.")};
    QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("version")},
                               QStringLiteral("Show the version and quit.")};

    CommandLine()
    {
        parser.setApplicationDescription(QStringLiteral("Branch office application: attendance station, login to "
                                                        "the documentation modules, employee master, recap.\n"
                                                        "The log is kept in ") +
                                         LogFile::defaultFolder());
        // Qt's own options come with one dash (-platform offscreen).
        parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
        for (const QCommandLineOption* o :
             {&install, &demo, &reader, &setup, &station, &quitAfterStart, &clearRefused, &help, &version})
            parser.addOption(*o);
    }
    // False with the reason in errorText() when an option is not ours or not Qt's.
    bool parse(const QStringList& args, bool allowQtOptions)
    {
        // Before QApplication exists, "-platform offscreen" makes parse fail on "platform"; that
        // name is in kQtOptions, so it is excused, while an unknown "--colour" is not. After
        // QApplication, allowQtOptions is false and any failure stands.
        if (parser.parse(args))
            return true;
        // A failure with no unknown option, such as a missing option value, is never excused.
        if (!allowQtOptions || parser.unknownOptionNames().isEmpty())
            return false;
        for (const QString& name : parser.unknownOptionNames())
            if (!kQtOptions.contains(name))
                return false;
        return true;
    }
    // Without the application object Qt cannot name the program.
    QString helpText() const
    {
        QString text = parser.helpText();
        return text.replace(QLatin1String("<executable_name>"), QLatin1String("tamvira"));
    }
    QString versionText() const { return QStringLiteral("tamvira ") + QString::fromLatin1(kVersion) + u'\n'; }
};

// Flushed at once, because most callers return straight after printing.
void printTo(FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

// Where the installation file is when --install does not say.
QString installationFile()
{
    // Tried in order: the environment variable, then tamvira.ini beside the executable if it
    // exists, then the system path, which is returned without checking that it exists.
    QString file = qEnvironmentVariable("TAMVIRA_INSTALL");
    if (!file.isEmpty())
        return file;
    file = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("tamvira.ini"));
    if (QFileInfo::exists(file))
        return file;
    return QStringLiteral("/etc/tamvira/tamvira.ini");
}
} // namespace

void addAboutEntry(QMainWindow* main)
{
    // If no mnuEXIT action is found, before is null and insertAction appends the entry at the end
    // of the menu bar.
    QAction* before = main->findChild<QAction*>(QStringLiteral("mnuEXIT"));
    auto* about = new QAction(QStringLiteral("Tentang"), main);
    about->setObjectName(QStringLiteral("mnuTENTANG"));
    main->menuBar()->insertAction(before, about);
    QObject::connect(about, &QAction::triggered, main, [main] {
        const QString log = LogFile::path();
        MsgBox::show(main,
                     QStringLiteral("TAMVIRA versi ") + QString::fromLatin1(kVersion) +
                         QStringLiteral("\r\nBerkas log: ") + (log.isEmpty() ? QStringLiteral("(tidak ada)") : log),
                     QStringLiteral("Tentang"), MsgBox::Information);
    });
}

// Exit codes: 2 for a bad command line, 1 for a failed start or a failed journal clear, and 0 for
// help, version, a stopped demo enrollment or a start that ended before its window. Otherwise it
// is the event loop's result.
int runProgram(int argc, char** argv)
{
    QCoreApplication::setApplicationName(QStringLiteral("tamvira"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(kVersion));
    {
        // --version and --help need no display; a wrong option is said before one is looked for.
        QStringList raw;
        // argv is read by hand because QCoreApplication::arguments() needs the application object,
        // which does not exist yet.
        for (int i = 0; i < argc; ++i)
            raw << QString::fromLocal8Bit(argv[i]);
        CommandLine pre;
        if (!pre.parse(raw, true)) {
            printTo(stderr,
                    QStringLiteral("tamvira: ") + pre.parser.errorText() + QStringLiteral("\n\n") + pre.helpText());
            return 2;
        }
        if (pre.parser.isSet(pre.help)) {
            printTo(stdout, pre.helpText());
            return 0;
        }
        if (pre.parser.isSet(pre.version)) {
            printTo(stdout, pre.versionText());
            return 0;
        }
    }
#ifdef HAVE_LIBFPRINT
    // The fingerprint worker thread owns GLib's default main context; the
    // user-interface thread must use Qt's own event dispatcher.
    qputenv("QT_NO_GLIB", "1");
#endif
    // QT_NO_GLIB is set above before this line because the application object chooses its event
    // dispatcher when it is built.
    QApplication app(argc, argv);
    CommandLine cli;
    // QApplication has already taken its own options out of arguments(), so anything still unknown
    // is rejected.
    if (!cli.parse(QCoreApplication::arguments(), false)) {
        printTo(stderr, QStringLiteral("tamvira: ") + cli.parser.errorText() + QStringLiteral("\n\n") + cli.helpText());
        return 2;
    }
    LogFile::start();
    qCInfo(lcStartup).noquote() << "tamvira" << kVersion
                                << "starting:" << QCoreApplication::arguments().mid(1).join(u' ');

    try {
        if (cli.parser.isSet(cli.demo)) {
            // Stopped during its first enrollment: the next start goes on from there.
            if (prepareDemoFolderShowingProgress(QFileInfo(cli.parser.value(cli.demo)).absoluteFilePath(),
                                                 cli.parser.value(cli.reader).toLower())
                    .isEmpty())
                return 0;
        } else {
            QString file = cli.parser.value(cli.install);
            if (file.isEmpty())
                file = installationFile();
            qCInfo(lcStartup).noquote() << "installation file" << file;
            applyInstallation(file);
            // Without --demo, --reader overrides only the in-memory installation for this run.
            if (cli.parser.isSet(cli.reader)) {
                Installation run = Installation::current();
                run.reader = cli.parser.value(cli.reader).toLower();
                Installation::setCurrent(run);
            }
        }
    } catch (const AppError& e) {
        // Said where an administrator looks too; the program stops, it does not try again.
        qCCritical(lcStartup).noquote() << "cannot start:" << e.description();
        // With --quit-after-start the failure is written to the log output only, and no message
        // box waits for a click.
        if (!cli.parser.isSet(cli.quitAfterStart))
            MsgBox::show(nullptr, e.description(), QString(), MsgBox::Critical);
        return 1;
    }
    // --clear-refused runs after the installation has been applied but before any devices or
    // windows are set up, and it never starts the event loop.
    if (cli.parser.isSet(cli.clearRefused)) {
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
    // Devices and windows are set up only for a start that opens a window.
    wireDevices();
    registerWindows();
    if (cli.parser.isSet(cli.station)) {
        QWidget* station = MainStation(makeStationWindow);
        if (!station) {
            qCWarning(lcStartup) << "the station did not start";
            return 0;
        }
        // The server switch is added to the station only in a demo run.
        if (cli.parser.isSet(cli.demo))
            addServerSwitch(station);
        qCInfo(lcStartup) << "station window shown";
        // The zero-delay timer fires once the event loop is running, after the station has been
        // shown.
        if (cli.parser.isSet(cli.quitAfterStart))
            QTimer::singleShot(0, &app, [] { QCoreApplication::quit(); });
        return app.exec();
    }
    // A false result from Main ends the program quietly with 0.
    if (!Main(cli.parser.isSet(cli.setup))) {
        qCWarning(lcStartup) << "the start-up ended before the main window";
        return 0;
    }
    // The About entry is added only when the main window is a QMainWindow.
    if (auto* main = qobject_cast<QMainWindow*>(mdiUTAMA::instance()))
        addAboutEntry(main);
    qCInfo(lcStartup) << "main window shown";
    if (cli.parser.isSet(cli.quitAfterStart)) {
        // The number of statements sent is printed on the first pass of the event loop, just
        // before quitting.
        QTimer::singleShot(0, &app, [] {
            std::printf("statements=%lld\n", statementCount());
            QCoreApplication::quit();
        });
    }
    return app.exec();
}
