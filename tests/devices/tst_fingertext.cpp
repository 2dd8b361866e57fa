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
        QTest::newRow("odd length: last digit alone") << "ABC" << QByteArray("\xab\x0c", 2);
        QTest::newRow("non-hex ends the number") << "1G" << QByteArray("\x01", 1);
        QTest::newRow("pair starting non-hex is 0") << "G1FF" << QByteArray("\x00\xff", 2);
        QTest::newRow("empty") << "" << QByteArray();
    }
    void decode()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(decodeFINGER(text), bytes);
    }

    void roundTripEveryByte()
    {
        QByteArray all;
        for (int i = 0; i < 256; ++i)
            all.append(char(i));
        const QString text = encodeFINGER(all);
        QCOMPARE(text.size(), 512);
        QCOMPARE(text, text.toUpper());
        QCOMPARE(decodeFINGER(text), all);
    }
};

QTEST_MAIN(TestFingerText)
#include "tst_fingertext.moc"
