/*
 * Runs every libfprint call on one thread that owns GLib's default main context, and hands results
 * to the reader through its post(). Requests arrive through invoke(), which queues a closure on
 * that context; each request replaces m_pending, cancels a running operation whose answer is still
 * owed, and calls kick(), which starts the pending request only once the device is open, idle and
 * not hot. C trampolines route GLib and libfprint callbacks to the on...() members. These turn
 * results into answers and send them with toUi(), tagged with the request's generation so the
 * reader drops answers to requests it has replaced.
 */
#include "devices/fprint_worker.h"

#include "data/logcategories.h"
#include "devices/fprint_reader.h"

#include <QDebug>
#include <QImage>

#include <future>

#include "devices/storedprint.h"

// GLib's headers use "signals" as a field name; Qt makes it a keyword.
#pragma push_macro("signals")
#undef signals
extern "C" {
#include <fp-image-device.h>
#include <fprint.h>
}
#pragma pop_macro("signals")

namespace {

QImage toQImage(FpImage* img)
{
    if (!img)
        return {};
    gsize len = 0;
    const guchar* data = fp_image_get_data(img, &len);
    const int w = int(fp_image_get_width(img)), h = int(fp_image_get_height(img));
    if (!data || w <= 0 || h <= 0 || len < gsize(w) * gsize(h))
        return {};
    QImage out(w, h, QImage::Format_Grayscale8);
    // Copied row by row because QImage pads each scanline to a 4-byte boundary: a 190-pixel-wide
    // image has 192-byte scanlines, so one block copy would shear the picture.
    for (int y = 0; y < h; ++y)
        memcpy(out.scanLine(y), data + gsize(y) * gsize(w), size_t(w));
    return out;
}

QString message(const GError* e)
{
    return e ? QString::fromUtf8(e->message) : QString();
}

// Cancelling through m_cancel ends an operation with this error; the done callbacks treat it as
// silent rather than as a failure.
bool isCancelled(const GError* e)
{
    return e && g_error_matches(e, G_IO_ERROR, G_IO_ERROR_CANCELLED);
}

// Trampolines: GLib calls C functions, the worker does the work.
void matchCb(FpDevice*, FpPrint* match, FpPrint* print, gpointer self, GError* error)
{
    static_cast<FprintWorker*>(self)->onMatch(match, print, error);
}
void identifyDone(GObject*, GAsyncResult* res, gpointer self)
{
    static_cast<FprintWorker*>(self)->onIdentifyDone(res);
}
void enrollProgressCb(FpDevice*, gint completed, FpPrint*, gpointer self, GError* error)
{
    static_cast<FprintWorker*>(self)->onEnrollProgress(completed, error);
}
void enrollDone(GObject*, GAsyncResult* res, gpointer self)
{
    static_cast<FprintWorker*>(self)->onEnrollDone(res);
}
void captureDone(GObject*, GAsyncResult* res, gpointer self)
{
    static_cast<FprintWorker*>(self)->onCaptureDone(res);
}
void openDone(GObject*, GAsyncResult* res, gpointer self)
{
    static_cast<FprintWorker*>(self)->onOpened(res);
}
void fingerStatusCb(GObject*, GParamSpec*, gpointer self)
{
    static_cast<FprintWorker*>(self)->onFingerStatus();
}
void removedCb(FpDevice*, gpointer self)
{
    static_cast<FprintWorker*>(self)->onRemoved();
}
void addedCb(FpContext*, FpDevice* dev, gpointer self)
{
    static_cast<FprintWorker*>(self)->onDeviceAdded(dev);
}
gboolean rescanCb(gpointer self)
{
    // Returning false removes the GLib source, so each tick member zeroes its own stored source id
    // before saying so.
    return static_cast<FprintWorker*>(self)->onRescanTick() ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}
gboolean coolCb(gpointer self)
{
    return static_cast<FprintWorker*>(self)->onCoolTick() ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}
gboolean invokeCb(gpointer data)
{
    (*static_cast<std::function<void()>*>(data))();
    // Each queued closure runs once; invokeFree then deletes the heap copy, and it also does so if
    // the source is destroyed without running.
    return G_SOURCE_REMOVE;
}
void invokeFree(gpointer data)
{
    delete static_cast<std::function<void()>*>(data);
}

} // namespace

FprintWorker::FprintWorker(FprintReader* ui) : m_ui(ui)
{
    // The promise is a local captured by reference, so the thread must settle it before the
    // constructor returns; ready.get() below waits for exactly that.
    std::promise<bool> owned;
    auto ready = owned.get_future();
    m_thread = std::thread([this, &owned] {
        GMainContext* ctx = g_main_context_default();
        // Fails when another thread already owns the default context, for example a Qt event loop
        // dispatching GLib. The thread then exits, m_usable stays false and invoke() drops every
        // request.
        if (!g_main_context_acquire(ctx)) {
            owned.set_value(false);
            return;
        }
        // Set before the promise is fulfilled, so usable() is already true when the constructor
        // returns.
        m_usable = true;
        owned.set_value(true);
        run();
        g_main_context_release(ctx);
    });
    if (!ready.get())
        qCWarning(lcDevices) << "fingerprint reader: GLib's default main context is owned by another thread";
}

FprintWorker::~FprintWorker()
{
    // The quit flag goes through the context rather than being set directly: the queued closure is
    // what wakes the blocking g_main_context_iteration in run(), so the loop sees the flag and
    // ends.
    if (m_usable)
        invoke([this] { m_quit = true; });
    if (m_thread.joinable())
        m_thread.join();
}

void FprintWorker::invoke(std::function<void()> fn)
{
    if (!m_usable)
        return;
    // Called from another thread, this queues an idle source that the worker's blocking iteration
    // picks up; called on the worker itself, GLib runs the closure at once.
    g_main_context_invoke_full(g_main_context_default(), G_PRIORITY_DEFAULT, invokeCb,
                               new std::function<void()>(std::move(fn)), invokeFree);
}

void FprintWorker::toUi(std::function<void(FprintReader*)> fn)
{
    // The closure must reach the reader only through its argument; the reader's post() carries it
    // to the reader's own thread.
    FprintReader* ui = m_ui;
    ui->post([ui, fn] { fn(ui); });
}

void FprintWorker::run()
{
    GMainContext* ctx = g_main_context_default();
    newContext();
    while (!m_quit)
        g_main_context_iteration(ctx, TRUE);

    // Let a running operation end before the device closes.
    m_pending.kind = None;
    clearRequest(m_pending);
    // Pending work is dropped and the running operation cancelled, so its done callback can clear
    // m_running before the device closes.
    if (m_running.kind != None && m_cancel)
        g_cancellable_cancel(m_cancel);
    // Each iteration may block until an event arrives; the done callback clears m_running through
    // finishRunning, ending the wait, and 200 iterations bound it if no answer ever comes.
    for (int i = 0; i < 200 && m_running.kind != None; ++i)
        g_main_context_iteration(ctx, TRUE);
    if (m_rescanSource)
        g_source_remove(m_rescanSource);
    if (m_coolSource)
        g_source_remove(m_coolSource);
    if (m_dev) {
        // Handlers are cut first so removed or finger-status callbacks cannot reach the worker
        // while it is being torn down.
        g_signal_handlers_disconnect_by_data(m_dev, this);
        if (m_open)
            fp_device_close_sync(m_dev, nullptr, nullptr);
        g_clear_object(&m_dev);
    }
    if (m_ctx) {
        g_signal_handlers_disconnect_by_data(m_ctx, this);
        g_clear_object(&m_ctx);
    }
    g_clear_object(&m_cancel);
    // A final non-blocking drain lets sources queued during teardown run, freeing their closures
    // before the context is released.
    while (g_main_context_iteration(ctx, FALSE)) {
    }
}

void FprintWorker::newContext()
{
    // The old context's handlers are cut before it is dropped, so a late device-added from it
    // cannot adopt a device.
    if (m_ctx) {
        g_signal_handlers_disconnect_by_data(m_ctx, this);
        g_clear_object(&m_ctx);
    }
    m_ctx = fp_context_new();
    g_signal_connect(m_ctx, "device-added", G_CALLBACK(addedCb), this);
    // Enumeration may already have announced the reader through device-added.
    GPtrArray* devices = fp_context_get_devices(m_ctx);
    // Only the first listed device is adopted; while m_dev is set, later arrivals are ignored in
    // onDeviceAdded.
    if (!m_dev && devices && devices->len > 0)
        adopt(FP_DEVICE(g_ptr_array_index(devices, 0)));
    if (!m_dev)
        startRescan();
}

void FprintWorker::startRescan()
{
    if (!m_rescanSource)
        m_rescanSource = g_timeout_add(guint(m_rescanMs), rescanCb, this);
}

bool FprintWorker::onRescanTick()
{
    if (m_dev) {
        // The id is zeroed before anything else: returning false destroys this source, and
        // newContext() below may call startRescan(), which must be able to add a fresh one.
        m_rescanSource = 0;
        return false;
    }
    // A fresh context enumerates again: this finds readers that came back
    // without a hot-plug event (the virtual ones among them).
    m_rescanSource = 0;
    // Always one-shot: newContext() schedules the next tick itself when it still finds no device.
    newContext();
    return false;
}

void FprintWorker::setRescanInterval(int ms)
{
    // Runs on the worker because m_rescanMs is not atomic; values are clamped, so 0 or a negative
    // number becomes 10 ms.
    invoke([this, ms] { m_rescanMs = qMax(10, ms); });
}

void FprintWorker::onDeviceAdded(FpDevice* dev)
{
    if (!m_dev)
        adopt(dev);
}

void FprintWorker::adopt(FpDevice* dev)
{
    // Takes its own reference. Requests wait in m_pending until onOpened sets m_open and calls
    // kick().
    m_dev = FP_DEVICE(g_object_ref(dev));
    m_open = false;
    m_present = false;
    g_signal_connect(m_dev, "notify::finger-status", G_CALLBACK(fingerStatusCb), this);
    g_signal_connect(m_dev, "removed", G_CALLBACK(removedCb), this);
    fp_device_open(m_dev, nullptr, openDone, this);
}

void FprintWorker::onOpened(void* res)
{
    GError* error = nullptr;
    // The source object comes with an extra reference, dropped just after the open is finished.
    FpDevice* dev = FP_DEVICE(g_async_result_get_source_object(static_cast<GAsyncResult*>(res)));
    const bool opened = fp_device_open_finish(dev, static_cast<GAsyncResult*>(res), &error);
    g_object_unref(dev);
    // Between the open call and its completion the device can be removed, and another device
    // adopted, so only the current m_dev is acted on.
    if (dev != m_dev) {
        g_clear_error(&error);
        return; // a reader we have let go of meanwhile
    }
    if (!opened) {
        // A reader that will not open is let go of and looked for again later, so a retry comes
        // through the rescan.
        qCWarning(lcDevices) << "fingerprint reader: cannot open" << fp_device_get_name(m_dev) << message(error);
        g_clear_error(&error);
        g_signal_handlers_disconnect_by_data(m_dev, this);
        g_clear_object(&m_dev);
        startRescan();
        return;
    }
    m_open = true;
    m_serial = QString::fromUtf8(fp_device_get_device_id(m_dev));
    const QString serial = m_serial;
    toUi([serial](FprintReader* r) {
        r->m_plugged = true;
        emit r->plugged(serial);
    });
    kick();
}

void FprintWorker::onRemoved()
{
    const QString serial = m_serial;
    // The pending request is lost with the device; m_reported silences whatever the cancelled
    // operation's done callback would have said.
    clearRequest(m_pending);
    if (m_running.kind != None && m_cancel)
        g_cancellable_cancel(m_cancel);
    m_reported = true; // nothing more is said about the operation the device took with it
    FpDevice* dev = m_dev;
    m_dev = nullptr;
    g_signal_handlers_disconnect_by_data(dev, this);
    if (m_open && fp_device_is_open(dev)) {
        // The context drops the device once it is closed.
        fp_device_close(dev, nullptr, nullptr, nullptr);
    }
    g_object_unref(dev);
    m_open = false;
    if (m_needed) {
        m_needed = false;
        // Awaiting and touching states are cleared before unplugged is posted, so the reader never
        // keeps a waiting or touching state for a reader that is gone.
        toUi([](FprintReader* r) { r->m_awaiting = false; });
    }
    if (m_present) {
        m_present = false;
        toUi([](FprintReader* r) { emit r->fingerLeaving(); });
    }
    toUi([serial](FprintReader* r) {
        r->m_plugged = false;
        emit r->unplugged(serial);
    });
    startRescan();
}

void FprintWorker::onFingerStatus()
{
    if (!m_dev)
        return;
    // Posts only when a flag flips. Awaiting is tagged with the running request's generation: if
    // the reader is already on generation 5 while a replaced request 4 still runs,
    // isAwaitingFinger() stays false.
    const bool needed = fp_device_get_finger_status(m_dev) & FP_FINGER_STATUS_NEEDED;
    if (needed != m_needed) {
        const quint64 gen = m_running.gen;
        toUi([needed, gen](FprintReader* r) {
            r->m_awaiting = needed;
            r->m_awaitingFor = gen;
            if (needed)
                emit r->awaitingFinger();
        });
    }
    m_needed = needed;
    const bool present = fp_device_get_finger_status(m_dev) & FP_FINGER_STATUS_PRESENT;
    if (present == m_present)
        return;
    m_present = present;
    if (present)
        toUi([](FprintReader* r) { emit r->fingerTouching(); });
    else
        toUi([](FprintReader* r) { emit r->fingerLeaving(); });
}

void FprintWorker::clearRequest(Request& r)
{
    // The array was made with g_object_unref as its free function, so unreffing it also releases
    // every deserialized print; the reset also drops the gallery reference and the index map.
    if (r.prints)
        g_ptr_array_unref(r.prints);
    r = Request();
}

void FprintWorker::requestIdentify(quint64 gen, const FingerGalleryPtr& gallery)
{
    // State is only changed inside the closure, on the worker thread; the copied gallery pointer
    // keeps the gallery alive until the request is cleared.
    invoke([this, gen, gallery] {
        clearRequest(m_pending);
        m_pending.kind = Identify;
        m_pending.gen = gen;
        m_pending.gallery = gallery;
        replaceRunning();
        kick();
    });
}

void FprintWorker::requestEnroll(quint64 gen)
{
    invoke([this, gen] {
        clearRequest(m_pending);
        m_pending.kind = Enroll;
        m_pending.gen = gen;
        replaceRunning();
        kick();
    });
}

void FprintWorker::requestCapture(quint64 gen)
{
    invoke([this, gen] {
        clearRequest(m_pending);
        m_pending.kind = Capture;
        m_pending.gen = gen;
        replaceRunning();
        kick();
    });
}

void FprintWorker::requestCancel()
{
    invoke([this] {
        clearRequest(m_pending);
        // Marking it answered silences the running operation even if the cancel comes too late to
        // stop it; its done callback then clears it and starts nothing, since m_pending is empty.
        m_reported = true;
        if (m_running.kind != None && m_cancel)
            g_cancellable_cancel(m_cancel);
    });
}

// A new request replaces the one still running: the touch that comes next is
// the new request's, not swallowed by an answer nobody waits for any more.
void FprintWorker::replaceRunning()
{
    // An operation already answered or given up on is left to finish on its own; the new request
    // waits in m_pending until that operation's done callback calls kick().
    if (m_running.kind == None || m_reported)
        return;
    m_reported = true;
    if (m_cancel)
        g_cancellable_cancel(m_cancel);
}

// Starts the waiting request once the device is open, idle and cool.
void FprintWorker::kick()
{
    // Waits for open, idle and not hot; any of onOpened, onCoolTick or a done callback calls
    // kick() again when its condition clears.
    if (!m_dev || !m_open || m_hot || m_running.kind != None || m_pending.kind == None)
        return;
    m_running = m_pending;
    m_pending = Request();
    m_reported = false;
    g_clear_object(&m_cancel);
    // Each operation gets a fresh cancellable, so a cancel aimed at an earlier one cannot stop the
    // new one.
    m_cancel = g_cancellable_new();
    switch (m_running.kind) {
    case Identify:
        startIdentify();
        break;
    case Enroll: {
        FpPrint* templ = fp_print_new(m_dev);
        fp_print_set_finger(templ, FP_FINGER_UNKNOWN);
        fp_device_enroll(m_dev, templ, m_cancel, enrollProgressCb, this, nullptr, enrollDone, this);
        break;
    }
    case Capture:
        // TRUE makes the capture wait for a finger.
        fp_device_capture(m_dev, TRUE, m_cancel, captureDone, this);
        break;
    case None:
        break;
    }
}

// An image reader only scans here: its minutiae are matched by our matcher
// once the touch is in. Any other reader matches the prints it understands.
void FprintWorker::startIdentify()
{
    Request& r = m_running;
    // For an image reader this array stays empty: libfprint only scans, and onMatch hands the scan
    // to matchOurs.
    r.prints = g_ptr_array_new_with_free_func(g_object_unref);
    const int n = r.gallery ? r.gallery->size() : 0;
    // Skips are logged once per gallery: re-arming with the same gallery logs nothing. If the last
    // logged gallery is gone, lock() yields null, which differs from the new one, so it logs
    // again.
    const bool report = r.gallery && m_reportedGallery.lock() != r.gallery;
    m_reportedGallery = r.gallery;
    r.ours = FP_IS_IMAGE_DEVICE(m_dev);
    if (r.ours) {
        if (report) {
            const std::string driver = fp_device_get_driver(m_dev);
            int skipped = 0;
            for (int i = 0; i < n; ++i) {
                const FingerGallery::Entry& e = r.gallery->at(i);
                // These entries are only counted for the log here; the gallery itself goes
                // unchanged to matchOurs through m_running.gallery.
                if (e.kind() != FingerGallery::Entry::Minutiae || e.driver() != driver)
                    ++skipped;
            }
            if (skipped)
                qCWarning(lcDevices) << "fingerprint reader:" << skipped << "of" << n
                                     << "stored templates skipped: not minutiae of this kind of reader";
        }
        fp_device_identify(m_dev, r.prints, m_cancel, matchCb, this, nullptr, identifyDone, this);
        return;
    }
    for (int i = 0; i < n; ++i) {
        const FingerGallery::Entry& e = r.gallery->at(i);
        const QByteArray bytes = e.bytes();
        QString why;
        if (e.kind() == FingerGallery::Entry::Unusable)
            why = e.problem();
        else if (e.kind() == FingerGallery::Entry::Minutiae)
            why = QStringLiteral("made by an image reader");
        else
            FprintReader::isValidTemplate(bytes, &why);
        // An entry is kept only when no reason was found: unusable entries, minutiae from an image
        // reader, and bytes that fail isValidTemplate are all left out before deserializing.
        if (!why.isEmpty()) {
            if (report)
                qCWarning(lcDevices) << "fingerprint reader: stored template" << i << "skipped:" << why;
            continue;
        }
        GError* error = nullptr;
        FpPrint* p =
            fp_print_deserialize(reinterpret_cast<const guchar*>(bytes.constData()), gsize(bytes.size()), &error);
        if (!p) {
            if (report)
                qCWarning(lcDevices) << "fingerprint reader: stored template" << i << "skipped:" << message(error);
            g_clear_error(&error);
            continue;
        }
        // A print made by another kind of reader cannot be compared here.
        if (!fp_print_compatible(p, m_dev)) {
            if (report)
                qCWarning(lcDevices) << "fingerprint reader: stored template" << i << "skipped: made by another reader";
            g_object_unref(p);
            continue;
        }
        g_ptr_array_add(r.prints, p);
        // index maps a position in prints to a gallery position: with entries 0 and 2 kept, index
        // is {0, 2}, so a match on prints[1] reports gallery entry 2.
        r.index.push_back(i);
    }
    fp_device_identify(m_dev, r.prints, m_cancel, matchCb, this, nullptr, identifyDone, this);
}

IdentifyResult FprintWorker::matchOurs(FpPrint* scanned)
{
    IdentifyResult r;
    guchar* data = nullptr;
    gsize len = 0;
    GError* error = nullptr;
    StoredPrint::Print probe;
    std::string why;
    // The scan is accepted only if it serializes, parses, is minutiae, and holds exactly one
    // sample; otherwise the answer is Failed, with libfprint's reason when it gave one, else the
    // parse reason.
    if (!fp_print_serialize(scanned, &data, &len, &error) ||
        !StoredPrint::parse(reinterpret_cast<const char*>(data), len, probe, &why) ||
        probe.type != StoredPrint::Type::Minutiae || probe.samples.size() != 1) {
        r.outcome = IdentifyResult::Failed;
        r.error = QStringLiteral("the scanned print cannot be read: ") +
                  (error ? message(error) : QString::fromStdString(why));
        g_free(data);
        g_clear_error(&error);
        return r;
    }
    g_free(data);
    // Too few minutiae to tell anyone apart: the touch is asked for again.
    if (int(probe.samples.front().size()) < Matcher::kMinProbeMinutiae) {
        r.outcome = IdentifyResult::PoorScan;
        return r;
    }
    const Matcher::Probe indexed(probe.samples.front());
    // A threshold of 0 or below means the matcher's default.
    const int threshold = m_threshold > 0 ? int(m_threshold) : Matcher::kDefaultThreshold;
    const quint64 gen = m_running.gen;
    // The search runs on the worker, so the context waits meanwhile; the predicate stops it as
    // soon as setLatest() names a newer generation. Without a gallery the result is -1, which
    // reads as NoMatch.
    const int found = m_running.gallery ? m_running.gallery->firstMatch(indexed, probe.driver, threshold, 0,
                                                                        [this, gen] { return m_latest != gen; })
                                        : -1;
    r.outcome = found >= 0 ? IdentifyResult::Match : IdentifyResult::NoMatch;
    r.index = found;
    return r;
}

void FprintWorker::finishRunning()
{
    // Clears the finished operation, then starts whatever request came in while it ran.
    clearRequest(m_running);
    kick();
}

// A reader that got too hot keeps the request and starts it again when cool.
bool FprintWorker::handleHot(void* err)
{
    auto* error = static_cast<GError*>(err);
    // Only a too-hot error is taken here. The request goes back to m_pending unless it was already
    // answered or given up on, or a newer request is already waiting.
    if (!g_error_matches(error, FP_DEVICE_ERROR, FP_DEVICE_ERROR_TOO_HOT))
        return false;
    if (!m_reported && m_pending.kind == None) {
        m_pending = m_running;
        m_running = Request();
    }
    if (!m_hot) {
        m_hot = true;
        qCWarning(lcDevices) << "fingerprint reader: too hot, pausing";
        toUi([](FprintReader* r) { emit r->overheated(true); });
    }
    if (!m_coolSource)
        m_coolSource = g_timeout_add(1000, coolCb, this);
    return true;
}

bool FprintWorker::onCoolTick()
{
    // Keeps polling while the device reads hot. If the device is gone, the pause ends anyway, and
    // kick() then waits for a device.
    if (m_dev && fp_device_get_temperature(m_dev) == FP_TEMPERATURE_HOT)
        return true;
    m_coolSource = 0;
    m_hot = false;
    toUi([](FprintReader* r) { emit r->overheated(false); });
    kick();
    return false;
}

void FprintWorker::onMatch(FpPrint* match, FpPrint* print, void* err)
{
    auto* error = static_cast<GError*>(err);
    // libfprint's match callback and onIdentifyDone can both get here for one operation; this
    // guard makes only the first of them answer.
    if (m_reported)
        return;
    IdentifyResult r;
    if (error) {
        // A retry error means a poor touch, not a failure.
        r.outcome = IdentifyResult::PoorScan;
    } else if (m_running.ours) {
        r = print ? matchOurs(print) : IdentifyResult();
        if (!print)
            r.error = QStringLiteral("the reader gave no scan");
    } else if (match) {
        guint idx = 0;
        // Compares pointers, so match must be one of the array's own prints for its position to be
        // found.
        if (g_ptr_array_find(m_running.prints, match, &idx)) {
            r.outcome = IdentifyResult::Match;
            r.index = m_running.index[idx];
        } else {
            r.outcome = IdentifyResult::Failed;
            r.error = QStringLiteral("matched a print outside the gallery");
        }
    } else {
        r.outcome = IdentifyResult::NoMatch;
    }
    // Attached whenever a scan exists; the image is null when the print carries none.
    if (print)
        r.picture = toQImage(fp_print_get_image(print));
    m_reported = true;
    const quint64 gen = m_running.gen;
    toUi([gen, r](FprintReader* ui) {
        if (gen == ui->m_generation)
            emit ui->identified(r);
    });
}

void FprintWorker::onIdentifyDone(void* res)
{
    GError* error = nullptr;
    FpPrint* match = nullptr;
    FpPrint* print = nullptr;
    FpDevice* dev = FP_DEVICE(g_async_result_get_source_object(static_cast<GAsyncResult*>(res)));
    fp_device_identify_finish(dev, static_cast<GAsyncResult*>(res), &match, &print, &error);
    g_object_unref(dev);
    if (!m_reported && !isCancelled(error) && !handleHot(error)) {
        // A retry-domain error becomes PoorScan through onMatch; other errors end as Failed with
        // libfprint's message.
        if (error && error->domain == FP_DEVICE_RETRY) {
            onMatch(nullptr, print, error);
        } else if (error) {
            IdentifyResult r;
            r.outcome = IdentifyResult::Failed;
            r.error = message(error);
            m_reported = true;
            const quint64 gen = m_running.gen;
            toUi([gen, r](FprintReader* ui) {
                if (gen == ui->m_generation)
                    emit ui->identified(r);
            });
        } else {
            // Gives the final result when the match callback has not answered already.
            onMatch(match, print, nullptr);
        }
    } else if (error && !isCancelled(error)) {
        handleHot(error);
    }
    g_clear_object(&match);
    g_clear_object(&print);
    g_clear_error(&error);
    // handleHot may have moved the request back to m_pending, leaving m_running empty; then only
    // kick() runs, which waits while the reader is hot.
    if (m_running.kind == Identify)
        finishRunning();
    else
        kick();
}

void FprintWorker::onEnrollProgress(int completed, void* err)
{
    // Progress is reported only for accepted stages; an errored stage is not counted.
    if (err || m_reported || !m_dev)
        return; // a poor touch is simply asked for again
    const int stages = fp_device_get_nr_enroll_stages(m_dev);
    const quint64 gen = m_running.gen;
    toUi([gen, completed, stages](FprintReader* ui) {
        if (gen == ui->m_generation)
            emit ui->enrollProgress(completed, stages);
    });
}

void FprintWorker::onEnrollDone(void* res)
{
    GError* error = nullptr;
    FpDevice* dev = FP_DEVICE(g_async_result_get_source_object(static_cast<GAsyncResult*>(res)));
    FpPrint* print = fp_device_enroll_finish(dev, static_cast<GAsyncResult*>(res), &error);
    g_object_unref(dev);
    if (!m_reported && !isCancelled(error) && !handleHot(error)) {
        EnrollResult r;
        if (print) {
            guchar* data = nullptr;
            gsize len = 0;
            // A print that cannot be serialized leaves its error set, and that error becomes the
            // reason; "enrollment failed" is used only when there is neither a print nor an error.
            if (fp_print_serialize(print, &data, &len, &error)) {
                r.ok = true;
                r.templ = QByteArray(reinterpret_cast<const char*>(data), qsizetype(len));
                g_free(data);
            }
        }
        if (!r.ok)
            r.error = error ? message(error) : QStringLiteral("enrollment failed");
        m_reported = true;
        const quint64 gen = m_running.gen;
        toUi([gen, r](FprintReader* ui) {
            if (gen == ui->m_generation)
                emit ui->enrolled(r);
        });
    }
    g_clear_object(&print);
    g_clear_error(&error);
    if (m_running.kind == Enroll)
        finishRunning();
    else
        kick();
}

void FprintWorker::onCaptureDone(void* res)
{
    GError* error = nullptr;
    FpDevice* dev = FP_DEVICE(g_async_result_get_source_object(static_cast<GAsyncResult*>(res)));
    FpImage* img = fp_device_capture_finish(dev, static_cast<GAsyncResult*>(res), &error);
    g_object_unref(dev);
    if (!m_reported && !isCancelled(error) && !handleHot(error)) {
        const QImage pic = toQImage(img);
        // A null picture becomes a failure, with the capture error when there is one, else "no
        // picture".
        const QString why = pic.isNull() ? (error ? message(error) : QStringLiteral("no picture")) : QString();
        m_reported = true;
        const quint64 gen = m_running.gen;
        toUi([gen, pic, why](FprintReader* ui) {
            if (gen != ui->m_generation)
                return;
            if (pic.isNull())
                emit ui->failed(why);
            else
                emit ui->captured(pic);
        });
    }
    g_clear_object(&img);
    g_clear_error(&error);
    if (m_running.kind == Capture)
        finishRunning();
    else
        kick();
}
