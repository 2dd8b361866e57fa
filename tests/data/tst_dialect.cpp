#include "data/dialect.h"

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
        QTest::newRow("top1 server") << Dialect::selectTop1(ms, "nip", "DATAKARYAWAN", "aktif = ?", "nip")
                                     << "SELECT TOP 1 nip FROM DATAKARYAWAN WHERE aktif = ? ORDER BY nip";
        QTest::newRow("top1 embedded") << Dialect::selectTop1(lite, "nip", "DATAKARYAWAN", "aktif = ?", "nip")
                                       << "SELECT nip FROM DATAKARYAWAN WHERE aktif = ? ORDER BY nip LIMIT 1";
        QTest::newRow("clock server") << Dialect::serverClockSelect(ms) << "SELECT GETDATE() AS TGLSERVER";
        QTest::newRow("clock embedded") << Dialect::serverClockSelect(lite) << "SELECT SERVER_CLOCK() AS TGLSERVER";
        QTest::newRow("clock expression server") << Dialect::serverClockExpression(ms) << "GETDATE()";
        QTest::newRow("clock expression embedded") << Dialect::serverClockExpression(lite) << "SERVER_CLOCK()";
        QTest::newRow("digit server") << Dialect::firstCharIsDigit(ms, "kdcab") << "kdcab LIKE '[0123456789]%'";
        QTest::newRow("not digit server") << Dialect::firstCharIsDigit(ms, "kdcab", true)
                                          << "kdcab NOT LIKE '[0123456789]%'";
        QTest::newRow("digit embedded") << Dialect::firstCharIsDigit(lite, "kdcab") << "kdcab GLOB '[0-9]*'";
        QTest::newRow("left server") << Dialect::left(ms, "nip", 3) << "LEFT(nip, 3)";
        QTest::newRow("left embedded") << Dialect::left(lite, "nip", 3) << "substr(nip, 1, 3)";
        QTest::newRow("other AR server") << Dialect::crossDatabaseTable(ms, Dialect::otherArDatabase("102"), "GENERATE")
                                         << "[102_AR].dbo.GENERATE";
        QTest::newRow("other AR embedded")
            << Dialect::crossDatabaseTable(lite, Dialect::otherArDatabase("102"), "GENERATE") << "\"102_AR\".GENERATE";
        QTest::newRow("HR server") << Dialect::hrTable(ms, "HOLINK") << "[HOLINK].HRD.dbo.HR_KARYAWAN";
        QTest::newRow("HR embedded") << Dialect::hrTable(lite, "HOLINK") << "HRD.HR_KARYAWAN";
        QTest::newRow("locked read server")
            << Dialect::lockedRead(ms, "TBLKARYAWAN_NONIK") << "TBLKARYAWAN_NONIK WITH (UPDLOCK, HOLDLOCK)";
        QTest::newRow("like literal") << Dialect::likePrefix("A%_!") << "A!%!_!!%";
    }
    void sqlText()
    {
        QFETCH(QString, got);
        QFETCH(QString, expected);
        QCOMPARE(got, expected);
    }
};

QTEST_GUILESS_MAIN(TestDialect)
#include "tst_dialect.moc"
