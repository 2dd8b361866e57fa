/*
 * Start-up sequence: Main reads the branch parameter file and the stored connection settings, runs
 * the progress dialog, opens the branch and user connections, checks the program's version against
 * the user database, then builds the main frame and fills its status bar. Each step fills globals
 * that later steps read (server, login, database, version), so the order cannot change. A step
 * that refuses returns false at once; an AppError or std::exception is logged or shown in a
 * message box instead of ending the program.
 */
#include "shell/mdlmain.h"

#include "data/apperror.h"
#include "data/logcategories.h"
#include "data/utility.h"
#include "shell/branchparams.h"
#include "shell/formprogressbar.h"
#include "shell/formsetup.h"
#include "shell/globals.h"
#include "shell/installation.h"
#include "shell/mdiutama.h"
#include "shell/mdlconnection.h"
#include "shell/msgbox.h"
#include "shell/scramble.h"
#include "shell/tvrparm.h"
#include "shell/tvrutils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <cmath>

namespace {

// The parameter file's name matches whatever its case on disk.
QString findIgnoringCase(const QString& path)
{
    // The exact name first; otherwise the folder is scanned and the first entry matching without
    // regard to case is taken, or empty when none does.
    if (QFileInfo::exists(path))
        return path;
    const QFileInfo fi(path);
    const QDir dir = fi.absoluteDir();
    for (const QString& entry : dir.entryList(QDir::Files | QDir::Hidden))
        if (entry.compare(fi.fileName(), Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    return {};
}

// Fails on a file that cannot be opened and on an empty one; each byte of the first line becomes
// one character through cp1252Char.
QString readFirstLine(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw AppError(f.errorString());
    if (f.atEnd())
        throw AppError(QStringLiteral("Input past end of file"));
    QByteArray line = f.readLine();
    // Strips any run of trailing CR and LF, so "ABC\r\n" gives "ABC".
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    QString text;
    for (const char c : line)
        text += cp1252Char(uchar(c));
    return text;
}

// Days between two dates, rounded half to even as the original did.
qint16 daysBetween(const QDate& from, const QDate& to)
{
    const double d = double(from.daysTo(to));
    const double r = std::nearbyint(d);
    // daysTo already gives whole days, so rounding keeps them; a gap beyond the qint16 range (over
    // 32767 days) fails with "Overflow".
    if (r > 32767 || r < -32768)
        throw AppError(QStringLiteral("Overflow"));
    return qint16(r);
}

// Ends the start-up with the version message when the program is too old.
bool versionGate()
{
    const QString condition = QStringLiteral("versi = ?");
    // A version missing from TBLVERSIABSEN ends the start-up after the message.
    if (!isEXIST(cnUSER, QStringLiteral("TBLVERSIABSEN"), condition, {gVERSI})) {
        MsgBox::show(
            nullptr,
            QStringLiteral("VERSI PROGRAM ANDA TIDAK TERDAFTAR DITABLE \r\nSILAKAN MINTA VERSI TERBARU DARI IT..."),
            QStringLiteral("INFORMASI"), MsgBox::Information);
        return false;
    }
    const QDate expiry =
        toDateValue(getVALUE(cnUSER, QStringLiteral("TBLVERSIABSEN"), condition, {gVERSI}, QStringLiteral("tanggal")));
    RecordsetPtr rs = openRS(cnUSER, QStringLiteral("TBLVERSI"));
    // With no TBLVERSI row the version is accepted without looking at its expiry.
    if (rs->recordCount() == 0) {
        closeRS(rs);
        return true;
    }
    const QString currentVersion = rs->value(QStringLiteral("versiabsen")).toString().trimmed();
    const QDate today = getSERVERDATE().date();
    // Worked out before the recordset is closed; an expiry 10 days after today gives 10.
    const qint16 daysLeft = daysBetween(today, expiry);
    closeRS(rs);
    // The current version passes whatever its expiry.
    if (currentVersion == gVERSI)
        return true;
    const QString iso = QStringLiteral("yyyy-MM-dd");
    // ISO text orders as the dates do; only an expiry before today refuses, so an expiry of today
    // still warns and passes.
    if (expiry.toString(iso) < today.toString(iso)) {
        MsgBox::show(
            nullptr,
            QStringLiteral("VERSI PROGRAM LAMA ANDA (") + gVERSI +
                QStringLiteral(") EXPIRED...SILAKAN UPDATE PROGRAM ABSEN ANDA \r\nDENGAN VERSI TERBARU DARI IT...(") +
                currentVersion + u')',
            QStringLiteral("INFORMASI"), MsgBox::Information);
        return false;
    }
    MsgBox::show(
        nullptr,
        QStringLiteral("MASA VERSI PROGRAM LAMA ANDA : ") + gVERSI + QStringLiteral(" AKTIF TINGGAL : ") +
            QString::number(daysLeft) +
            QStringLiteral(" HARI LAGI,\r\nSILAKAN UPDATE PROGRAM ABSEN ANDA DENGAN VERSI TERBARU DARI IT...(") +
            currentVersion + u')',
        QStringLiteral("INFORMASI"), MsgBox::Information);
    return true;
}

void fillStatusBar(mdiUTAMA* w)
{
    w->setPanelText(3, gSERVER + QStringLiteral(" - ") + gDBAR1);
    w->setPanelText(5, getSERVERDATE().toString(QStringLiteral("HH:mm:ss")));
    w->setPanelText(7, getSERVERDATE().toString(QStringLiteral("dd-MM-yyyy")));
    // Only leading spaces are removed.
    QString user = gUSERID;
    while (user.startsWith(u' '))
        user.remove(0, 1);
    w->setPanelText(9, user);
    w->setPanelText(10, QStringLiteral("Bulan Aktif : ") + gBULANAKTIF.toString(QStringLiteral("MM")));
    w->setPanelText(11, gVERSILABEL);
}
} // namespace

// Windows uses one fixed path; elsewhere the installation's file, then the TAMVIRA_PARAMCAB
// environment variable, then a fixed default.
QString paramFilePath()
{
#ifdef Q_OS_WIN
    return QStringLiteral("C:\\WINDOWS\\SYSTEM32\\PARAMCAB.TXT");
#else
    if (!Installation::current().paramFile.isEmpty())
        return Installation::current().paramFile;
    const QString env = qEnvironmentVariable("TAMVIRA_PARAMCAB");
    return env.isEmpty() ? QStringLiteral("/etc/tamvira/PARAMCAB.TXT") : env;
#endif
}

bool readStartSettings(bool showSetup)
{
    // Set before anything else, since versionGate compares gVERSI.
    gVERSI = QStringLiteral("003");
    gVERSILABEL = QStringLiteral("003.5");
    const Installation& inst = Installation::current();
    const QString paramFile = findIgnoringCase(paramFilePath());
    if (paramFile.isEmpty()) {
        qCWarning(lcStartup).noquote() << "branch parameter file" << paramFilePath() << "missing";
        MsgBox::show(nullptr, QStringLiteral("Error, File Parameter Cabang tidak ada ....!"), QStringLiteral("Tamvira"),
                     MsgBox::Information);
        return false;
    }
    gAPPNAME = readFirstLine(paramFile);

    // The setup dialog runs when asked for or when nothing is set up yet; if it ends without a
    // setup, start-up stops.
    if (showSetup || !tvrUTILS::instance().isSetUp()) {
        formSETUP setup;
        setup.exec();
        if (!tvrUTILS::instance().isSetUp()) {
            MsgBox::show(nullptr, QStringLiteral("Application is not setup. Cant run."), QStringLiteral("APP Error"));
            return false;
        }
    }

    tvrPARM& parm = tvrPARM::instance();
    gUID.clear();
    gPWD.clear();
    gSERVER = parm.getRParm(SetupKey::SERVER, QString());
    gSERVERSTORED = gSERVER;
    gDBAR1 = parm.getRParm(SetupKey::DBAR1, QString());
    gUID = parm.getRParm(SetupKey::UID, QString());
    gPWD = parm.getRParm(SetupKey::PWD, QString());

    // A stored value among the known scrambled ones is unscrambled for use; any other is taken as
    // plain text and saved back scrambled, with gSERVERSTORED keeping the stored form.
    if (!gSERVER.isEmpty()) {
        if (inst.knownServers.contains(gSERVER)) {
            gSERVER = unscrambleTEXT(gSERVER, inst.scrambleKey);
        } else {
            gSERVERSTORED = scrambleTEXT(gSERVER, inst.scrambleKey);
            parm.setRParm(SetupKey::SERVER, gSERVERSTORED);
        }
    }
    // The password follows the same rule, with no stored copy kept in a global.
    if (!gPWD.isEmpty()) {
        if (inst.knownPasswords.contains(gPWD))
            gPWD = unscrambleTEXT(gPWD, inst.scrambleKey);
        else
            parm.setRParm(SetupKey::PWD, scrambleTEXT(gPWD, inst.scrambleKey));
    }
    // The host is what comes before a backslash: "HOST\INST" gives "HOST"; without one it is the
    // whole server.
    const qsizetype slash = gSERVER.indexOf(u'\\');
    gHOST = slash >= 0 ? gSERVER.left(slash) : gSERVER;
    qCInfo(lcStartup).noquote() << "settings of" << gAPPNAME << "from" << paramFile << ": server" << gSERVER
                                << "database" << gDBAR1 << "login" << gUID;
    return true;
}

bool connectBranch()
{
    // A failure throws, and Main reports it; cnUSER must be open before versionGate reads its
    // tables.
    openCONNECTION(cnAR, gUID, gPWD, gDBAR1, gSERVER);
    openCONNECTION(cnUSER, gUID, gPWD, kUserDatabase, gSERVER);
    gREPORTCONN = QStringLiteral("DSN = ") + gSERVER + QStringLiteral(";UID = ") + gUID + QStringLiteral(";PWD = ") +
                  gPWD + QStringLiteral(";DSQ = ") + gDBAR1;
    if (!versionGate())
        return false;
    loadBranchParameters();
    qCInfo(lcStartup).noquote() << "branch" << gKODECAB << gNAMACABANG;
    return true;
}

bool Main(bool showSetup)
{
    try {
        if (!readStartSettings(showSetup))
            return false;

        // Set before the dialog, which may clear it to end the start-up.
        gCONNECTOK = true;
        {
            formPROGRESSBAR progress;
            progress.exec();
        }
        if (!gCONNECTOK)
            return false;

        if (!connectBranch())
            return false;
        gLOGINOK = false;

        // The frame records itself as the current one when it is built.
        auto* mainWin = new mdiUTAMA;
        mainWin->setAttribute(Qt::WA_DeleteOnClose);
        mainWin->showMaximized();
        fillStatusBar(mainWin);
        return true;
    } catch (const AppError& e) {
        qCCritical(lcStartup).noquote() << "start-up failed:" << e.description();
        MsgBox::show(nullptr, e.description(), QString(), MsgBox::NoIcon, MsgBox::OkOnly);
    } catch (const std::exception& e) {
        MsgBox::show(nullptr, QString::fromLocal8Bit(e.what()), QString(), MsgBox::NoIcon, MsgBox::OkOnly);
    }
    // A failure after the frame was built still reports true, since that frame stays open.
    return mdiUTAMA::instance() != nullptr;
}
