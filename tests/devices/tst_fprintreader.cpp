/*
 * Runs FprintReader against libfprint's virtual storage device, controlled by text commands
 * written to a socket through VirtualReader::send. initTestCase selects the socket, waits for the
 * plug and sets three enrollment stages. Slots run in the order declared, so enrollTwoFingers
 * fills m_alice and m_bob before identify uses them. unplugAndReplug comes last and expects the
 * device back within five seconds.
 */
#include "devices/fprint_reader.h"
#include "devices/virtualreaderctl.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// The worker thread owns GLib's default context; Qt must not run it here.
static const bool kNoGlib = qputenv("QT_NO_GLIB", "1");

// The libfprint backend against the library's own virtual storage reader.
class TestFprintReader : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_sock;
    FprintReader* m_reader = nullptr;
    // Enrolled templates; empty until enrollTwoFingers has run.
    QByteArray m_alice, m_bob;

    void cmd(const QByteArray& c) { VirtualReader::send(m_sock, c); }

    QByteArray enrollFinger(const QByteArray& id)
    {
        QSignalSpy progress(m_reader, &FingerReader::enrollProgress);
        QSignalSpy done(m_reader, &FingerReader::enrolled);
        m_reader->enroll();
        // Three SCAN commands match the three enrollment stages set in initTestCase.
        for (int i = 0; i < 3; ++i)
            cmd("SCAN " + id);
        // The result may already have arrived while commands were sent, so only an empty spy after
        // the wait counts as failure.
        if (!done.wait(5000) && done.isEmpty())
            return {};
        const auto r = done.at(0).at(0).value<EnrollResult>();
        // A wrong progress sequence only warns: three reports are expected, the last carrying 3
        // and 3.
        if (progress.size() != 3 || progress.last().at(0).toInt() != 3 || progress.last().at(1).toInt() != 3)
            qWarning() << "progress" << progress;
        return r.ok ? r.templ : QByteArray();
    }

    IdentifyResult identifyWith(const QList<QByteArray>& gallery, const QByteArray& command)
    {
        QSignalSpy spy(m_reader, &FingerReader::identified);
        m_reader->identify(gallery);
        cmd(command);
        // Waits at most 5 s; with no answer a default IdentifyResult is returned.
        if (spy.isEmpty())
            spy.wait(5000);
        return spy.isEmpty() ? IdentifyResult() : spy.at(0).at(0).value<IdentifyResult>();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(kNoGlib);
        m_sock = m_dir.filePath("vfp");
        VirtualReader::useSocket(m_sock);
        m_reader = new FprintReader(this);
        QVERIFY(m_reader->isUsable());
        m_reader->setRescanInterval(100);
        QSignalSpy plugged(m_reader, &FingerReader::plugged);
        QVERIFY(m_reader->isPlugged() || plugged.wait(5000));
        QVERIFY(m_reader->isPlugged());
        // From here on enrollment needs three scans, which enrollFinger relies on.
        cmd("SET_ENROLL_STAGES 3");
    }

    void enrollTwoFingers()
    {
        m_alice = enrollFinger("alice");
        m_bob = enrollFinger("bob");
        QVERIFY(!m_alice.isEmpty());
        QVERIFY(!m_bob.isEmpty());
        // Two different fingers must give different template bytes.
        QVERIFY(m_alice != m_bob);
        QVERIFY(FprintReader::isValidTemplate(m_alice));
        // Stored as text and read back, the bytes are the same print.
        QCOMPARE(decodeFINGER(encodeFINGER(m_alice)), m_alice);
    }

    void identify_data()
    {
        QTest::addColumn<QStringList>("gallery");
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<int>("index");
        const int match = IdentifyResult::Match;
        // index counts from 0 in the gallery as given, so swapping the order swaps the expected
        // index.
        QTest::newRow("alice first") << QStringList{"alice", "bob"} << QByteArray("SCAN alice") << match << 0;
        QTest::newRow("bob second") << QStringList{"alice", "bob"} << QByteArray("SCAN bob") << match << 1;
        QTest::newRow("bob first") << QStringList{"bob", "alice"} << QByteArray("SCAN bob") << match << 0;
        QTest::newRow("alice second") << QStringList{"bob", "alice"} << QByteArray("SCAN alice") << match << 1;
        // A finger never enrolled gives NoMatch and index -1.
        QTest::newRow("unknown finger") << QStringList{"alice", "bob"} << QByteArray("SCAN carol")
                                        << int(IdentifyResult::NoMatch) << -1;
        QTest::newRow("poor scan") << QStringList{"alice", "bob"} << QByteArray("RETRY 0")
                                   << int(IdentifyResult::PoorScan) << -1;
        // Damaged columns are skipped; indexes still point into the caller's list.
        QTest::newRow("malformed skipped") << QStringList{"short", "garbage", "truncated", "alice"}
                                           << QByteArray("SCAN alice") << match << 3;
    }
    void identify()
    {
        QFETCH(QStringList, gallery);
        QFETCH(QByteArray, command);
        QFETCH(int, outcome);
        QFETCH(int, index);
        QList<QByteArray> g;
        for (const QString& name : gallery) {
            // Names map to stored bytes: short is the header alone, garbage the header plus 200
            // filler bytes, and any other name, here truncated, is bob's template without its last
            // nine bytes.
            if (name == "alice")
                g << m_alice;
            else if (name == "bob")
                g << m_bob;
            else if (name == "short")
                g << QByteArray("FP3");
            else if (name == "garbage")
                g << QByteArray("FP3") + QByteArray(200, '\xee');
            else
                g << m_bob.left(m_bob.size() - 9);
        }
        QSignalSpy touching(m_reader, &FingerReader::fingerTouching);
        QSignalSpy leaving(m_reader, &FingerReader::fingerLeaving);
        const IdentifyResult r = identifyWith(g, command);
        QCOMPARE(int(r.outcome), outcome);
        QCOMPARE(r.index, index);
        // A finger that lies on the reader is announced before the answer and leaves after it.
        if (command.startsWith("SCAN")) {
            QTRY_COMPARE(leaving.count(), 1);
            QCOMPARE(touching.count(), 1);
        }
    }

    void validTemplate_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("header only") << QByteArray("FP3");
        // Text of another kind must be refused like damaged bytes.
        QTest::newRow("other text") << QByteArray("SIMFP:1010001:1");
        QTest::newRow("garbage") << QByteArray("FP3") + QByteArray(64, '\x01');
    }
    void validTemplate()
    {
        QFETCH(QByteArray, bytes);
        QString why;
        QVERIFY(!FprintReader::isValidTemplate(bytes, &why));
        // Every refusal must come with a reason.
        QVERIFY(!why.isEmpty());
    }

    void unplugAndReplug()
    {
        QSignalSpy out(m_reader, &FingerReader::unplugged), in(m_reader, &FingerReader::plugged);
        cmd("UNPLUG");
        QVERIFY(out.wait(5000));
        QVERIFY(!m_reader->isPlugged());
        QVERIFY(in.wait(5000));
        QVERIFY(m_reader->isPlugged());
        // The signals' first arguments match, so the device that returns is reported the same way
        // as the one that left.
        QCOMPARE(in.at(0).at(0).toString(), out.at(0).at(0).toString());
    }
};

QTEST_MAIN(TestFprintReader)
#include "tst_fprintreader.moc"
