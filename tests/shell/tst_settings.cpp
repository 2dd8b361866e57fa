/*
 * Tests the settings store tvrPARM, the scrambleTEXT/unscrambleTEXT pair with its Windows-1252
 * code helpers, and the tvrUTILS helpers. Before each test, init points the store at one temporary
 * folder and picks a random gAPPNAME, so each test begins with nothing stored under its name. The
 * store tests then write and read through tvrPARM::instance(). The scramble tests fix the exact
 * arithmetic, the 0–255 round trip and the length limit. The tvrUTILS tests mostly take their
 * cases from QTest _data tables.
 */
#include "data/apperror.h"
#include "shell/globals.h"
#include "shell/scramble.h"
#include "shell/tvrparm.h"
#include "shell/tvrutils.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

// The settings store, scrambling and the small utilities.
class TestSettings : public QObject {
    Q_OBJECT
private:
    // One folder for the whole run, removed when the test object is destroyed; tests are kept
    // apart by the random application name, not by separate folders.
    QTemporaryDir m_store;

private slots:
    void init()
    {
        tvrPARM::useFolder(m_store.path());
        // storeOwnerOnly expects its settings file not to exist yet, and isSetUp expects nothing
        // stored, both of which rely on this name being new for each test.
        gAPPNAME = QStringLiteral("UNIT-%1").arg(QRandomGenerator::global()->generate());
    }

    void scrambleRoundTripsEveryCode()
    {
        QString all;
        // All 256 codes, code 0 included, scrambled with three keys of lengths 7, 1 and 7.
        for (int c = 0; c < 256; ++c)
            all += cp1252Char(c);
        for (const QString& key : {QStringLiteral("merbabu"), QStringLiteral("k"), QStringLiteral("ZZZZZZZ")}) {
            const QString s = scrambleTEXT(all, key);
            QCOMPARE(s.size(), all.size());
            QVERIFY(s != all);
            QCOMPARE(unscrambleTEXT(s, key), all);
        }
        // cp1252Code and cp1252Char must be exact inverses over every code, or the round trip
        // above could not hold.
        for (int c = 0; c < 256; ++c)
            QCOMPARE(cp1252Code(cp1252Char(c)), c);
    }

    void scrambleWalk()
    {
        // Text character i goes with key character (i mod L) + 1, on upper case; codes wrap at 256.
        auto codes = [](const QString& s) {
            QList<int> c;
            for (QChar ch : s)
                c << cp1252Code(ch);
            return c;
        };
        // Worked with 1-based positions: key "ab" becomes "AB", text position 1 takes key position
        // (1 mod 2)+1 = 2, 'B', so 65+66 = 131; position 2 takes (2 mod 2)+1 = 1, 'A', giving 130.
        QCOMPARE(codes(scrambleTEXT(QStringLiteral("A"), QStringLiteral("ab"))), QList<int>({65 + 66}));
        QCOMPARE(codes(scrambleTEXT(QStringLiteral("AA"), QStringLiteral("ab"))), QList<int>({65 + 66, 65 + 65}));
        QCOMPARE(codes(scrambleTEXT(QStringLiteral("A"), QStringLiteral("c"))), QList<int>({65 + 67}));
        // 0xFF + 'A' is 255+65 = 320, which wraps to 64.
        QCOMPARE(codes(scrambleTEXT(QString(QChar(0xFF)), QStringLiteral("aa"))), QList<int>({0xFF + 65 - 256}));
        // Code 131 comes back as U+0192, so the scrambled text holds code-page characters, not
        // Latin-1 ones.
        QCOMPARE(scrambleTEXT(QStringLiteral("A"), QStringLiteral("ab")), QString(QChar(0x0192)));
        QCOMPARE(cp1252Code(QChar(0x20AC)), 128);
        QCOMPARE(cp1252Code(QChar(0x0141)), 63); // no code in the page: "?"
        // An empty key leaves the text as it is; empty text stays empty.
        QCOMPARE(scrambleTEXT(QStringLiteral("text"), QString()), QStringLiteral("text"));
        QCOMPARE(scrambleTEXT(QString(), QStringLiteral("key")), QString());
        const QString once = scrambleTEXT(QStringLiteral("server"), QStringLiteral("merbabu"));
        // Scrambling is not its own inverse; only unscrambleTEXT undoes it.
        QVERIFY(scrambleTEXT(once, QStringLiteral("merbabu")) != once);
        // 32767 characters is the longest text accepted; one more raises AppError.
        QVERIFY_THROWS_EXCEPTION(AppError, scrambleTEXT(QString(32768, u'a'), QStringLiteral("k")));
        QCOMPARE(scrambleTEXT(QString(32767, u'a'), QStringLiteral("k")).size(), 32767);
    }

    void storeKeepsScrambledTextExactly()
    {
        QString all;
        // Starts at 1, so code 0 is not in the input; the store must still give back every
        // character the scramble produces.
        for (int c = 1; c < 256; ++c)
            all += cp1252Char(c);
        const QString s = scrambleTEXT(all, QStringLiteral("merbabu"));
        tvrPARM::instance().setRParm(SetupKey::PWD, s);
        QCOMPARE(tvrPARM::instance().getRParm(SetupKey::PWD, QString()), s);
    }

    void storeOperations()
    {
        tvrPARM& p = tvrPARM::instance();
        // A missing key yields the caller's default.
        QCOMPARE(p.getRParm(SetupKey::SERVER, QStringLiteral("dflt")), QStringLiteral("dflt"));
        // Removing all keys or one key when nothing is stored raises AppError rather than doing
        // nothing.
        QVERIFY_THROWS_EXCEPTION(AppError, p.removeRAllParm());
        QVERIFY_THROWS_EXCEPTION(AppError, p.removeRParm(SetupKey::SERVER));
        p.setRParm(SetupKey::SERVER, QStringLiteral("A"));
        p.setRParm(SetupKey::SERVER, QStringLiteral("B"));
        QCOMPARE(p.getRParm(SetupKey::SERVER, QString()), QStringLiteral("B"));
        p.removeRParm(SetupKey::SERVER);
        QCOMPARE(p.getRParm(SetupKey::SERVER, QStringLiteral("gone")), QStringLiteral("gone"));
        p.setRParm(SetupKey::UID, QStringLiteral("sa"));
        // removeRAllParm clears keys set before it, here UID.
        p.removeRAllParm();
        QCOMPARE(p.getRParm(SetupKey::UID, QString()), QString());
        QVERIFY(!p.isError());
        QCOMPARE(p.getError(), QString());
    }

    // The store holds the scrambled server password: owner-only, whatever
    // the umask, an older file narrowed, never written through a link.
    void storeOwnerOnly()
    {
        // Umask 022 would leave a new file readable by group and others; the guard restores the
        // process umask even when a failed check returns early.
        const mode_t oldMask = ::umask(022);
        const auto restore = qScopeGuard([oldMask] { ::umask(oldMask); });
        constexpr QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther |
                                              QFile::WriteOther | QFile::ExeGroup | QFile::ExeOther;
        tvrPARM& p = tvrPARM::instance();
        const QString file = p.fileName();
        QVERIFY(!QFile::exists(file));
        p.setRParm(SetupKey::PWD, QStringLiteral("x"));
        QVERIFY(QFile::exists(file));
        // The mask includes the owner bits, so the file must be exactly owner read and write.
        QCOMPARE(QFileInfo(file).permissions() & (others | QFile::ReadOwner | QFile::WriteOwner),
                 QFile::ReadOwner | QFile::WriteOwner);
        // The file is widened to group and other read; the next write must narrow it again.
        QVERIFY(
            QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
        p.setRParm(SetupKey::PWD, QStringLiteral("y"));
        QCOMPARE(QFileInfo(file).permissions() & others, QFile::Permissions());
        QCOMPARE(p.getRParm(SetupKey::PWD, QString()), QStringLiteral("y"));

        QTemporaryDir elsewhere;
        const QString outside = elsewhere.filePath("outside.ini");
        // The settings file is moved elsewhere and replaced by a link to it; a write must then
        // raise AppError, leave the link in place and put nothing through it.
        QVERIFY(QFile::rename(file, outside));
        QVERIFY(QFile::link(outside, file));
        QVERIFY_THROWS_EXCEPTION(AppError, p.setRParm(SetupKey::PWD, QStringLiteral("z")));
        QVERIFY(QFileInfo(file).isSymLink());
        QFile o(outside);
        QVERIFY(o.open(QIODevice::ReadOnly));
        QVERIFY(!o.readAll().contains("z"));
    }

    void isSetUp_data()
    {
        QTest::addColumn<QString>("complete");
        QTest::addColumn<bool>("expected");
        // Any non-empty COMPLETE value counts as set up, "0" and a single space included; only an
        // empty value does not.
        QTest::newRow("1") << "1" << true;
        QTest::newRow("0") << "0" << true;
        QTest::newRow("space") << " " << true;
        QTest::newRow("empty") << "" << false;
    }
    void isSetUp()
    {
        QFETCH(QString, complete);
        QFETCH(bool, expected);
        QVERIFY(!tvrUTILS::instance().isSetUp());
        tvrPARM::instance().setRParm(SetupKey::COMPLETE, complete);
        QCOMPARE(tvrUTILS::instance().isSetUp(), expected);
    }

    void quote2MSSQL_data()
    {
        QTest::addColumn<QString>("arg");
        QTest::addColumn<QString>("expected");
        // Text is split at single quotes: each piece goes in quotes with a space on each side,
        // each quote becomes CHAR(39), and the parts are joined with "+". The leading and trailing
        // rows show that empty pieces are left out.
        QTest::newRow("plain") << "BUDI"
                               << " 'BUDI' ";
        QTest::newRow("O'B") << "O'B"
                             << " 'O' +  CHAR(39)  + 'B' ";
        QTest::newRow("leading quote") << "'A"
                                       << "  CHAR(39)  + 'A' ";
        QTest::newRow("trailing quote") << "A'"
                                        << " 'A' +  CHAR(39) ";
        QTest::newRow("two quotes") << "''"
                                    << "  CHAR(39)  +  CHAR(39) ";
    }
    void quote2MSSQL()
    {
        QFETCH(QString, arg);
        QFETCH(QString, expected);
        QCOMPARE(tvrUTILS::instance().quote2MSSQL(arg), expected);
    }

    void toDate()
    {
        const tvrUTILS& u = tvrUTILS::instance();
        // Format letters are matched in either case; "mm" is the month and "nn" the minutes.
        QCOMPARE(u.toDate(QStringLiteral("2026-03-07 09:05:04"), QStringLiteral("yyyy-mm-dd hh:nn:ss")),
                 QDateTime(QDate(2026, 3, 7), QTime(9, 5, 4)));
        QCOMPARE(u.toDate(QStringLiteral("07/03/2026"), QStringLiteral("DD/MM/YYYY")).date(), QDate(2026, 3, 7));
        // A time alone takes today's date; either side of a midnight passing meanwhile.
        const QDate before = QDate::currentDate();
        const QDateTime t = u.toDate(QStringLiteral("15:30"), QStringLiteral("hh:nn"));
        const QDate after = QDate::currentDate();
        QVERIFY2(t.date() == before || t.date() == after, qPrintable(t.date().toString(Qt::ISODate)));
        QCOMPARE(t.time().hour(), 15);
        QCOMPARE(t.time().minute(), 30);
        // Month 13 and a non-numeric month both raise AppError.
        QVERIFY_THROWS_EXCEPTION(AppError, u.toDate(QStringLiteral("2026-13-01"), QStringLiteral("yyyy-mm-dd")));
        QVERIFY_THROWS_EXCEPTION(AppError, u.toDate(QStringLiteral("2026-ab-01"), QStringLiteral("yyyy-mm-dd")));
    }

    void getNonNull()
    {
        const tvrUTILS& u = tvrUTILS::instance();
        // Only a null QVariant is replaced by the default; an empty string and 0 are kept.
        QCOMPARE(u.getNonNull(QVariant(), 5), QVariant(5));
        QCOMPARE(u.getNonNull(QString(""), 5), QVariant(QString("")));
        QCOMPARE(u.getNonNull(0, 5), QVariant(0));
    }
};

// Runs without a GUI application; these tests need no widgets.
QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
