/*
 * Checks that values written with bound parameters come back unchanged, on the embedded engine or
 * on a server engine. Before each slot init builds an empty TestEnv and inserts one DATAKARYAWAN
 * row with nip '1' for the updates to target, and cleanup destroys the environment. Values go in
 * through execSQL, the updatable recordset or plain inserts, and come back through getVALUE or
 * runQuery to be compared exactly. onServer selects the expected outcome where the two engines
 * differ, as for a NUL inside a text.
 */
#include "data/apperror.h"
#include "data/sql.h"
#include "data/utility.h"
#include "shell/globals.h"
#include "shell/mdlconnection.h"
#include "support/testdb.h"

#include <QRandomGenerator>
#include <QtTest>

// Every kind of value the program writes goes through the bound statement
// and comes back as it was stored: on the embedded engine, and through the
// ODBC driver when the tests run on the server.
class tst_roundtrip : public QObject {
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    // Any engine other than the embedded Sqlite one counts as the server.
    bool onServer() const { return cnUSER.engine() != Engine::Sqlite; }

private slots:
    void init()
    {
        // Rebuilt for every slot so no row written by one slot is seen by the next.
        env = std::make_unique<TestEnv>(TestEnv::Empty);
        env->openConnections();
        TestEnv::exec(cnUSER, QStringLiteral("INSERT INTO DATAKARYAWAN (nip) VALUES ('1')"));
    }
    void cleanup() { env.reset(); }

    void text_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("value");
        QTest::newRow("apostrophes") << "namakaryawan"
                                     << "O'BRIEN 'X' ''";
        QTest::newRow("non-Latin") << "namakaryawan" << QString::fromUtf8("Ŝĉ ĞÜLŞEN 日本語 Ж ß é");
        // 10,000 characters cycling through an 18-character set that includes a Cyrillic letter
        // and an apostrophe: i = 16 gives 'Ж', i = 17 gives an apostrophe.
        QTest::newRow("10,000 characters") << "finger1" << [] {
            QString s;
            for (int i = 0; i < 10000; ++i)
                s += QChar(u"0123456789ABCDEFЖ'"[i % 18]);
            return s;
        }();
        QTest::newRow("empty") << "userid"
                               << "";
    }
    void text()
    {
        QFETCH(QString, column);
        QFETCH(QString, value);
        execSQL(cnUSER, QStringLiteral("UPDATE DATAKARYAWAN SET %1 = ? WHERE nip = ?").arg(column), {value, "1"});
        const QVariant back =
            getVALUE(cnUSER, QStringLiteral("DATAKARYAWAN"), QStringLiteral("nip = ?"), {"1"}, column);
        // The length is checked first, so a value cut short fails with a plain size mismatch.
        QCOMPARE(back.toString().size(), value.size());
        QCOMPARE(back.toString(), value);
        // The value also finds its row as a bound condition.
        QVERIFY(isEXIST(cnUSER, QStringLiteral("DATAKARYAWAN"), column + QStringLiteral(" = ?"), {value}));
    }

    // The server's text holds no NUL: the statement fails and says so, where
    // the driver would cut the text short.
    void textWithNul()
    {
        // The NUL sits in the middle, so a cut at the NUL would lose "CD".
        const QString value = QStringLiteral("AB") + QChar(u'\0') + QStringLiteral("CD");
        try {
            execSQL(cnUSER, QStringLiteral("UPDATE DATAKARYAWAN SET namakaryawan = ? WHERE nip = ?"), {value, "1"});
            // Reached only when no error was raised, which is expected on the embedded engine
            // alone.
            QVERIFY2(!onServer(), "a NUL went to the server");
        } catch (const AppError& e) {
            QVERIFY(onServer());
            QCOMPARE(e.description(), QStringLiteral("A text with a NUL character cannot be stored on this server."));
            // Nothing was stored, so there is nothing to read back.
            return;
        }
        QCOMPARE(getVALUE(cnUSER, QStringLiteral("DATAKARYAWAN"), QStringLiteral("nip = ?"), {"1"},
                          QStringLiteral("namakaryawan"))
                     .toString(),
                 value);
    }

    void integers_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("column");
        QTest::addColumn<qlonglong>("value");
        QTest::newRow("int max") << "TBLUSER2"
                                 << "userid"
                                 << "ilevel" << qlonglong(2147483647);
        QTest::newRow("int min") << "TBLUSER2"
                                 << "userid"
                                 << "ilevel" << qlonglong(-2147483647 - 1);
        QTest::newRow("level 0") << "TBLUSER2"
                                 << "userid"
                                 << "ilevel" << qlonglong(0);
        // TBLCABANG.interval is exercised with small-integer values, from a negative to 32767.
        QTest::newRow("small negative") << "TBLCABANG"
                                        << "kodecab"
                                        << "interval" << qlonglong(-12);
        QTest::newRow("small max") << "TBLCABANG"
                                   << "kodecab"
                                   << "interval" << qlonglong(32767);
    }
    void integers()
    {
        QFETCH(QString, table);
        QFETCH(QString, key);
        QFETCH(QString, column);
        QFETCH(qlonglong, value);
        execSQL(cnUSER, QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, ?)").arg(table, key, column),
                {"K", int(value)});
        const QVariant back = getVALUE(cnUSER, table, key + QStringLiteral(" = ?"), {"K"}, column);
        QCOMPARE(back.toLongLong(), value);
    }

    // Dates and times are written as the texts of the tables' forms, or as
    // date-time values, and read back as the same moment whatever the
    // engine hands back; a text condition finds them.
    void datesAndTimes()
    {
        // Date and time go in as the texts the forms use.
        execSQL(cnUSER, QStringLiteral("INSERT INTO ABSENKARYAWAN (NIP, TANGGAL, JAM) VALUES (?, ?, ?)"),
                {"1", "2024-02-29", "07:58:31"});
        const QVariant day =
            getVALUE(cnUSER, QStringLiteral("ABSENKARYAWAN"), QStringLiteral("NIP = ? AND TANGGAL = ?"),
                     {"1", "2024-02-29"}, QStringLiteral("TANGGAL"));
        QCOMPARE(toDateValue(day), QDate(2024, 2, 29));
        QCOMPARE(
            getVALUE(cnUSER, QStringLiteral("ABSENKARYAWAN"), QStringLiteral("NIP = ?"), {"1"}, QStringLiteral("JAM"))
                .toString(),
            QStringLiteral("07:58:31"));
        execSQL(cnUSER, QStringLiteral("UPDATE DATAKARYAWAN SET tanggal = ?, tanggalupdate = ? WHERE nip = ?"),
                {"2026-12-14 23:59:59", QDateTime(QDate(1999, 12, 31), QTime(0, 0, 1)), "1"});
        QSqlQuery q =
            runQuery(cnUSER, QStringLiteral("SELECT tanggal, tanggalupdate FROM DATAKARYAWAN WHERE nip = ?"), {"1"});
        QVERIFY(q.next());
        QCOMPARE(toDateTimeValue(q.value(0)), QDateTime(QDate(2026, 12, 14), QTime(23, 59, 59)));
        QCOMPARE(toDateTimeValue(q.value(1)), QDateTime(QDate(1999, 12, 31), QTime(0, 0, 1)));
        // Finished before the next statement so the query no longer holds its result.
        q.finish();
        // A date column with no value reads as the empty date.
        QCOMPARE(getVALUE(cnUSER, QStringLiteral("TBLKARYAWAN_NONIK"), QStringLiteral("NIPS = ?"), {"none"},
                          QStringLiteral("tglexp")),
                 QVariant(QStringLiteral("__/__/____")));
    }

    // Pictures go in through the updatable recordset, as the picture
    // windows write them, new rows and changed ones alike.
    void pictures_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("0 bytes") << QByteArray("");
        QTest::newRow("1 byte") << QByteArray(1, '\0');
        QByteArray big(2 * 1024 * 1024, Qt::Uninitialized);
        // Fixed seed, so the 2 MB of random bytes are the same on every run.
        QRandomGenerator gen(42);
        for (char& c : big)
            c = char(gen.bounded(256));
        QTest::newRow("2 MB") << big;
    }
    void pictures()
    {
        QFETCH(QByteArray, bytes);
        RecordsetPtr rs = openRS(cnUSER, QStringLiteral("DATAIMGKARYAWAN"), QStringLiteral("nip = ?"), {"1"});
        rs->addNew();
        rs->setValue(QStringLiteral("nip"), QStringLiteral("1"));
        rs->setValue(QStringLiteral("wajah"), bytes);
        rs->update();
        closeRS(rs);
        const QVariant back = getVALUE(cnUSER, QStringLiteral("DATAIMGKARYAWAN"), QStringLiteral("nip = ?"), {"1"},
                                       QStringLiteral("wajah"));
        QVERIFY(!back.isNull());
        // Read back as bytes, not as text.
        QCOMPARE(back.metaType(), QMetaType::fromType<QByteArray>());
        QCOMPARE(back.toByteArray().size(), bytes.size());
        QVERIFY(back.toByteArray() == bytes);
        // Changed in place: the row is found by its key, the other picture untouched.
        QByteArray turned = bytes;
        std::reverse(turned.begin(), turned.end());
        // Reversing alone can leave the value unchanged, as for 0 bytes or one zero byte; the
        // extra 'X' makes it always differ.
        turned.append('X');
        rs = openRS(cnUSER, QStringLiteral("DATAIMGKARYAWAN"), QStringLiteral("nip = ?"), {"1"});
        QCOMPARE(rs->recordCount(), 1);
        QVERIFY(rs->value(QStringLiteral("wajah")).toByteArray() == bytes);
        rs->setValue(QStringLiteral("imagejari"), turned);
        rs->update();
        closeRS(rs);
        QSqlQuery q =
            runQuery(cnUSER, QStringLiteral("SELECT wajah, imagejari FROM DATAIMGKARYAWAN WHERE nip = ?"), {"1"});
        QVERIFY(q.next());
        // The picture that was not set keeps its old bytes.
        QVERIFY(q.value(0).toByteArray() == bytes);
        QVERIFY(q.value(1).toByteArray() == turned);
    }
};

QTEST_GUILESS_MAIN(tst_roundtrip)
#include "tst_roundtrip.moc"
