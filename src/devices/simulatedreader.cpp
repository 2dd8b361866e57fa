/*
 * Simulates a finger reader without hardware. A finger is an identity string, and its template is
 * a prefix followed by that identity. identify, enroll, capture and cancel arm a mode. touch and
 * touchPoor then answer the armed mode and drop back to Idle when it completes. Each signal goes
 * out through a single-shot timer. Two counters decide which queued signals still fire: a re-arm
 * drops operation answers, while only an unplug drops the finger's own touching and leaving
 * events.
 */
#include "devices/simulatedreader.h"

#include "data/logcategories.h"

#include <QDebug>
#include <QPainter>
#include <QTimer>
#include <QtMath>

static const char kPrefix[] = "SIMFP:";

SimulatedReader::SimulatedReader(QObject* parent) : FingerReader(parent) {}

QByteArray SimulatedReader::templateFor(const QString& identity)
{
    return (QLatin1String(kPrefix) + identity).toLatin1();
}

QString SimulatedReader::serial()
{
    return QStringLiteral("SIM-0001");
}

QImage SimulatedReader::pictureFor(const QString& identity)
{
    // Ridges whose centre and spacing depend on the identity, so two fingers
    // give different pictures and the same finger the same one.
    const uint h = qHash(identity);
    QImage img(160, 200, QImage::Format_Grayscale8);
    // The hash bits pick the centre and band width, so cx is 60..99, cy is 80..119 and step is
    // 5..8 pixels. For example, h % 40 == 7 puts cx at 67.
    const double cx = 60 + (h % 40), cy = 80 + ((h >> 8) % 40), step = 5.0 + ((h >> 16) % 4);
    for (int y = 0; y < img.height(); ++y) {
        uchar* line = img.scanLine(y);
        for (int x = 0; x < img.width(); ++x) {
            // Scaling the vertical offset by 0.8 makes the equal-distance contours ellipses that
            // are taller than they are wide.
            const double r = std::hypot(x - cx, (y - cy) * 0.8);
            // The sign of the sine flips every step pixels of distance, giving alternating dark
            // (40) and light (230) rings.
            line[x] = (std::sin(r / step * M_PI) > 0) ? 40 : 230;
        }
    }
    return img;
}

void SimulatedReader::setTouchTiming(int processMs, int holdMs)
{
    // Negative timings are clamped to 0, which means answer at once.
    m_processMs = qMax(0, processMs);
    m_holdMs = qMax(0, holdMs);
}

void SimulatedReader::post(std::function<void()> fn, int delayMs)
{
    // The generation is captured now and compared when the timer fires; any arm() in between makes
    // the callback do nothing.
    const quint64 gen = m_generation;
    QTimer::singleShot(delayMs, this, [this, gen, fn] {
        if (gen == m_generation)
            fn();
    });
}

void SimulatedReader::postFinger(std::function<void()> fn, int delayMs)
{
    // This is keyed on the plug count rather than the generation, so cancelling or re-arming never
    // drops a touching or leaving event that is already queued.
    const quint64 session = m_plugCount;
    QTimer::singleShot(delayMs, this, [this, session, fn] {
        if (session == m_plugCount)
            fn();
    });
}

void SimulatedReader::arm(Mode mode)
{
    // Bumping the generation is what drops answers still queued from the previous mode.
    ++m_generation;
    m_mode = mode;
    m_stage = 0;
    m_enrollIdentity.clear();
}

void SimulatedReader::identify(const FingerGalleryPtr& gallery)
{
    arm(Identifying);
    m_gallery = gallery;
}

void SimulatedReader::enroll()
{
    arm(Enrolling);
}

void SimulatedReader::capture()
{
    arm(Capturing);
}

void SimulatedReader::cancel()
{
    arm(Idle);
    m_gallery.reset();
}

void SimulatedReader::touch(const QString& identity)
{
    if (!m_plugged)
        return;
    // Even with zero delay this arrives through the event loop, after touch() has returned.
    postFinger([this] { emit fingerTouching(); }, 0);
    const int answerAt = m_processMs;
    switch (m_mode) {
    case Idle:
        break;
    case Identifying: {
        IdentifyResult r;
        r.outcome = IdentifyResult::NoMatch;
        r.picture = pictureFor(identity);
        const QByteArray mine = templateFor(identity);
        // A null gallery counts as empty, so the answer is NoMatch.
        const int n = m_gallery ? m_gallery->size() : 0;
        for (int i = 0; i < n; ++i) {
            const FingerGallery::Entry& e = m_gallery->at(i);
            // Foreign entries are skipped but keep their place, so r.index stays the entry's
            // position in the whole gallery.
            if (e.kind() != FingerGallery::Entry::Opaque || !e.bytes().startsWith(kPrefix)) {
                qCWarning(lcDevices) << "simulated reader: gallery entry" << i << "is not a template, skipped";
                continue;
            }
            if (e.bytes() == mine) {
                r.outcome = IdentifyResult::Match;
                r.index = i;
                break;
            }
        }
        // The mode returns to Idle before the answer is posted, so a second touch while it is
        // queued finds nothing armed and gives no second answer.
        m_mode = Idle;
        m_gallery.reset();
        post([this, r] { emit identified(r); }, answerAt);
        break;
    }
    case Enrolling: {
        // Every stage must be the same finger; another one starts over.
        if (m_stage > 0 && identity != m_enrollIdentity)
            m_stage = 0;
        m_enrollIdentity = identity;
        const int stage = ++m_stage, stages = m_stages;
        // Progress is posted for every touch, the final one included, and the enrolled answer is
        // posted after it at the same delay.
        post([this, stage, stages] { emit enrollProgress(stage, stages); }, answerAt);
        if (stage >= stages) {
            EnrollResult r;
            r.ok = true;
            r.templ = templateFor(identity);
            m_mode = Idle;
            post([this, r] { emit enrolled(r); }, answerAt);
        }
        break;
    }
    case Capturing: {
        const QImage pic = pictureFor(identity);
        m_mode = Idle;
        post([this, pic] { emit captured(pic); }, answerAt);
        break;
    }
    }
    // With the default 0/0 timing the finger leaves at once, after the answer.
    postFinger([this] { emit fingerLeaving(); }, m_processMs + m_holdMs);
}

void SimulatedReader::touchPoor()
{
    if (!m_plugged)
        return;
    postFinger([this] { emit fingerTouching(); }, 0);
    // Only identification ends on a poor touch: it answers PoorScan with no picture.
    if (m_mode == Identifying) {
        IdentifyResult r;
        r.outcome = IdentifyResult::PoorScan;
        m_mode = Idle;
        m_gallery.reset();
        post([this, r] { emit identified(r); }, m_processMs);
    }
    // Enrollment and capture wait for a better touch.
    postFinger([this] { emit fingerLeaving(); }, m_processMs + m_holdMs);
}

void SimulatedReader::plug()
{
    // Repeated plug or unplug calls are ignored, so each state change emits exactly one signal.
    if (m_plugged)
        return;
    m_plugged = true;
    post([this] { emit plugged(serial()); });
}

void SimulatedReader::unplug()
{
    if (!m_plugged)
        return;
    m_plugged = false;
    // The bumped plug count drops the finger events of the old session, and arm() drops the
    // answers still queued.
    ++m_plugCount;
    // Whatever was armed ends with the device; the caller arms again after plugged().
    arm(Idle);
    m_gallery.reset();
    post([this] { emit unplugged(serial()); });
}
