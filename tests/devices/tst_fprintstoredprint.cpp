/*
 * Cross-checks StoredPrint::parse against GLib's GVariant code. glibPrint serialises a print as
 * the "FP3" header followed by a "(issbymsmsia{sv}v)" tuple whose last member holds either three
 * int arrays of x, y and direction per sample or a raw string. glibRead is the reference reader,
 * accepting only bytes GLib finds in normal form, and sameSamples compares its minutiae with the
 * parser's. The slots check exact reading of GLib's output, refusal of specific damage and of
 * every truncation, and agreement with GLib on randomly damaged bytes.
 */
#include "devices/storedprint.h"

#include <QtTest>

#include <random>

extern "C" {
#include <glib.h>
}

// Our reader of stored prints against GLib's own GVariant code as the
// reference: what GLib writes we read back exactly, and whatever damage is
// done to the bytes, we either refuse them or read what GLib reads.
namespace {
using Samples = std::vector<std::vector<StoredPrint::Minutia>>;

Samples someSamples(unsigned seed, int samples, int minutiae)
{
    std::mt19937 rng(seed);
    // Directions are drawn from -179 to 180 and positions from 0–300 by 0–400; the fixed seed
    // makes each call reproducible.
    std::uniform_int_distribution<int> x(0, 300), y(0, 400), t(-179, 180);
    Samples out(static_cast<std::size_t>(samples));
    for (auto& s : out)
        for (int i = 0; i < minutiae; ++i)
            s.push_back({x(rng), y(rng), t(rng)});
    return out;
}

// A stored print as libfprint writes it, built with GLib.
QByteArray glibPrint(int type, const Samples& samples, const char* username = nullptr, bool withExtra = false)
{
    GVariantBuilder b;
    // Fields in order: type, driver, device id, a boolean, a byte, two optional strings, an int, a
    // string-keyed dictionary and a variant holding the print data.
    g_variant_builder_init(&b, G_VARIANT_TYPE("(issbymsmsia{sv}v)"));
    g_variant_builder_add(&b, "i", type);
    g_variant_builder_add(&b, "s", "virtual_image");
    g_variant_builder_add(&b, "s", "0");
    g_variant_builder_add(&b, "b", FALSE);
    g_variant_builder_add(&b, "y", 7);
    g_variant_builder_add(&b, "ms", username);
    g_variant_builder_add(&b, "ms", nullptr);
    g_variant_builder_add(&b, "i", G_MININT32);
    g_variant_builder_open(&b, G_VARIANT_TYPE_VARDICT);
    if (withExtra)
        g_variant_builder_add(&b, "{sv}", "extra", g_variant_new_string("value"));
    g_variant_builder_close(&b);
    // Only type 2 carries minutiae; any other type, including the type 3 used in
    // refusesDamage_data, gets a raw string.
    if (type == 2) {
        GVariantBuilder lists;
        g_variant_builder_init(&lists, G_VARIANT_TYPE("a(aiaiai)"));
        for (const auto& s : samples) {
            std::vector<gint32> xs, ys, ts;
            for (const auto& m : s) {
                xs.push_back(m.x);
                ys.push_back(m.y);
                ts.push_back(m.angle);
            }
            // Each sample becomes a tuple of three int32 arrays of equal length, built from the x,
            // y and angle columns with element size 4.
            g_variant_builder_add_value(
                &lists,
                g_variant_new("(@ai@ai@ai)", g_variant_new_fixed_array(G_VARIANT_TYPE_INT32, xs.data(), xs.size(), 4),
                              g_variant_new_fixed_array(G_VARIANT_TYPE_INT32, ys.data(), ys.size(), 4),
                              g_variant_new_fixed_array(G_VARIANT_TYPE_INT32, ts.data(), ts.size(), 4)));
        }
        g_variant_builder_add(&b, "v", g_variant_new("(@a(aiaiai))", g_variant_builder_end(&lists)));
    } else {
        g_variant_builder_add(&b, "v", g_variant_new_variant(g_variant_new_string("raw device data")));
    }
    // ref_sink takes ownership of the floating result, so the single unref below frees it after
    // its bytes are copied.
    GVariant* v = g_variant_ref_sink(g_variant_builder_end(&b));
    QByteArray out("FP3");
    out.append(static_cast<const char*>(g_variant_get_data(v)), qsizetype(g_variant_get_size(v)));
    g_variant_unref(v);
    return out;
}

// What GLib reads from the bytes when they are in normal form: false otherwise.
bool glibRead(const QByteArray& bytes, int& type, Samples& samples)
{
    // Bytes without the three-byte header are never handed to GLib.
    if (bytes.size() < 3 || !bytes.startsWith("FP3"))
        return false;
    GBytes* data = g_bytes_new(bytes.constData() + 3, gsize(bytes.size() - 3));
    // trusted is FALSE, so GLib checks the bytes instead of assuming them well formed.
    GVariant* v = g_variant_ref_sink(g_variant_new_from_bytes(G_VARIANT_TYPE("(issbymsmsia{sv}v)"), data, FALSE));
    g_bytes_unref(data);
    // Data outside normal form is reported as unreadable, the standard this test holds the parser
    // to.
    bool ok = g_variant_is_normal_form(v);
    samples.clear();
    if (ok) {
        GVariant* t = g_variant_get_child_value(v, 0);
        type = g_variant_get_int32(t);
        g_variant_unref(t);
        // Child 9 is the trailing variant with the print data; only a (a(aiaiai)) inside a type-2
        // print yields samples.
        GVariant* boxed = g_variant_get_child_value(v, 9);
        GVariant* inner = g_variant_get_variant(boxed);
        g_variant_unref(boxed);
        if (type == 2 && g_variant_is_of_type(inner, G_VARIANT_TYPE("(a(aiaiai))"))) {
            GVariant* lists = g_variant_get_child_value(inner, 0);
            for (gsize i = 0; i < g_variant_n_children(lists); ++i) {
                GVariant* xyt = g_variant_get_child_value(lists, i);
                gsize n[3];
                const gint32* col[3];
                GVariant* c[3];
                for (int k = 0; k < 3; ++k) {
                    c[k] = g_variant_get_child_value(xyt, gsize(k));
                    col[k] = static_cast<const gint32*>(g_variant_get_fixed_array(c[k], &n[k], 4));
                }
                std::vector<StoredPrint::Minutia> s;
                // Columns of unequal length are cut to the shortest, and directions are folded
                // into 0 to 359: -90 gives (-90 + 720) % 360 = 270, while 180 stays 180;
                // sameSamples then requires the parser's angles to equal these folded values.
                for (gsize j = 0; j < std::min({n[0], n[1], n[2]}); ++j)
                    s.push_back({col[0][j], col[1][j], (col[2][j] + 720) % 360});
                samples.push_back(s);
                for (auto* child : c)
                    g_variant_unref(child);
                g_variant_unref(xyt);
            }
            g_variant_unref(lists);
        }
        g_variant_unref(inner);
    }
    g_variant_unref(v);
    return ok;
}

bool sameSamples(const Samples& a, const Samples& b)
{
    // Samples must agree in count, in length and in every x, y and direction, in order.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].size() != b[i].size())
            return false;
        for (std::size_t j = 0; j < a[i].size(); ++j)
            if (a[i][j].x != b[i][j].x || a[i][j].y != b[i][j].y || a[i][j].angle != b[i][j].angle)
                return false;
    }
    return true;
}

bool parse(const QByteArray& bytes, StoredPrint::Print& p, std::string* why = nullptr)
{
    return StoredPrint::parse(bytes.constData(), std::size_t(bytes.size()), p, why);
}
} // namespace

class tst_fprintstoredprint : public QObject {
    Q_OBJECT
private slots:
    void readsWhatGlibWrites_data();
    void readsWhatGlibWrites();
    void refusesDamage_data();
    void refusesDamage();
    void everyTruncationRefused();
    void damagedBytesNeverMisread();
};

void tst_fprintstoredprint::readsWhatGlibWrites_data()
{
    QTest::addColumn<int>("samples");
    QTest::addColumn<int>("minutiae");
    QTest::addColumn<bool>("extras");
    QTest::newRow("five samples") << 5 << 70 << false;
    QTest::newRow("one sample") << 1 << 40 << false;
    // No samples at all is still a valid print.
    QTest::newRow("no samples") << 0 << 0 << false;
    QTest::newRow("a sample without minutiae") << 2 << 0 << false;
    // Big enough for framing offsets of two and four bytes.
    QTest::newRow("two hundred minutiae") << 5 << 200 << false;
    QTest::newRow("user name and an extra value") << 3 << 50 << true;
}

void tst_fprintstoredprint::readsWhatGlibWrites()
{
    QFETCH(int, samples);
    QFETCH(int, minutiae);
    QFETCH(bool, extras);
    const Samples in = someSamples(1, samples, minutiae);
    // With extras, a user name and one dictionary entry are added, neither of which may upset
    // parsing.
    const QByteArray bytes = glibPrint(2, in, extras ? "budi" : nullptr, extras);
    StoredPrint::Print p;
    std::string why;
    QVERIFY2(parse(bytes, p, &why), why.c_str());
    QCOMPARE(int(p.type), 2);
    QCOMPARE(p.driver, std::string("virtual_image"));
    QCOMPARE(p.deviceId, std::string("0"));
    int type = 0;
    Samples fromGlib;
    // The same bytes read by GLib must give the same samples as the parser.
    QVERIFY(glibRead(bytes, type, fromGlib));
    QVERIFY(sameSamples(p.samples, fromGlib));
    QCOMPARE(int(p.samples.size()), samples);

    // A raw print parses as type 1 with no samples.
    const QByteArray raw = glibPrint(1, {});
    QVERIFY(parse(raw, p));
    QCOMPARE(int(p.type), 1);
    QVERIFY(p.samples.empty());
}

void tst_fprintstoredprint::refusesDamage_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray good = glibPrint(2, someSamples(2, 2, 20));
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("header only") << QByteArray("FP3");
    // Same body, wrong header.
    QTest::newRow("another header") << QByteArray("FP2") + good.mid(3);
    QTest::newRow("simulated template") << QByteArray("SIMFP:1010001:1");
    QTest::newRow("unknown print type") << glibPrint(3, {});
    QTest::newRow("one byte short") << good.left(good.size() - 1);
    // GVariant keeps framing offsets at the end of a container, so one extra trailing byte changes
    // where they are read from.
    QTest::newRow("one byte more") << good + '\0';
    QTest::newRow("garbage") << QByteArray("FP3") + QByteArray(200, '\xee');
    // Three header bytes plus kMaxBytes zero bytes, so the total exceeds kMaxBytes.
    QTest::newRow("oversized") << QByteArray("FP3") + QByteArray(int(StoredPrint::kMaxBytes), '\0');
    // Columns of different lengths, a minutia far outside any picture.
    Samples uneven = someSamples(3, 1, 10);
    // Header, type, "virtual_image", "0", then the boolean.
    QByteArray badBool = glibPrint(2, uneven);
    // Offset 3 + 4 + 14 + 2 = 23 skips the header, the four-byte type, "virtual_image" with its
    // terminating zero and "0" with its zero, landing on the boolean; 2 is neither false nor true.
    badBool[3 + 4 + 14 + 2] = 2;
    QTest::newRow("boolean neither 0 nor 1") << badBool;
    // One x far beyond the 0–300 range the samples are drawn from.
    uneven[0][3].x = 100000;
    QTest::newRow("minutia outside the picture") << glibPrint(2, uneven);
    // The x is put back, so in the next row only the direction is bad.
    uneven[0][3].x = 10;
    uneven[0][4].angle = 9000;
    QTest::newRow("direction out of range") << glibPrint(2, uneven);
}

void tst_fprintstoredprint::refusesDamage()
{
    QFETCH(QByteArray, bytes);
    StoredPrint::Print p;
    std::string why;
    // Every damaged row must be refused with a reason.
    QVERIFY(!parse(bytes, p, &why));
    QVERIFY(!why.empty());
}

void tst_fprintstoredprint::everyTruncationRefused()
{
    const QByteArray good = glibPrint(2, someSamples(4, 5, 60));
    StoredPrint::Print p;
    // The complete print parses, so each failure below is due to the cut alone.
    QVERIFY(parse(good, p));
    // Every prefix from zero bytes up to one byte short of the whole is refused.
    for (qsizetype n = 0; n < good.size(); ++n)
        QVERIFY2(!parse(good.left(n), p), qPrintable(QString::number(n)));
}

void tst_fprintstoredprint::damagedBytesNeverMisread()
{
    // Bytes changed at random, inserted, cut out: whatever we accept as
    // minutiae, GLib also finds in normal form and reads to the same minutiae.
    // (A raw print's data is for libfprint, which checks it itself.)
    std::mt19937 rng(12345);
    int accepted = 0;
    for (int round = 0; round < 3000; ++round) {
        QByteArray bytes = glibPrint(2, someSamples(unsigned(round % 17), 1 + round % 4, round % 50));
        // Edits start at index 3, so the header is never touched.
        std::uniform_int_distribution<int> pos(3, int(bytes.size()) - 1);
        // One to three edits per round, each a replaced byte, a flipped bit, an insertion or a
        // deletion.
        const int edits = 1 + round % 3;
        for (int e = 0; e < edits; ++e) {
            const int at = pos(rng);
            switch (rng() % 4) {
            case 0:
                bytes[at] = char(rng());
                break;
            case 1:
                bytes[at] = char(bytes[at] ^ (1 << (rng() % 8)));
                break;
            case 2:
                bytes.insert(at, char(rng()));
                break;
            default:
                bytes.remove(at, 1);
                break;
            }
        }
        StoredPrint::Print p;
        // Refused bytes and raw prints are skipped; only accepted minutiae are compared.
        if (!parse(bytes, p) || p.type != StoredPrint::Type::Minutiae)
            continue;
        ++accepted;
        int type = 0;
        Samples fromGlib;
        // Each accepted print must be in normal form to GLib, of type 2, with the same samples;
        // the round number in the message identifies a failing case.
        QVERIFY2(glibRead(bytes, type, fromGlib), qPrintable(QString::number(round)));
        QCOMPARE(type, 2);
        QVERIFY2(sameSamples(p.samples, fromGlib), qPrintable(QString::number(round)));
    }
    // Changes inside the minutiae leave valid prints: the comparison did happen.
    QVERIFY(accepted > 100);
}

QTEST_MAIN(tst_fprintstoredprint)
#include "tst_fprintstoredprint.moc"
