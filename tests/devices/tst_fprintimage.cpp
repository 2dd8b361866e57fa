/*
 * Drives FprintReader end to end with libfprint's virtual image device: synthetic fingers from
 * SynthPrint are pushed through a socket by VirtualImage::Feeder whenever the reader emits
 * awaitingFinger. initTestCase must run first, since it points the device at the socket, waits for
 * the reader to be plugged and enrolls fingers 1, 2 and 3 with five touches each into m_prints.
 * The later slots reuse those stored prints and the same reader to check the stored format,
 * identification against galleries, re-arming and poor scans.
 */
#include "devices/fprint_reader.h"
#include "devices/storedprint.h"
#include "devices/synthprint.h"
#include "devices/virtualimage.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <map>

// The worker thread owns GLib's default context; Qt must not run it here.
static const bool kNoGlib = qputenv("QT_NO_GLIB", "1");

// An image reader (libfprint's virtual image reader, fed synthetic touches):
// libfprint scans and finds the minutiae, our matcher identifies.
class tst_fprintimage : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    FprintReader* m_reader = nullptr;
    std::unique_ptr<VirtualImage::Feeder> m_feeder;
    // Built fingers, keyed by seed, so every touch of one seed comes from the same finger.
    std::map<int, SynthPrint::Finger> m_fingers;
    std::map<int, QByteArray> m_prints;

    const SynthPrint::Finger& finger(int seed)
    {
        // Builds the finger on first use and caches it; later calls return the cached one.
        auto it = m_fingers.find(seed);
        if (it == m_fingers.end())
            it = m_fingers.emplace(seed, SynthPrint::makeFinger(std::uint64_t(seed))).first;
        return it->second;
    }
    SynthPrint::Picture touch(int seed, int n)
    {
        // Different n give different touches of the same finger, so touch(1, 0) and touch(1, 7)
        // are two presses of finger 1.
        return SynthPrint::makeTouch(finger(seed), SynthPrint::randomTouch(std::uint64_t(seed), n));
    }

    // Sends each picture once the reader asks for a finger.
    bool feed(QSignalSpy& waiting, const std::vector<SynthPrint::Picture>& pictures, QSignalSpy& done)
    {
        for (const SynthPrint::Picture& p : pictures) {
            // A request may already be queued, so it waits only when the spy is empty; takeFirst
            // then consumes exactly one request per picture, so each further picture waits for a
            // further request.
            if (waiting.isEmpty() && !waiting.wait(5000))
                return false;
            waiting.takeFirst();
            if (!m_feeder->send(p))
                return false;
        }
        // Up to 5 s per request and 10 s for the answer; false means the reader never asked or
        // never answered.
        return !done.isEmpty() || done.wait(10000);
    }

    QByteArray enroll(int seed)
    {
        QSignalSpy waiting(m_reader, &FprintReader::awaitingFinger);
        QSignalSpy done(m_reader, &FingerReader::enrolled);
        m_reader->enroll();
        std::vector<SynthPrint::Picture> pictures;
        // Five touches, n = 0 to 4; storedPrintsReadBack expects exactly five samples as a result.
        for (int n = 0; n < 5; ++n)
            pictures.push_back(touch(seed, n));
        if (!feed(waiting, pictures, done))
            return {};
        const auto r = done.at(0).at(0).value<EnrollResult>();
        // A failed enrollment yields an empty array, which initTestCase rejects.
        return r.ok ? r.templ : QByteArray();
    }

    IdentifyResult identify(const QList<QByteArray>& gallery, const SynthPrint::Picture& picture)
    {
        QSignalSpy waiting(m_reader, &FprintReader::awaitingFinger);
        QSignalSpy done(m_reader, &FingerReader::identified);
        m_reader->identify(gallery);
        // Returns a default IdentifyResult if the reader never asked for the touch or never
        // answered.
        if (!feed(waiting, {picture}, done))
            return {};
        return done.at(0).at(0).value<IdentifyResult>();
    }

private slots:
    void initTestCase()
    {
        // kNoGlib was set by qputenv during static initialisation, before QTEST_MAIN creates the
        // application; this confirms the call succeeded.
        QVERIFY(kNoGlib);
        const QString sock = m_dir.filePath(QStringLiteral("vimg"));
        VirtualImage::useSocket(sock);
        m_reader = new FprintReader(this);
        QVERIFY(m_reader->isUsable());
        QSignalSpy plugged(m_reader, &FingerReader::plugged);
        QVERIFY(m_reader->isPlugged() || plugged.wait(5000));
        m_feeder = std::make_unique<VirtualImage::Feeder>(sock);
        for (const int seed : {1, 2, 3}) {
            m_prints[seed] = enroll(seed);
            QVERIFY(!m_prints[seed].isEmpty());
        }
    }

    void storedPrintsReadBack()
    {
        // Five samples of minutiae, each sample as libfprint found it; the
        // text form gives back the same bytes.
        for (const auto& [seed, bytes] : m_prints) {
            StoredPrint::Print p;
            std::string why;
            QVERIFY2(StoredPrint::parse(bytes.constData(), std::size_t(bytes.size()), p, &why), why.c_str());
            QCOMPARE(p.type, StoredPrint::Type::Minutiae);
            QCOMPARE(p.driver, std::string("virtual_image"));
            QCOMPARE(int(p.samples.size()), 5);
            // Each sample must hold between 20 and 200 minutiae.
            for (const auto& s : p.samples)
                QVERIFY(s.size() >= 20 && s.size() <= 200);
            QVERIFY(FprintReader::isValidTemplate(bytes));
            // The bytes also survive a round trip through the hex text form and decode as a
            // minutiae gallery entry.
            QCOMPARE(decodeFINGER(encodeFINGER(bytes)), bytes);
            QCOMPARE(FingerGallery::Entry::decode(bytes)->kind(), FingerGallery::Entry::Minutiae);
        }
    }

    void identify_data()
    {
        QTest::addColumn<QList<int>>("gallery"); // fingers; 0 garbage, -1 another reader's print
        QTest::addColumn<int>("touching");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<int>("index");
        // index is a position in the caller's gallery list, -1 when nothing matched.
        const int match = IdentifyResult::Match;
        QTest::newRow("second of three") << QList<int>{1, 2, 3} << 2 << match << 1;
        QTest::newRow("last of three") << QList<int>{1, 2, 3} << 3 << match << 2;
        // Finger 1 sits at positions 1 and 2; the expected index 1 shows the first passing entry
        // wins.
        QTest::newRow("the first of two that pass") << QList<int>{3, 1, 1} << 1 << match << 1;
        QTest::newRow("unknown finger") << QList<int>{1, 2, 3} << 4 << int(IdentifyResult::NoMatch) << -1;
        QTest::newRow("damaged and foreign prints skipped") << QList<int>{0, -1, 3} << 3 << match << 2;
        QTest::newRow("only a foreign print") << QList<int>{-1} << 1 << int(IdentifyResult::NoMatch) << -1;
        QTest::newRow("empty gallery") << QList<int>{} << 1 << int(IdentifyResult::NoMatch) << -1;
    }
    void identify()
    {
        QFETCH(QList<int>, gallery);
        QFETCH(int, touching);
        QFETCH(int, outcome);
        QFETCH(int, index);
        QList<QByteArray> stored;
        for (const int f : gallery) {
            if (f == 0) {
                // Finger 0 stands for the first half of finger 2's print, a truncated record.
                stored << m_prints[2].left(m_prints[2].size() / 2);
            } else if (f == -1) {
                // Finger 1's print as another kind of image reader made it.
                QByteArray other = m_prints[1];
                // Renaming the driver string inside the bytes keeps the minutiae but labels the
                // print with a different driver.
                other.replace("virtual_image", "another_image");
                stored << other;
            } else {
                stored << m_prints[f];
            }
        }
        // A later touch than any enrolled one: turned, moved, pressed differently.
        const IdentifyResult r = identify(stored, touch(touching, 7));
        QCOMPARE(int(r.outcome), outcome);
        QCOMPARE(r.index, index);
        // Every answer, even no match, must carry the scanned picture.
        QVERIFY(!r.picture.isNull());
    }

    void reArmingTakesTheNextTouch()
    {
        // A new arming replaces the one still waiting: the next touch is the
        // new one's, not swallowed by an answer nobody waits for any more.
        QSignalSpy waiting(m_reader, &FprintReader::awaitingFinger);
        QSignalSpy done(m_reader, &FingerReader::identified);
        m_reader->identify(QList<QByteArray>{m_prints[1]});
        // Waits until the first arming is really waiting for a finger, so the second identify call
        // replaces a live arming.
        while (!m_reader->isAwaitingFinger())
            QVERIFY(waiting.wait(10000));
        m_reader->identify(QList<QByteArray>{m_prints[2], m_prints[1]});
        // Right after re-arming the reader is not yet waiting; it must announce again before the
        // touch is sent.
        QVERIFY(!m_reader->isAwaitingFinger());
        while (!m_reader->isAwaitingFinger())
            QVERIFY(waiting.wait(10000));
        QVERIFY(m_feeder->send(touch(1, 7)));
        QVERIFY(done.wait(10000));
        // Exactly one answer arrives, for the second gallery, where finger 1 is at index 1.
        QCOMPARE(done.size(), 1);
        const auto r = done.at(0).at(0).value<IdentifyResult>();
        QCOMPARE(r.outcome, IdentifyResult::Match);
        QCOMPARE(r.index, 1);
    }

    void fewMinutiaeArePoorScans()
    {
        // A touch of the tip's edge only: too little to tell anyone apart.
        SynthPrint::Touch t = SynthPrint::randomTouch(2, 8);
        t.dx = 200;
        t.dy = 260;
        // The gallery holds fingers 1 and 2, so this touch of finger 2 would match if enough
        // minutiae were found.
        const IdentifyResult r = identify({m_prints[1], m_prints[2]}, SynthPrint::makeTouch(finger(2), t));
        // On failure the message shows the actual outcome number followed by the reader's error
        // text.
        QVERIFY2(r.outcome == IdentifyResult::PoorScan, qPrintable(QString::number(r.outcome) + r.error));
    }
};

QTEST_MAIN(tst_fprintimage)
#include "tst_fprintimage.moc"
