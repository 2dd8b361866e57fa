/*
 * Fronts an FprintWorker with the FingerReader interface. Each request raises m_generation and
 * passes the latest value to the worker, so answers to older requests can be told apart. When the
 * worker is missing or unusable, identify, enroll and capture instead post a failure through the
 * event queue. That failure is delivered only if no newer request came first. isValidTemplate
 * screens a stored print before the library parses it.
 */
#include "devices/fprint_reader.h"

#include "data/logcategories.h"
#include "devices/fprint_worker.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDebug>
#include <QThread>

extern "C" {
#include <glib.h>
}

bool fprintDispatcherConflict()
{
    // Without an application object, the calling thread stands in for the user-interface thread.
    QThread* ui = QCoreApplication::instance() ? QCoreApplication::instance()->thread() : QThread::currentThread();
    QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance(ui);
    // Qt's GLib-based dispatcher on that thread counts as a conflict; the logged message names the
    // environment variable that turns it off.
    return d && d->inherits("QEventDispatcherGlib");
}

FprintReader::FprintReader(QObject* parent) : FingerReader(parent)
{
    if (fprintDispatcherConflict()) {
        qCCritical(lcDevices) << "fingerprint reader: the user-interface thread runs GLib's main context;"
                                 " start the program with QT_NO_GLIB=1";
        // No worker is made, so isUsable stays false and identify, enroll and capture answer with
        // the "unavailable" failure.
        return;
    }
    m_worker = std::make_unique<FprintWorker>(this);
}

FprintReader::~FprintReader()
{
    m_worker.reset(); // joins the worker; answers still queued for us are dropped with us
}

bool FprintReader::isUsable() const
{
    return m_worker && m_worker->usable();
}

void FprintReader::post(std::function<void()> fn)
{
    // The call is queued even on the owning thread, so the answer arrives after the request
    // returns, as the interface promises.
    QMetaObject::invokeMethod(this, std::move(fn), Qt::QueuedConnection);
}

void FprintReader::identify(const FingerGalleryPtr& gallery)
{
    ++m_generation;
    if (m_worker)
        m_worker->setLatest(m_generation);
    if (!isUsable()) {
        IdentifyResult r;
        r.error = QStringLiteral("fingerprint library unavailable");
        const quint64 gen = m_generation;
        post([this, gen, r] {
            // Any later request, or a cancel, raises m_generation and silences this answer.
            if (gen == m_generation)
                emit identified(r);
        });
        return;
    }
    m_worker->requestIdentify(m_generation, gallery);
}

void FprintReader::enroll()
{
    ++m_generation;
    if (m_worker)
        m_worker->setLatest(m_generation);
    if (!isUsable()) {
        EnrollResult r;
        r.error = QStringLiteral("fingerprint library unavailable");
        const quint64 gen = m_generation;
        post([this, gen, r] {
            if (gen == m_generation)
                emit enrolled(r);
        });
        return;
    }
    m_worker->requestEnroll(m_generation);
}

void FprintReader::capture()
{
    ++m_generation;
    if (m_worker)
        m_worker->setLatest(m_generation);
    if (!isUsable()) {
        const quint64 gen = m_generation;
        post([this, gen] {
            if (gen == m_generation)
                emit failed(QStringLiteral("fingerprint library unavailable"));
        });
        return;
    }
    m_worker->requestCapture(m_generation);
}

void FprintReader::cancel()
{
    ++m_generation;
    // The generation is raised even when the reader is unusable, so a failure already posted is
    // dropped.
    if (m_worker)
        m_worker->setLatest(m_generation);
    if (isUsable())
        m_worker->requestCancel();
}

void FprintReader::setMatchThreshold(int score)
{
    // This needs only the worker to exist, not to be usable.
    if (m_worker)
        m_worker->setMatchThreshold(score);
}

void FprintReader::setRescanInterval(int ms)
{
    if (isUsable())
        m_worker->setRescanInterval(ms);
}

// libfprint's own reader asserts on short input and trusts the structure it
// finds, so a damaged column would take the whole station down. Everything it
// relies on is checked here first.
bool FprintReader::isValidTemplate(const QByteArray& bytes, QString* why)
{
    auto fail = [why](const char* text) {
        if (why)
            *why = QString::fromLatin1(text);
        return false;
    };
    // Three bytes or fewer leave nothing after the prefix.
    if (bytes.size() <= 3)
        return fail("too short");
    if (!bytes.startsWith("FP3"))
        return fail("not a stored print");
    const gsize len = gsize(bytes.size() - 3);
    // The variant gets its own copy of the bytes, freed with g_free when the variant is destroyed.
    gpointer copy = g_memdup2(bytes.constData() + 3, len);
    GVariant* v = g_variant_new_from_data(G_VARIANT_TYPE("(issbymsmsia{sv}v)"), copy, len, FALSE, g_free, copy);
    if (!v)
        return fail("unreadable");
    // This takes ownership of the floating reference, so the single unref at the end frees the
    // variant.
    g_variant_ref_sink(v);
    bool ok = true;
    const char* reason = nullptr;
    // The normal-form check validates the whole serialized value against the type before any child
    // is read.
    if (!g_variant_is_normal_form(v)) {
        ok = false;
        reason = "damaged";
    } else {
        // Child 0 is the leading int32 of the tuple type; child 9 is its final boxed variant.
        GVariant* typeV = g_variant_get_child_value(v, 0);
        const gint32 type = g_variant_get_int32(typeV);
        g_variant_unref(typeV);
        GVariant* boxed = g_variant_get_child_value(v, 9);
        GVariant* data = g_variant_get_variant(boxed);
        g_variant_unref(boxed);
        // 1: raw device data, 2: minutiae lists.
        if (type != 1 && type != 2) {
            ok = false;
            reason = "unknown print type";
        } else if (!g_variant_is_container(data) || g_variant_n_children(data) < 1) {
            ok = false;
            reason = "no print data";
        } else if (type == 2) {
            GVariant* lists = g_variant_get_child_value(data, 0);
            if (!g_variant_is_of_type(lists, G_VARIANT_TYPE("a(aiaiai)"))) {
                ok = false;
                reason = "bad minutiae";
            }
            g_variant_unref(lists);
        }
        g_variant_unref(data);
    }
    g_variant_unref(v);
    // reason is set on every path that clears ok.
    return ok ? true : fail(reason);
}
