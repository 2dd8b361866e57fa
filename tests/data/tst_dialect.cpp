/*
 * Checks the SQL text Dialect builds for SQL Server and for SQLite, and runs the checksum
 * expression on the engine under test. sqlText compares each built string with the fixed text in
 * its data row; checksum opens an empty TestEnv and compares the sums of two value lists, one
 * SELECT each.
 */
#include "data/dialect.h"
#include "shell/globals.h"
#include "support/testdb.h"

#include <QtTest>

// The SQL each engine gets for the constructs where T-SQL and SQLite differ.
class TestDialect : public QObject {
    Q_OBJECT
private slots:
    void sqlText_data()
    {
        QTest::addColumn<QString>("got");
        QTest::addColumn<QString>("expected");
        const Engine ms = Engine::SqlServer, lite = Engine::Sqlite;
        // SQL Server puts TOP 1 before the column list, while SQLite appends LIMIT 1 after the
        // ORDER BY.
        QTest::newRow("top1 server") << Dialect::selectTop1(ms, "nip", "DATAKARYAWAN", "aktif = ?", "nip")
                                     << "SELECT TOP 1 nip FROM DATAKARYAWAN WHERE aktif = ? ORDER BY nip";
        QTest::newRow("top1 embedded") << Dialect::selectTop1(lite, "nip", "DATAKARYAWAN", "aktif = ?", "nip")
                                       << "SELECT nip FROM DATAKARYAWAN WHERE aktif = ? ORDER BY nip LIMIT 1";
        QTest::newRow("clock server") << Dialect::serverClockSelect(ms) << "SELECT GETDATE() AS TGLSERVER";
        QTest::newRow("clock embedded") << Dialect::serverClockSelect(lite) << "SELECT SERVER_CLOCK() AS TGLSERVER";
        QTest::newRow("clock expression server") << Dialect::serverClockExpression(ms) << "GETDATE()";
        QTest::newRow("clock expression embedded") << Dialect::serverClockExpression(lite) << "SERVER_CLOCK()";
        // SQL Server writes the digits as a LIKE bracket list, SQLite as a GLOB range; the
        // trailing true turns the test into NOT LIKE.
        QTest::newRow("digit server") << Dialect::firstCharIsDigit(ms, "kdcab") << "kdcab LIKE '[0123456789]%'";
        QTest::newRow("not digit server") << Dialect::firstCharIsDigit(ms, "kdcab", true)
                                          << "kdcab NOT LIKE '[0123456789]%'";
        QTest::newRow("digit embedded") << Dialect::firstCharIsDigit(lite, "kdcab") << "kdcab GLOB '[0-9]*'";
        QTest::newRow("left server") << Dialect::left(ms, "nip", 3) << "LEFT(nip, 3)";
        QTest::newRow("left embedded") << Dialect::left(lite, "nip", 3) << "substr(nip, 1, 3)";
        // otherArDatabase("102") names 102_AR: bracketed with the dbo schema on SQL Server,
        // double-quoted with no schema on SQLite.
        QTest::newRow("other AR server") << Dialect::crossDatabaseTable(ms, Dialect::otherArDatabase("102"), "GENERATE")
                                         << "[102_AR].dbo.GENERATE";
        QTest::newRow("other AR embedded")
            << Dialect::crossDatabaseTable(lite, Dialect::otherArDatabase("102"), "GENERATE") << "\"102_AR\".GENERATE";
        QTest::newRow("HR server") << Dialect::hrTable(ms, "HOLINK") << "[HOLINK].HRD.dbo.HR_KARYAWAN";
        QTest::newRow("HR embedded") << Dialect::hrTable(lite, "HOLINK") << "HRD.HR_KARYAWAN";
        QTest::newRow("locked read server")
            << Dialect::lockedRead(ms, "TBLKARYAWAN_NONIK") << "TBLKARYAWAN_NONIK WITH (UPDLOCK, HOLDLOCK)";
        // Traced: %, _ and ! are each escaped with !, giving A, !%, !_, !!, and a trailing % makes
        // the result a prefix pattern.
        QTest::newRow("like literal") << Dialect::likePrefix("A%_!") << "A!%!_!!%";
        QTest::newRow("checksum server") << Dialect::checksum(ms, {"NAMA", "DEPT"}) << "BINARY_CHECKSUM(NAMA, DEPT)";
        QTest::newRow("checksum embedded") << Dialect::checksum(lite, {"FINGER1"}) << "ROW_CHECKSUM(FINGER1)";
        QTest::newRow("length server") << Dialect::storedLength(ms, "FINGER1") << "DATALENGTH(FINGER1)";
        QTest::newRow("length embedded") << Dialect::storedLength(lite, "FINGER1") << "ROW_LENGTH(FINGER1)";
        // SQL Server needs no setup before bulk reads, so it gets an empty string; SQLite sets
        // mmap_size to 1073741824 bytes, which is 1 GiB.
        QTest::newRow("bulk read server") << Dialect::bulkReadSetup(ms) << "";
        QTest::newRow("bulk read embedded") << Dialect::bulkReadSetup(lite) << "PRAGMA mmap_size = 1073741824";
    }
    void sqlText()
    {
        QFETCH(QString, got);
        QFETCH(QString, expected);
        QCOMPARE(got, expected);
    }

    // The checksum of the engine under test tells apart what a refresh must see as changed.
    void checksum_data()
    {
        QTest::addColumn<QVariantList>("a");
        QTest::addColumn<QVariantList>("b");
        QTest::addColumn<bool>("same");
        // Each row changes hex by position: replace(33, 1, "2") turns its last character from 1 to
        // 2, and replace(9, 1, "8") its tenth from 9 to 8.
        const QString hex = QStringLiteral("0123456789ABCDEF0123456789ABCDEF01");
        QTest::newRow("equal values") << QVariantList{hex, "BUDI"} << QVariantList{hex, "BUDI"} << true;
        QTest::newRow("one digit changed")
            << QVariantList{hex} << QVariantList{QString(hex).replace(33, 1, "2")} << false;
        QTest::newRow("one digit in the middle")
            << QVariantList{hex} << QVariantList{QString(hex).replace(9, 1, "8")} << false;
        // Both lists join to ABC, so the checksum must count the column boundary, not only the
        // characters.
        QTest::newRow("a value moved across columns") << QVariantList{"AB", "C"} << QVariantList{"A", "BC"} << false;
        // A typed null string and an empty string must sum differently.
        QTest::newRow("null and empty") << QVariantList{QVariant(QMetaType::fromType<QString>())} << QVariantList{QStringLiteral("")} << false;
        QTest::newRow("longer") << QVariantList{hex} << QVariantList{hex + "0"} << false;
        QTest::newRow("two bytes swapped far apart") << QVariantList{hex} << QVariantList{QString(hex).replace(1, 1, "F").replace(33, 1, "1")} << false;
    }
    void checksum()
    {
        QFETCH(QVariantList, a);
        QFETCH(QVariantList, b);
        QFETCH(bool, same);
        // The Empty environment only needs open connections; the engine is whichever one cnUSER
        // was set up with.
        TestEnv env(TestEnv::Empty);
        env.openConnections();
        auto sum = [](const QVariantList& values) {
            // Typed as the template columns are, so the server knows what it sums.
            QStringList marks;
            // One CAST placeholder per value, bound in order, so a and b may hold different
            // numbers of values.
            for (qsizetype i = 0; i < values.size(); ++i)
                marks << QStringLiteral("CAST(? AS TEXT)");
            return TestEnv::scalar(cnUSER, QStringLiteral("SELECT ") + Dialect::checksum(cnUSER.engine(), marks), values)
                .toLongLong();
        };
        // Only equality of the two sums is checked, never a particular value.
        QCOMPARE(sum(a) == sum(b), same);
    }
};

// No widgets are used, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestDialect)
#include "tst_dialect.moc"
