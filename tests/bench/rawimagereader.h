#pragma once
// libfprint's virtual image reader driven directly (no FprintReader): for
// making enrolled prints and scanned probes from synthetic touches, and for
// timing libfprint's own identification. Runs GLib's default context on the
// calling thread through libfprint's blocking calls, so no FprintReader may
// exist while one of these does.
#include "devices/synthprint.h"
#include "devices/virtualimage.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QString>

#include <deque>
#include <memory>

#pragma push_macro("signals")
#undef signals
extern "C" {
#include <fp-image-device.h>
#include <fprint.h>
}
#pragma pop_macro("signals")

class RawImageReader {
public:
    explicit RawImageReader(const QString& socketPath) : m_path(socketPath) { open(); }
    ~RawImageReader() { close(); }
    RawImageReader(const RawImageReader&) = delete;
    RawImageReader& operator=(const RawImageReader&) = delete;

    bool isOpen() const { return m_dev != nullptr; }
    // libfprint models the reader's heat; a fresh device starts cold.
    void reopen()
    {
        close();
        open();
    }

    // Enrolls one finger from these touches (five are asked for); the stored print.
    QByteArray enroll(const std::vector<SynthPrint::Picture>& touches)
    {
        m_queue.clear();
        for (const auto& t : touches)
            m_queue.push_back(&t);
        // A touch may be refused; the first ones are offered again.
        for (const auto& t : touches)
            m_queue.push_back(&t);
        FpPrint* templ = fp_print_new(m_dev);
        GError* error = nullptr;
        FpPrint* print = fp_device_enroll_sync(m_dev, templ, nullptr, nullptr, nullptr, &error);
        m_queue.clear();
        QByteArray out;
        if (print) {
            guchar* data = nullptr;
            gsize len = 0;
            if (fp_print_serialize(print, &data, &len, nullptr))
                out = QByteArray(reinterpret_cast<const char*>(data), qsizetype(len));
            g_free(data);
            g_object_unref(print);
        } else {
            qWarning("enrollment failed: %s", error ? error->message : "?");
            g_clear_error(&error);
        }
        return out;
    }

    // libfprint's identification of one touch against stored prints: the
    // index of the print that matched (-1: none; -2: no answer), the scan
    // as a stored print, and the time from the touch reaching the reader to
    // the answer.
    struct Identified {
        int index = -2;
        QByteArray scanned;
        double ms = 0;
    };
    Identified identify(const std::vector<FpPrint*>& gallery, const SynthPrint::Picture& touch)
    {
        GPtrArray* prints = g_ptr_array_new();
        for (FpPrint* p : gallery)
            g_ptr_array_add(prints, p);
        m_queue.clear();
        m_queue.push_back(&touch);
        m_sentAt.invalidate();
        FpPrint* match = nullptr;
        FpPrint* scanned = nullptr;
        GError* error = nullptr;
        const gboolean ok = fp_device_identify_sync(m_dev, prints, nullptr, nullptr, nullptr, &match, &scanned, &error);
        Identified r;
        r.ms = m_sentAt.isValid() ? m_sentAt.nsecsElapsed() / 1e6 : 0;
        if (ok) {
            r.index = -1;
            guint at = 0;
            if (match && g_ptr_array_find(prints, match, &at))
                r.index = int(at);
        } else {
            qWarning("identify failed: %s", error ? error->message : "?");
        }
        if (scanned) {
            guchar* data = nullptr;
            gsize len = 0;
            if (fp_print_serialize(scanned, &data, &len, nullptr))
                r.scanned = QByteArray(reinterpret_cast<const char*>(data), qsizetype(len));
            g_free(data);
        }
        g_clear_object(&match);
        g_clear_object(&scanned);
        g_clear_error(&error);
        g_ptr_array_unref(prints);
        return r;
    }

    // Stored bytes back into libfprint's print objects (the caller unrefs).
    static FpPrint* load(const QByteArray& bytes)
    {
        return fp_print_deserialize(reinterpret_cast<const guchar*>(bytes.constData()), gsize(bytes.size()), nullptr);
    }

private:
    static void statusChanged(GObject* o, GParamSpec*, gpointer self)
    {
        static_cast<RawImageReader*>(self)->onStatus(FP_DEVICE(o));
    }
    // A touch is sent when the reader starts waiting for a finger.
    void onStatus(FpDevice* dev)
    {
        const bool needed = fp_device_get_finger_status(dev) & FP_FINGER_STATUS_NEEDED;
        const bool rising = needed && !m_needed;
        m_needed = needed;
        if (!rising || m_queue.empty())
            return;
        const SynthPrint::Picture* p = m_queue.front();
        m_queue.pop_front();
        m_sentAt.start();
        m_feeder->send(*p);
    }
    void open()
    {
        VirtualImage::useSocket(m_path);
        m_ctx = fp_context_new();
        GPtrArray* devices = fp_context_get_devices(m_ctx);
        if (!devices || devices->len == 0)
            return;
        m_dev = FP_DEVICE(g_object_ref(g_ptr_array_index(devices, 0)));
        if (!fp_device_open_sync(m_dev, nullptr, nullptr)) {
            g_clear_object(&m_dev);
            return;
        }
        g_signal_connect(m_dev, "notify::finger-status", G_CALLBACK(statusChanged), this);
        m_feeder = std::make_unique<VirtualImage::Feeder>(m_path);
        m_needed = false;
    }
    void close()
    {
        m_feeder.reset();
        if (m_dev) {
            g_signal_handlers_disconnect_by_data(m_dev, this);
            fp_device_close_sync(m_dev, nullptr, nullptr);
            g_clear_object(&m_dev);
        }
        g_clear_object(&m_ctx);
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
    }

    QString m_path;
    FpContext* m_ctx = nullptr;
    FpDevice* m_dev = nullptr;
    std::unique_ptr<VirtualImage::Feeder> m_feeder;
    std::deque<const SynthPrint::Picture*> m_queue;
    bool m_needed = false;
    QElapsedTimer m_sentAt;
};
