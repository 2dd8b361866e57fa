#include "devices/fingergallery.h"
#include "devices/minutiaematcher.h"

#include <QtTest>

#include <cmath>
#include <random>

using StoredPrint::Minutia;

namespace {
using Set = std::vector<Minutia>;

// A finger's minutiae as an image reader reports them: spread over a
// 280 x 360 picture, one every 30 pixels or so.
Set fingerMinutiae(unsigned seed, int count = 60)
{
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> x(20, 260), y(20, 340), t(0, 359);
    Set out;
    while (int(out.size()) < count) {
        const Minutia m{x(rng), y(rng), t(rng)};
        bool crowded = false;
        for (const Minutia& o : out)
            crowded = crowded || std::hypot(o.x - m.x, o.y - m.y) < 12;
        if (!crowded)
            out.push_back(m);
    }
    return out;
}

// The same finger touched again: turned about the picture's centre,
// moved, jittered by a pixel or two; some minutiae missed, some spurious
// ones added; only what falls inside the picture is kept.
Set touchAgain(const Set& s, double turnDegrees, int dx, int dy, int missing, int spurious, unsigned seed,
               int width = 280, int height = 360)
{
    std::mt19937 rng(seed);
    std::normal_distribution<double> jitter(0, 1.0);
    const double r = turnDegrees * M_PI / 180;
    Set moved;
    for (const Minutia& m : s) {
        const double x = m.x - width / 2.0, y = m.y - height / 2.0;
        const int nx = int(std::lround(std::cos(r) * x - std::sin(r) * y + width / 2.0 + dx + jitter(rng)));
        const int ny = int(std::lround(std::sin(r) * x + std::cos(r) * y + height / 2.0 + dy + jitter(rng)));
        const int a = ((int(std::lround(m.angle + turnDegrees + 3 * jitter(rng))) % 360) + 360) % 360;
        moved.push_back({nx, ny, a});
    }
    std::shuffle(moved.begin(), moved.end(), rng);
    moved.resize(moved.size() - std::size_t(missing));
    const Set extra = fingerMinutiae(seed + 7777, spurious);
    moved.insert(moved.end(), extra.begin(), extra.end());
    Set inside;
    for (const Minutia& m : moved)
        if (m.x >= 0 && m.y >= 0 && m.x < width && m.y < height)
            inside.push_back(m);
    return inside;
}

int score(const Set& probe, const Set& stored)
{
    const std::vector<Matcher::Packed> sample = Matcher::prepareSample(stored);
    Matcher::Comparer c;
    return c.score(Matcher::Probe(probe), Matcher::SampleView{sample.data(), int(sample.size())});
}

// A stored print of one sample in libfprint's serialized form is not needed
// here: entries are built from decoded minutiae through a tiny print.
QByteArray storedPrint(const std::vector<Set>& samples);
} // namespace

class tst_minutiaematcher : public QObject {
    Q_OBJECT
private slots:
    void sameFinger_data();
    void sameFinger();
    void otherFingers();
    void firstInOrder_data();
    void firstInOrder();
    void galleryFirstMatchInOrder();
    void cappedAndEmpty();
    void keptCopyReadsBackTheSame();
};

void tst_minutiaematcher::sameFinger_data()
{
    QTest::addColumn<double>("turn");
    QTest::addColumn<int>("dx");
    QTest::addColumn<int>("dy");
    QTest::addColumn<int>("missing");
    QTest::addColumn<int>("spurious");
    QTest::addColumn<bool>("matches");
    QTest::newRow("as stored") << 0.0 << 0 << 0 << 0 << 0 << true;
    QTest::newRow("moved") << 0.0 << 40 << -35 << 0 << 0 << true;
    QTest::newRow("turned 30 degrees") << 30.0 << 0 << 0 << 0 << 0 << true;
    QTest::newRow("turned -30 and moved") << -30.0 << -25 << 30 << 0 << 0 << true;
    QTest::newRow("turned 45 degrees") << 45.0 << 10 << 10 << 0 << 0 << true;
    QTest::newRow("a third missed, a third spurious") << 15.0 << 10 << -10 << 20 << 20 << true;
    // Half the picture off the reader: what remains still pairs.
    QTest::newRow("partial overlap") << 10.0 << 130 << 0 << 0 << 0 << true;
    QTest::newRow("turned beyond what a touch does") << 120.0 << 0 << 0 << 0 << 0 << false;
    QTest::newRow("almost nothing in common") << 0.0 << 0 << 0 << 50 << 40 << false;
}

void tst_minutiaematcher::sameFinger()
{
    QFETCH(double, turn);
    QFETCH(int, dx);
    QFETCH(int, dy);
    QFETCH(int, missing);
    QFETCH(int, spurious);
    QFETCH(bool, matches);
    const Set stored = fingerMinutiae(11);
    const Set probe = touchAgain(stored, turn, dx, dy, missing, spurious, 5);
    const int s = score(probe, stored);
    QVERIFY2((s >= Matcher::kDefaultThreshold) == matches, qPrintable(QString::number(s)));
}

void tst_minutiaematcher::otherFingers()
{
    // 40 fingers each against the 39 others, every one turned and moved a
    // little: none comes near the threshold.
    std::vector<Set> fingers;
    for (unsigned f = 0; f < 40; ++f)
        fingers.push_back(fingerMinutiae(100 + f, 50 + int(f % 4) * 10));
    int worst = 0;
    for (std::size_t p = 0; p < fingers.size(); ++p) {
        const Set probe =
            touchAgain(fingers[p], double(p % 7) * 5 - 15, int(p % 5) * 6, -int(p % 3) * 8, 5, 5, unsigned(p));
        for (std::size_t g = 0; g < fingers.size(); ++g)
            if (g != p)
                worst = std::max(worst, score(probe, fingers[g]));
    }
    QVERIFY2(worst < Matcher::kDefaultThreshold - 4, qPrintable(QString::number(worst)));
}

void tst_minutiaematcher::firstInOrder_data()
{
    QTest::addColumn<QList<int>>("passing");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("threads");
    QTest::addColumn<int>("expected");
    QTest::newRow("none") << QList<int>{} << 500 << 4 << -1;
    QTest::newRow("one late") << QList<int>{497} << 500 << 4 << 497;
    QTest::newRow("two: the earlier wins") << QList<int>{430, 17} << 500 << 4 << 17;
    QTest::newRow("many, one thread") << QList<int>{3, 250, 251} << 400 << 1 << 3;
    QTest::newRow("in the first chunk of the last worker") << QList<int>{48, 49} << 64 << 4 << 48;
    QTest::newRow("empty gallery") << QList<int>{} << 0 << 2 << -1;
}

void tst_minutiaematcher::firstInOrder()
{
    QFETCH(QList<int>, passing);
    QFETCH(int, count);
    QFETCH(int, threads);
    QFETCH(int, expected);
    // Later entries answer at once and earlier ones slowly, so a careless
    // search would report a later one.
    for (int run = 0; run < 5; ++run) {
        const int got = Matcher::firstInOrder(count, threads, [&](int i, int) {
            if (i < count / 2)
                QThread::usleep(50);
            return passing.contains(i);
        });
        QCOMPARE(got, expected);
    }
}

void tst_minutiaematcher::galleryFirstMatchInOrder()
{
    const Set finger = fingerMinutiae(21), other = fingerMinutiae(22);
    const QByteArray mine = storedPrint({finger}), theirs = storedPrint({other}),
                     mineTwoSamples = storedPrint({other, finger});
    QList<QByteArray> stored;
    for (int i = 0; i < 300; ++i)
        stored << theirs;
    stored[250] = mine;
    stored[40] = mineTwoSamples; // the second sample passes
    stored[10] = QByteArray("FP3garbage");
    stored[11] = QByteArray("SIMFP:9000001:1");
    const FingerGalleryPtr g = FingerGallery::fromStored(stored);
    QCOMPARE(g->at(10).kind(), FingerGallery::Entry::Unusable);
    QCOMPARE(g->at(11).kind(), FingerGallery::Entry::Opaque);
    QCOMPARE(g->at(40).sampleCount(), 2);
    const Matcher::Probe probe(touchAgain(finger, 20, 15, -10, 5, 5, 3));
    for (const int threads : {1, 2, 4})
        QCOMPARE(g->firstMatch(probe, "virtual_image", Matcher::kDefaultThreshold, threads), 40);
    // Prints of another kind of reader are not compared.
    QCOMPARE(g->firstMatch(probe, "another_reader", Matcher::kDefaultThreshold, 2), -1);
    // Stopped: no answer.
    QCOMPARE(g->firstMatch(probe, "virtual_image", Matcher::kDefaultThreshold, 2, [] { return true; }), -1);
}

void tst_minutiaematcher::cappedAndEmpty()
{
    // Hundreds of minutiae are capped; none, or one, never match anything.
    Set many;
    for (int i = 0; i < 400; ++i)
        many.push_back({(i * 37) % 280, (i * 53) % 360, (i * 11) % 360});
    QCOMPARE(int(Matcher::prepareSample(many).size()), Matcher::kMaxMinutiae);
    const Set finger = fingerMinutiae(31);
    QCOMPARE(score({}, finger), 0);
    QCOMPARE(score(finger, {}), 0);
    QCOMPARE(score({finger.front()}, finger), 0);
    QVERIFY(score(many, finger) < Matcher::kDefaultThreshold);
}

void tst_minutiaematcher::keptCopyReadsBackTheSame()
{
    // A print as the station keeps it reads back sample for sample, and
    // matches as the decoded one does.
    const Set finger = fingerMinutiae(41), other = fingerMinutiae(42);
    const auto entry = FingerGallery::Entry::decode(storedPrint({other, finger, fingerMinutiae(43, 20)}));
    QCOMPARE(entry->kind(), FingerGallery::Entry::Minutiae);
    const QByteArray kept = entry->toKept();
    const auto back = FingerGallery::Entry::fromKept(kept);
    QCOMPARE(back->kind(), FingerGallery::Entry::Minutiae);
    QCOMPARE(back->driver(), entry->driver());
    QCOMPARE(back->sampleCount(), 3);
    for (int s = 0; s < 3; ++s) {
        const Matcher::SampleView a = entry->sample(s), b = back->sample(s);
        QCOMPARE(b.count, a.count);
        QVERIFY(std::equal(a.minutiae, a.minutiae + a.count, b.minutiae));
    }
    const FingerGallery g({back});
    QCOMPARE(g.firstMatch(Matcher::Probe(touchAgain(finger, 10, 5, 5, 3, 3, 9)), "virtual_image",
                          Matcher::kDefaultThreshold, 1),
             0);
    // Another reader's print is kept as stored.
    const auto opaque = FingerGallery::Entry::fromKept(FingerGallery::Entry::decode("SIMFP:1:1")->toKept());
    QCOMPARE(opaque->kind(), FingerGallery::Entry::Opaque);
    QCOMPARE(opaque->bytes(), QByteArray("SIMFP:1:1"));
    // A damaged copy is unusable, never misread: every truncation, and a
    // sample's end past the minutiae.
    for (qsizetype n = 0; n < kept.size(); n += (n < 64 ? 1 : 37))
        QCOMPARE(FingerGallery::Entry::fromKept(kept.left(n))->kind(), FingerGallery::Entry::Unusable);
    QByteArray bent = kept;
    const qsizetype ends = 5 + qsizetype(entry->driver().size());
    bent[ends + 5] = char(0x01); // the second sample's end past the minutiae
    QCOMPARE(FingerGallery::Entry::fromKept(bent)->kind(), FingerGallery::Entry::Unusable);
    QCOMPARE(FingerGallery::Entry::fromKept(QByteArray("\x02\x01", 2))->kind(), FingerGallery::Entry::Unusable);
}

namespace {
// The serialized print of libfprint's image readers, written out by hand:
// a tuple (i s s b y ms ms i a{sv} v) holding (a(aiaiai)).
QByteArray storedPrint(const std::vector<Set>& samples)
{
    auto put32 = [](QByteArray& b, qint32 v) {
        for (int i = 0; i < 4; ++i)
            b.append(char((quint32(v) >> (8 * i)) & 0xff));
    };
    auto align = [](QByteArray& b, int a) {
        while (b.size() % a)
            b.append('\0');
    };
    // Offsets are as wide as the container needs; these stay below 64 KiB.
    auto offsetWidth = [](qsizetype body, int offsets) { return body + offsets <= 0xff ? 1 : 2; };
    auto putOffset = [](QByteArray& b, qsizetype v, int width) {
        for (int i = 0; i < width; ++i)
            b.append(char((v >> (8 * i)) & 0xff));
    };
    QByteArray lists;
    QList<qsizetype> listEnds;
    for (const Set& s : samples) {
        align(lists, 4);
        QByteArray xyt;
        QList<qsizetype> ends;
        for (int col = 0; col < 3; ++col) {
            align(xyt, 4);
            for (const Minutia& m : s)
                put32(xyt, col == 0 ? m.x : col == 1 ? m.y : (m.angle > 180 ? m.angle - 360 : m.angle));
            ends << xyt.size();
        }
        const int w = offsetWidth(xyt.size(), 2);
        putOffset(xyt, ends[1], w); // framing offsets in reverse order
        putOffset(xyt, ends[0], w);
        lists += xyt;
        listEnds << lists.size();
    }
    const int lw = offsetWidth(lists.size(), int(listEnds.size()));
    for (const qsizetype e : listEnds)
        putOffset(lists, e, lw);
    const QByteArray value = lists + QByteArray(1, '\0') + QByteArray("(a(aiaiai))");

    QByteArray t;
    QList<qsizetype> ends;
    put32(t, 2);
    t += QByteArray("virtual_image") + '\0';
    ends << t.size();
    t += QByteArray("0") + '\0';
    ends << t.size();
    t.append('\0');   // not stored on the device
    t.append('\0');   // finger
    ends << t.size(); // no user name
    ends << t.size(); // no description
    align(t, 4);
    put32(t, 0);
    align(t, 8);
    ends << t.size(); // empty dictionary
    align(t, 8);
    t += value;
    const int w = offsetWidth(t.size(), int(ends.size()));
    for (qsizetype i = ends.size() - 1; i >= 0; --i)
        putOffset(t, ends[i], w);
    return QByteArray("FP3") + t;
}
} // namespace

QTEST_MAIN(tst_minutiaematcher)
#include "tst_minutiaematcher.moc"
