/*
 * Drives the simulated finger reader through identification, cancellation, enrollment, capture and
 * plugging, and through the reader panel's buttons. Answers arrive later on the event loop, so
 * tests check that nothing came inside the call and then wait with QTRY macros or signal spies. An
 * identification lasts for one touch and is ended by its answer, by cancel or by unplugging; later
 * touches report only touching and leaving.
 */
#include "app/readerpanel.h"
#include "devices/backends.h"
#include "devices/simulatedreader.h"

#include <QComboBox>
#include <QPushButton>
#include <QtTest>

// The simulated reader answers like a real one: later, on the event loop.
class TestSimulatedReader : public QObject {
    Q_OBJECT
private slots:
    void factory()
    {
        // The name simulated yields a SimulatedReader that is plugged from the start; an unknown
        // name yields null.
        std::unique_ptr<FingerReader> r(createFingerReader("simulated"));
        QVERIFY(qobject_cast<SimulatedReader*>(r.get()));
        QVERIFY(r->isPlugged());
        QCOMPARE(createFingerReader("no such reader"), nullptr);
    }

    void identify_data()
    {
        QTest::addColumn<QString>("finger");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<int>("index");
        // The index counts the whole gallery: entry 0 is a broken decode that is skipped, so
        // 1010001:1 matches at 1, and 1010002:2, stored at both 3 and 4, matches the first of
        // them, 3.
        QTest::newRow("first entry") << "1010001:1" << int(IdentifyResult::Match) << 1;
        QTest::newRow("later entry") << "1010002:2" << int(IdentifyResult::Match) << 3;
        QTest::newRow("unknown") << "9999999:1" << int(IdentifyResult::NoMatch) << -1;
        // An empty finger stands for a poor touch, reported as PoorScan with no index.
        QTest::newRow("poor") << "" << int(IdentifyResult::PoorScan) << -1;
    }
    void identify()
    {
        QFETCH(QString, finger);
        QFETCH(int, outcome);
        QFETCH(int, index);
        SimulatedReader r;
        // The demo database stores the text of these bytes; a broken entry is skipped.
        const QList<QByteArray> gallery{decodeFINGER("ZZ12"), decodeFINGER(encodeFINGER("SIMFP:1010001:1")),
                                        SimulatedReader::templateFor("1010002:1"),
                                        SimulatedReader::templateFor("1010002:2"),
                                        SimulatedReader::templateFor("1010002:2")};
        QStringList order;
        IdentifyResult got;
        connect(&r, &FingerReader::fingerTouching, this, [&] { order << "touching"; });
        connect(&r, &FingerReader::fingerLeaving, this, [&] { order << "leaving"; });
        connect(&r, &FingerReader::identified, this, [&](const IdentifyResult& res) {
            order << "identified";
            got = res;
        });
        r.identify(gallery);
        if (finger.isEmpty())
            r.touchPoor();
        else
            r.touch(finger);
        QVERIFY(order.isEmpty()); // nothing answered inside the call
        // Waits on the event loop for the full order: touching first, then the result, then
        // leaving.
        QTRY_COMPARE(order, QStringList({"touching", "identified", "leaving"}));
        QCOMPARE(int(got.outcome), outcome);
        QCOMPARE(got.index, index);
        // Identification ends with the touch: the next one only touches.
        order.clear();
        // The poor row touches again with a known finger, so the second touch is a real one that
        // still yields no identified signal.
        r.touch(finger.isEmpty() ? "1010001:1" : finger);
        QTRY_COMPARE(order, QStringList({"touching", "leaving"}));
    }

    void cancelDropsQueuedAnswer()
    {
        SimulatedReader r;
        QSignalSpy spy(&r, &FingerReader::identified), leaving(&r, &FingerReader::fingerLeaving);
        r.identify({SimulatedReader::templateFor("A")});
        r.touch("A");
        r.cancel();
        // The finger leaves after the answer would have come.
        QTRY_COMPARE(leaving.count(), 1);
        // cancel drops the answer the touch had already queued, so only leaving is delivered.
        QCOMPARE(spy.count(), 0);
    }

    void enrollAndCapture()
    {
        SimulatedReader r;
        r.setEnrollStages(3);
        QList<int> stages;
        connect(&r, &FingerReader::enrollProgress, this, [&](int s, int n) {
            QCOMPARE(n, 3);
            stages << s;
        });
        QSignalSpy done(&r, &FingerReader::enrolled);
        r.enroll();
        r.touch("A");
        r.touchPoor(); // not counted
        r.touch("B");  // another finger starts over
        r.touch("B");
        r.touch("B");
        QTRY_COMPARE(done.count(), 1);
        // Stage trace: A gives 1, the poor touch is skipped, B restarts at 1, then 2 and 3 finish
        // enrollment with B's template.
        QCOMPARE(stages, QList<int>({1, 1, 2, 3}));
        const auto res = done.at(0).at(0).value<EnrollResult>();
        QVERIFY(res.ok);
        QCOMPARE(res.templ, SimulatedReader::templateFor("B"));

        QSignalSpy pic(&r, &FingerReader::captured);
        r.capture();
        r.touch("B");
        QTRY_COMPARE(pic.count(), 1);
        const auto img = pic.at(0).at(0).value<QImage>();
        QVERIFY(!img.isNull());
        // The captured picture belongs to the touched finger and differs from another finger's.
        QCOMPARE(img, SimulatedReader::pictureFor("B"));
        QVERIFY(img != SimulatedReader::pictureFor("A"));
    }

    void plugEvents()
    {
        SimulatedReader r;
        QSignalSpy in(&r, &FingerReader::plugged), out(&r, &FingerReader::unplugged),
            result(&r, &FingerReader::identified), touching(&r, &FingerReader::fingerTouching),
            leaving(&r, &FingerReader::fingerLeaving);
        r.plug(); // already plugged: no event
        r.identify({SimulatedReader::templateFor("A")});
        r.unplug();
        r.touch("A"); // nothing reaches an unplugged reader
        QTRY_COMPARE(out.count(), 1);
        // The unplugged signal carries the reader's serial.
        QCOMPARE(out.at(0).at(0).toString(), SimulatedReader::serial());
        QVERIFY(!r.isPlugged());
        r.plug();
        QTRY_COMPARE(in.count(), 1);
        r.touch("A"); // unplugging ended the identification
        QTRY_COMPARE(touching.count(), 1);
        QTRY_COMPARE(leaving.count(), 1); // after the answer would have come
        QCOMPARE(result.count(), 0);
    }

    void panelDrivesReader()
    {
        SimulatedReader r;
        std::unique_ptr<ReaderPanel> owned(ReaderPanel::forReader(&r));
        QVERIFY(owned);
        ReaderPanel& panel = *owned;
        QCOMPARE(panel.objectName(), QString("ReaderPanel"));
        // Combo index 1 selects 1010002:1, which is gallery entry 1 below, so pressing touch must
        // identify index 1.
        panel.setIdentities({{"1010001:1", "ANDI (1010001) finger 1"}, {"1010002:1", "BUDI (1010002) finger 1"}});
        auto* cbo = panel.findChild<QComboBox*>("cboIDENTITY");
        QVERIFY(cbo);
        cbo->setCurrentIndex(1);
        QSignalSpy spy(&r, &FingerReader::identified);
        const QList<QByteArray> gallery{SimulatedReader::templateFor("1010001:1"),
                                        SimulatedReader::templateFor("1010002:1")};
        auto press = [&](const char* name) {
            auto* b = panel.findChild<QPushButton*>(name);
            QVERIFY(b);
            QTest::mouseClick(b, Qt::LeftButton);
        };
        r.identify(gallery);
        press("cmdTOUCH");
        QTRY_COMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).value<IdentifyResult>().index, 1);
        r.identify(gallery);
        press("cmdUNKNOWN");
        QTRY_COMPARE(spy.count(), 2);
        QCOMPARE(spy.at(1).at(0).value<IdentifyResult>().outcome, IdentifyResult::NoMatch);
        r.identify(gallery);
        press("cmdPOOR");
        QTRY_COMPARE(spy.count(), 3);
        QCOMPARE(spy.at(2).at(0).value<IdentifyResult>().outcome, IdentifyResult::PoorScan);
        press("cmdUNPLUG");
        QVERIFY(!r.isPlugged());
        // QTRY waits for the panel to disable its touch button after the reader is unplugged.
        QTRY_VERIFY(!panel.findChild<QPushButton*>("cmdTOUCH")->isEnabled());
        press("cmdPLUG");
        QVERIFY(r.isPlugged());
    }
};

QTEST_MAIN(TestSimulatedReader)
#include "tst_simulatedreader.moc"
