/*
 * Checks the hex text form of fingerprint templates: encodeFINGER writes two uppercase digits per
 * byte, decodeFINGER reads leniently, and decodeTemplateText accepts only a complete, even-length
 * run of hex digits, returning false with an emptied output otherwise. Each data function feeds
 * rows through QFETCH to the test function of the same name.
 */
#include "devices/fingerreader.h"

#include <QtTest>

// Template text as the database stores it.
class TestFingerText : public QObject {
    Q_OBJECT
private slots:
    void encode_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        // Each byte becomes two digits, high nibble first: 0x1f gives "1F" and 0xa0 gives "A0".
        QTest::newRow("example") << QByteArray("\x00\x1f\xa0", 3) << "001FA0";
        QTest::newRow("empty") << QByteArray() << "";
        QTest::newRow("all high") << QByteArray("\xff\xab", 2) << "FFAB";
    }
    void encode()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(encodeFINGER(bytes), text);
    }

    void decode_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("upper") << "001FA0" << QByteArray("\x00\x1f\xa0", 3);
        QTest::newRow("lower accepted") << "ff0a" << QByteArray("\xff\x0a", 2);
        // The lenient reader keeps a lone final digit as a byte of its own: "ABC" gives 0xAB, then
        // 0x0C.
        QTest::newRow("odd length: last digit alone") << "ABC" << QByteArray("\xab\x0c", 2);
        // In "1G" the G cuts the pair short, so the digit before it alone gives 0x01.
        QTest::newRow("non-hex ends the number") << "1G" << QByteArray("\x01", 1);
        // An unreadable first digit makes that pair's byte zero, but reading goes on with the next
        // pair.
        QTest::newRow("pair starting non-hex is 0") << "G1FF" << QByteArray("\x00\xff", 2);
        QTest::newRow("empty") << "" << QByteArray();
    }
    void decode()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(decodeFINGER(text), bytes);
    }

    // Read strictly where the station decodes stored templates.
    void decodeStrict_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("upper") << "001FA0" << true << QByteArray("\x00\x1f\xa0", 3);
        QTest::newRow("lower") << "ff0a" << true << QByteArray("\xff\x0a", 2);
        QTest::newRow("odd length") << "ABC" << false << QByteArray();
        QTest::newRow("G") << "1G" << false << QByteArray();
        QTest::newRow("space inside") << "12 4" << false << QByteArray();
        QTest::newRow("digit after the letters") << "4g" << false << QByteArray();
        QTest::newRow("non-Latin") << QString::fromUtf8("1\u0661") << false << QByteArray();
        // A character whose low byte is a digit must not pass as one.
        QTest::newRow("wide character") << QString(QChar(0x0131)) + QChar(0x0141) << false << QByteArray();
        QTest::newRow("empty") << "" << false << QByteArray();
    }
    void decodeStrict()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(QByteArray, bytes);
        // The output starts non-empty, so the comparison also proves a failed decode clears it
        // rather than leaving old bytes.
        QByteArray out("left over");
        QCOMPARE(decodeTemplateText(text, out), ok);
        QCOMPARE(out, bytes);
        // Read as bytes, as the embedded engine hands it over.
        if (text.size() == text.toUtf8().size()) {
            // Reached only for texts whose UTF-8 size equals their length, so toLatin1 leaves them
            // unchanged; the wide-character and non-Latin rows are tested only as QString.
            QByteArray fromBytes("left over");
            QCOMPARE(decodeTemplateText(QByteArrayView(text.toLatin1()), fromBytes), ok);
            QCOMPARE(fromBytes, bytes);
        }
    }

    void roundTripEveryByte()
    {
        QByteArray all;
        // All 256 byte values, so every digit pair from 00 to FF is written and read back once.
        for (int i = 0; i < 256; ++i)
            all.append(char(i));
        const QString text = encodeFINGER(all);
        QCOMPARE(text.size(), 512);
        QCOMPARE(text, text.toUpper());
        QCOMPARE(decodeFINGER(text), all);
        QByteArray strict;
        QVERIFY(decodeTemplateText(text, strict));
        QCOMPARE(strict, all);
        // The strict reader accepts lowercase too, so the lowered text must give the same bytes.
        QVERIFY(decodeTemplateText(text.toLower(), strict));
        QCOMPARE(strict, all);
        QVERIFY(decodeTemplateText(QByteArrayView(text.toLatin1()), strict));
        QCOMPARE(strict, all);
    }
};

QTEST_MAIN(TestFingerText)
#include "tst_fingertext.moc"
