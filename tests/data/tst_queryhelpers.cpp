/*
 * Tests the query and input helpers on a database that TestEnv builds fresh for each slot, either
 * empty or with branch data, reached through the connections cnUSER and cnAR. getVALUE,
 * getPARAMETER, isEXIST and hasROWS are checked for bound parameters, the empty value of each
 * column type and errors raised as AppError. Recordsets are checked for writing and rereading
 * pictures. The date, quoting, key and grid helpers are checked on plain values and widgets, and
 * DemoDb::writeDatabase is checked to commit nothing when any row fails.
 */
#include "data/apperror.h"
#include "data/demodb.h"
#include "data/fieldtypes.h"
#include "shell/gridshade.h"
#include "data/serverclock.h"
#include "data/sql.h"
#include "data/utility.h"
#include "shell/globals.h"
#include "shell/mdlconnection.h"
#include "shell/textinput.h"
#include "support/testdb.h"

#include <QFile>
#include <QLineEdit>
#include <QTableWidget>
#include <QtTest>

// The query and input helpers on a fresh embedded database.
class TestQueryHelpers : public QObject {
    Q_OBJECT
private slots:
    // Each column type has its own empty value: date and date-time give the mask text
    // "__/__/____", integer and picture columns give a qint16 0, text gives an empty QString.
    void emptyValueOfNoRowAndNull_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("date") << "TBLKARYAWAN_NONIK"
                              << "tglexp" << QVariant(QStringLiteral("__/__/____"));
        QTest::newRow("datetime") << "DATAKARYAWAN"
                                  << "tanggal" << QVariant(QStringLiteral("__/__/____"));
        QTest::newRow("integer") << "TBLCABANG"
                                 << "interval" << QVariant::fromValue<qint16>(0);
        QTest::newRow("text") << "DATAKARYAWAN"
                              << "namakaryawan" << QVariant(QString());
        QTest::newRow("picture") << "DATAIMGKARYAWAN"
                                 << "wajah" << QVariant::fromValue<qint16>(0);
    }
    void emptyValueOfNoRowAndNull()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QVariant, expected);
        TestEnv env(TestEnv::Empty);
        env.openConnections();
        // The added "1 = 0" makes the condition match no row, so the empty value comes from the
        // no-row path.
        const QVariant none = getVALUE(cnUSER, table, column + QStringLiteral(" IS NULL AND 1 = 0"), {}, column);
        QCOMPARE(none, expected);
        // Compared separately because equal values can still differ in type, for example qint16 0
        // against int 0.
        QCOMPARE(none.metaType(), expected.metaType());
        // A row whose column is Null gives the same empty value.
        const QString key = table == "TBLCABANG" ? "kodecab" : table == "TBLKARYAWAN_NONIK" ? "NIPS" : "nip";
        // Only the key is inserted, so the tested column is Null in that row.
        TestEnv::exec(cnUSER, QStringLiteral("INSERT INTO %1 (%2) VALUES ('X1')").arg(table, key));
        QCOMPARE(getVALUE(cnUSER, table, key + QStringLiteral(" = ?"), {"X1"}, column), expected);
    }

    void getValueBindsAndReadsFirstRow()
    {
        TestEnv env;
        env.openBranch();
        TestEnv::exec(cnUSER, "UPDATE DATAKARYAWAN SET namakaryawan = ? WHERE nip = ?", {"O'BRIEN", "1010002"});
        QCOMPARE(getVALUE(cnUSER, "DATAKARYAWAN", "namakaryawan = ?", {"O'BRIEN"}, "nip").toString(),
                 QStringLiteral("1010002"));
        // A value that would break a statement built by joining texts is just a value.
        QCOMPARE(getVALUE(cnUSER, "DATAKARYAWAN", "nip = ?", {"x' OR '1'='1"}, "nip").toString(), QString());
    }

    void missingColumnFailsEvenWithoutRows()
    {
        TestEnv env(TestEnv::Empty);
        env.openConnections();
        // The missing column is reported even though the condition selects no row.
        QVERIFY_THROWS_EXCEPTION(AppError, getVALUE(cnUSER, "TBLCABANG", "1 = 0", {}, "nosuchcolumn"));
        QVERIFY_THROWS_EXCEPTION(AppError, getVALUE(cnUSER, "NOSUCHTABLE", "1 = 1", {}, "x"));
    }

    void getParameterTrimsNameAndGivesEmptyText()
    {
        TestEnv env;
        env.openBranch();
        // Spaces around the parameter name are trimmed before the lookup.
        QCOMPARE(getPARAMETER(cnAR, "  X_KODE ", "1", "TBLPARAMETER").toString(), QStringLiteral("101"));
        const QVariant missing = getPARAMETER(cnAR, "X_NONE", "3", "TBLPARAMETER");
        QCOMPARE(missing, QVariant(QString()));
        // An empty text is not a date, so conversion throws instead of returning a default date.
        QVERIFY_THROWS_EXCEPTION(AppError, toDateValue(missing));
        QCOMPARE(toDateValue(getPARAMETER(cnAR, "X_CURRENT", "3", "TBLPARAMETER")), QDate(2026, 12, 1));
    }

    void existsAndRows()
    {
        TestEnv env(TestEnv::Empty);
        env.openConnections();
        QVERIFY(!hasROWS(cnAR, "GENERATE"));
        QVERIFY(!isEXIST(cnAR, "GENERATE", "userid = ?", {"BUDI"}));
        TestEnv::exec(cnAR, "INSERT INTO GENERATE (userid) VALUES (?)", {"BUDI"});
        QVERIFY(hasROWS(cnAR, "GENERATE"));
        QVERIFY(isEXIST(cnAR, "GENERATE", "userid = ?", {"BUDI"}));
    }

    // The embedded engine calls a write to a deleted file "readonly"; the
    // user is told the database is missing.
    void deletedDatabaseIsMissing()
    {
        TestEnv env(TestEnv::Empty);
        env.openConnections();
        if (cnAR.engine() != Engine::Sqlite)
            QSKIP("a database file of the embedded engine");
        // On the embedded engine the connection string is the database file's path.
        const QString file = cnAR.connectionString();
        QVERIFY(QFile::remove(file));
        try {
            execSQL(cnAR, "INSERT INTO DAFTARAO (kodeao, keterangan) VALUES (?, ?)", {"K0001", "AGUS"});
            QFAIL("wrote to a deleted database");
        } catch (const AppError& e) {
            QCOMPARE(
                e.description(),
                QStringLiteral("Database \"%1\" is missing: its file %2 no longer exists.").arg(cnAR.database(), file));
        }
        // The other database is still there and still written.
        execSQL(cnUSER, "INSERT INTO TBLCABANG (kodecab, keterangan) VALUES (?, ?)", {"909", "X"});
    }

    void serverDateIsThePinnedClock()
    {
        // The clock is pinned at construction; getSERVERDATE returns it to the second, and pin
        // replaces it.
        TestEnv env(TestEnv::Empty, QDateTime(QDate(2027, 1, 31), QTime(23, 59, 58)));
        env.openConnections();
        QCOMPARE(getSERVERDATE(), QDateTime(QDate(2027, 1, 31), QTime(23, 59, 58)));
        ServerClock::pin(QDateTime(QDate(2024, 2, 29), QTime(7, 0)));
        QCOMPARE(getSERVERDATE(), QDateTime(QDate(2024, 2, 29), QTime(7, 0)));
    }

    void updatableRecordsetRoundTripsPictures()
    {
        TestEnv env(TestEnv::Empty);
        env.openConnections();
        // Filled with i * 7 mod 256, so the 70,000 bytes cover every byte value including zero; i
        // = 37 gives 259 mod 256 = 3.
        QByteArray bytes(70000, '\0');
        for (int i = 0; i < bytes.size(); ++i)
            bytes[i] = char(i * 7 % 256);
        RecordsetPtr rs = openRS(cnUSER, "DATAIMGKARYAWAN", "nip = ?", {"1010001"});
        QCOMPARE(rs->recordCount(), 0);
        rs->addNew();
        rs->setValue("nip", "1010001");
        rs->setValue("wajah", bytes);
        rs->update();
        closeRS(rs);
        // closeRS also clears the caller's pointer.
        QVERIFY(!rs);
        rs = openRS(cnUSER, "DATAIMGKARYAWAN", "nip = ?", {"1010001"});
        QCOMPARE(rs->recordCount(), 1);
        QCOMPARE(rs->value("wajah").toByteArray(), bytes);
        rs->setValue("imagejari", QByteArray("GIF89a"));
        // On a row that was read, update changes that row and adds none, so the count stays 1.
        rs->update();
        QCOMPARE(TestEnv::scalar(cnUSER, "SELECT imagejari FROM DATAIMGKARYAWAN").toByteArray(), QByteArray("GIF89a"));
        QCOMPARE(TestEnv::scalar(cnUSER, "SELECT count(*) FROM DATAIMGKARYAWAN").toInt(), 1);
        // Changed by someone else meanwhile: the update fails instead of writing over it.
        TestEnv::exec(cnUSER, "DELETE FROM DATAIMGKARYAWAN");
        rs->setValue("wajah", QByteArray("x"));
        QVERIFY_THROWS_EXCEPTION(AppError, rs->update());
        QVERIFY_THROWS_EXCEPTION(AppError, rs->value("nosuch"));
    }

    void bareTableOpensEveryRow()
    {
        TestEnv env;
        env.openBranch();
        // With no condition every row of the table is opened.
        RecordsetPtr rs = openRS(cnUSER, "TBLCABANG");
        QCOMPARE(rs->recordCount(), TestEnv::scalar(cnUSER, "SELECT count(*) FROM TBLCABANG").toInt());
        QVERIFY(rs->recordCount() > 1);
    }

    // Adding months keeps the time of day and clamps the day to the last day of a shorter month:
    // 31 March + 1 gives 30 April, 31 January + 1 gives 29 February in a leap year.
    void addMonth_data()
    {
        QTest::addColumn<QDateTime>("from");
        QTest::addColumn<int>("months");
        QTest::addColumn<QDateTime>("expected");
        const QTime t(13, 45, 10);
        QTest::newRow("31 Mar +1") << QDateTime(QDate(2026, 3, 31), t) << 1 << QDateTime(QDate(2026, 4, 30), t);
        QTest::newRow("31 Jan +1 leap") << QDateTime(QDate(2024, 1, 31), t) << 1 << QDateTime(QDate(2024, 2, 29), t);
        QTest::newRow("31 Jan +1") << QDateTime(QDate(2026, 1, 31), t) << 1 << QDateTime(QDate(2026, 2, 28), t);
        QTest::newRow("negative") << QDateTime(QDate(2026, 3, 31), t) << -1 << QDateTime(QDate(2026, 2, 28), t);
        QTest::newRow("year end") << QDateTime(QDate(2026, 12, 15), t) << 1 << QDateTime(QDate(2027, 1, 15), t);
    }
    void addMonth()
    {
        QFETCH(QDateTime, from);
        QFETCH(int, months);
        QFETCH(QDateTime, expected);
        QCOMPARE(addMONTH(from, months), expected);
    }

    // getQUOTE returns the backquotes and apostrophes of the text in the order they occur:
    // "a`b'c'" gives "`''".
    void getQuote_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << "BUDI"
                              << "";
        QTest::newRow("apostrophe") << "O'B"
                                    << "'";
        QTest::newRow("both in order") << "a`b'c'"
                                       << "`''";
        QTest::newRow("at the very end after spaces") << "   BUDI`"
                                                      << "`";
    }
    void getQuote()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(getQUOTE(text), expected);
    }

    void onlyNumberKeys()
    {
        // Digits and 8 (backspace) are passed through; other keys give 0, meaning the key is
        // dropped.
        QCOMPARE(onlyNUMBER('7'), int('7'));
        QCOMPARE(onlyNUMBER(8), 8);
        QCOMPARE(onlyNUMBER('A'), 0);
        QCOMPARE(onlyNUMBER('-'), 0);
        QWidget w;
        auto* a = new QLineEdit(&w);
        auto* b = new QLineEdit(&w);
        w.show();
        a->setFocus();
        // Showing and focusing are asynchronous, so the check is retried until focus arrives.
        QTRY_VERIFY(a->hasFocus());
        // Enter (13) with a widget is swallowed and moves focus on to the next field.
        QCOMPARE(onlyNUMBER(13, a), 0);
        QTRY_VERIFY(b->hasFocus());
    }

    void colorRowShadesEvenRows()
    {
        QTableWidget grid(3, 2);
        colorROW(&grid, 0);
        colorROW(&grid, 1);
        // Row 0 takes the palette's button colour and row 1 plain white.
        QCOMPARE(grid.item(0, 1)->background().color(), QApplication::palette().color(QPalette::Button));
        QCOMPARE(grid.item(1, 0)->background().color(), QColor(255, 255, 255));
        // The last call leaves the current cell at that row's first column.
        QCOMPARE(grid.currentRow(), 1);
        QCOMPARE(grid.currentColumn(), 0);
    }

    // A failing row leaves none of the set behind, and nothing commits while unwinding.
    void demoWriterIsAllOrNothing()
    {
        TestEnv env(TestEnv::Empty);
        QVERIFY_THROWS_EXCEPTION(
            AppError, DemoDb::writeDatabase(env.dataDir(), DemoDb::kArDatabase, [](const Connection& cn) {
                DemoDb::insertRow(cn, QStringLiteral("TBLCABANG"), {"kdcab", "keterangan"}, {"X01", "POSKO X"});
                // The second insert fails on a missing table, so the first one must not be
                // committed either.
                DemoDb::insertRow(cn, QStringLiteral("NO_SUCH_TABLE"), {"a"}, {1});
            }));
        // The connections are opened only after the write, to read what the writer left.
        env.openConnections();
        QCOMPARE(TestEnv::scalar(cnAR, QStringLiteral("SELECT COUNT(*) FROM TBLCABANG")).toInt(), 0);
    }
};

QTEST_MAIN(TestQueryHelpers)
#include "tst_queryhelpers.moc"
