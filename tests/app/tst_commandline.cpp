/*
 * Runs the built program as a child process and checks its command line from the outside: exit
 * codes, stdout and stderr, and the log entry it leaves. run starts the binary named by
 * TAMVIRA_BINARY with a chosen environment and collects its output. headless strips the display
 * variables for options that must work without a screen. Each test is data-driven, with one row
 * per argument list.
 */
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// The installed program's command line, as an administrator or a desktop
// entry meets it: the program itself, in a process of its own.
class tst_commandline : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    struct Run {
        int code = -1;
        QString out, err;
    };
    // Waits up to 60 seconds. A run that times out is killed and returns code -1 with no output. A
    // crash also gives -1, though its output is kept.
    static Run run(const QStringList& args, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
    {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(TAMVIRA_BINARY), args);
        Run r;
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished();
            return r;
        }
        r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
        r.err = QString::fromLocal8Bit(p.readAllStandardError());
        return r;
    }
    // No display at all: --version and --help must not need one.
    static QProcessEnvironment headless()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // QT_QPA_PLATFORM is removed as well, so an offscreen setting in the test's own
        // environment cannot hide a program that needs a display.
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        return env;
    }

private slots:
    void versionAndHelp_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("expected");
        // An empty expected value marks the help rows. Their output is checked by its usage line
        // and listed options rather than compared exactly.
        QTest::newRow("--version") << QStringList{QStringLiteral("--version")} << QStringLiteral("tamvira 003.5\n");
        QTest::newRow("-v") << QStringList{QStringLiteral("-v")} << QStringLiteral("tamvira 003.5\n");
        QTest::newRow("--help") << QStringList{QStringLiteral("--help")} << QString();
        // Qt's own -platform option must be accepted next to the program's options instead of
        // being rejected as unknown.
        QTest::newRow("with Qt's own option")
            << QStringList{QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("--version")}
            << QStringLiteral("tamvira 003.5\n");
        // -h wins even after --demo names a folder that does not exist, so help comes before any
        // option is acted on.
        QTest::newRow("-h with others") << QStringList{QStringLiteral("--demo"), QStringLiteral("/nonexistent"),
                                                       QStringLiteral("-h")}
                                        << QString();
    }
    void versionAndHelp()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, expected);
        const Run r = run(args, headless());
        // Both version and help must exit with 0 and write nothing to stderr.
        QCOMPARE(r.code, 0);
        QCOMPARE(r.err, QString());
        if (!expected.isEmpty()) {
            QCOMPARE(r.out, expected);
            return;
        }
        QVERIFY2(r.out.startsWith(QStringLiteral("Usage: ")), qPrintable(r.out));
        for (const char* option : {"--install <file>", "--demo <dir>", "--reader <kind>", "--setup", "--station",
                                   "--quit-after-start", "--help", "--version"})
            QVERIFY2(r.out.contains(QLatin1String(option)), option);
    }

    void unknownOptionGivesHelpOnStderr_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("said");
        QTest::newRow("unknown") << QStringList{QStringLiteral("--kiosk")} << QStringLiteral("Unknown option 'kiosk'.");
        QTest::newRow("value missing") << QStringList{QStringLiteral("--install")}
                                       << QStringLiteral("Missing value after '--install'.");
        // A valid option placed first must not hide a later misspelt one.
        QTest::newRow("unknown after a good one")
            << QStringList{QStringLiteral("--station"), QStringLiteral("--stasion")}
            << QStringLiteral("Unknown option 'stasion'.");
    }
    void unknownOptionGivesHelpOnStderr()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, said);
        const Run r = run(args, headless());
        // Exit code 2 marks a usage error, apart from the 1 of a failed start; stdout stays empty
        // and the help goes to stderr.
        QCOMPARE(r.code, 2);
        QCOMPARE(r.out, QString());
        QVERIFY2(r.err.startsWith(QStringLiteral("tamvira: ") + said + u'\n'), qPrintable(r.err));
        QVERIFY(r.err.contains(QStringLiteral("Usage: ")));
        QVERIFY(r.err.contains(QStringLiteral("--station")));
    }

    // A broken installation file stops the program with its name and the
    // reason, and a code a supervisor would not restart on as a success.
    void brokenInstallationFileStops_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("said");
        // The rows share m_dir, which lives as long as the test object, so the files made here
        // still exist when the test function runs.
        const QTemporaryDir* dir = &m_dir;
        const QString missing = dir->filePath(QStringLiteral("none/tamvira.ini"));
        QTest::newRow("missing") << missing << QStringLiteral("Installation settings file %1 not found.").arg(missing);
        // A folder where the file should be cannot be read, whoever runs it.
        const QString folder = dir->filePath(QStringLiteral("folder.ini"));
        QDir().mkpath(folder);
        QTest::newRow("unreadable") << folder
                                    << QStringLiteral("Installation settings file %1 cannot be read: ").arg(folder);
        const QString keyless = dir->filePath(QStringLiteral("keyless.ini"));
        QFile f(keyless);
        f.open(QIODevice::WriteOnly);
        // The section and key are present, but the key's value is empty.
        f.write("[Secrets]\nScrambleKey=\n");
        f.close();
        QTest::newRow("no key") << keyless
                                << QStringLiteral("Installation settings %1 give no scramble key.").arg(keyless);
    }
    void brokenInstallationFileStops()
    {
        QFETCH(QString, file);
        QFETCH(QString, said);
        // A fresh data home per row keeps each row's log apart from the others and from the user's
        // own.
        QTemporaryDir home;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.path());
        // Each row runs once plain and once with --station, and both runs must fail with the same
        // message and code.
        for (const QStringList& args : {QStringList{QStringLiteral("--install"), file},
                                        QStringList{QStringLiteral("--station"), QStringLiteral("--install"), file}}) {
            const Run r = run(args + QStringList{QStringLiteral("--quit-after-start")}, env);
            QCOMPARE(r.code, 1);
            QVERIFY2(r.err.contains(said), qPrintable(r.err));
            // The log says it too, for whoever is called.
            QFile log(home.filePath(QStringLiteral("tamvira/log/tamvira.log")));
            QVERIFY(log.open(QIODevice::ReadOnly));
            QVERIFY(QString::fromUtf8(log.readAll())
                        .contains(QStringLiteral("critical tamvira.startup: cannot start: ") + said));
        }
        // From the environment as from the option.
        env.insert(QStringLiteral("TAMVIRA_INSTALL"), file);
        // With no --install option, TAMVIRA_INSTALL alone must lead to the same message and code.
        const Run r = run({QStringLiteral("--quit-after-start")}, env);
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(said), qPrintable(r.err));
    }
};

// The test gets a QCoreApplication only; the program under test starts in its own process with its
// own platform.
QTEST_GUILESS_MAIN(tst_commandline)
#include "tst_commandline.moc"
