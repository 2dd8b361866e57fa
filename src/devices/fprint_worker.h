#pragma once
#include "devices/fingergallery.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

typedef struct _FpContext FpContext;
typedef struct _FpDevice FpDevice;
typedef struct _FpPrint FpPrint;
typedef struct _GCancellable GCancellable;
typedef struct _GPtrArray GPtrArray;

class FprintReader;
struct IdentifyResult;

// The thread that owns GLib's default main context and makes every libfprint
// call. Requests come in through run-on-worker calls; everything below the
// public part is touched on the worker thread only.
class FprintWorker {
public:
    explicit FprintWorker(FprintReader* ui);
    ~FprintWorker();

    bool usable() const { return m_usable; }

    void requestIdentify(quint64 gen, const FingerGalleryPtr& gallery);
    void requestEnroll(quint64 gen);
    void requestCapture(quint64 gen);
    void requestCancel();
    void setRescanInterval(int ms);
    void setMatchThreshold(int score) { m_threshold = score; }
    // The caller's latest operation: a search for an older one stops early.
    void setLatest(quint64 gen) { m_latest = gen; }

    // Worker-thread callbacks (called from C trampolines).
    enum Kind { None, Identify, Enroll, Capture };
    struct Request {
        Kind kind = None;
        quint64 gen = 0;
        FingerGalleryPtr gallery;      // identify: what the caller armed with
        bool ours = false;             // identify: libfprint scans, our matcher matches
        GPtrArray* prints = nullptr;   // identify: what libfprint matches (none when ours)
        std::vector<int> index;        // position of each in the caller's gallery
    };
    void onMatch(FpPrint* match, FpPrint* print, void* error);
    void onIdentifyDone(void* result);
    void onEnrollProgress(int completed, void* error);
    void onEnrollDone(void* result);
    void onCaptureDone(void* result);
    void onOpened(void* result);
    void onFingerStatus();
    void onRemoved();
    void onDeviceAdded(FpDevice* dev);
    bool onRescanTick();
    bool onCoolTick();

private:
    void invoke(std::function<void()> fn);
    void run();
    void kick();
    void replaceRunning();
    void adopt(FpDevice* dev);
    void newContext();
    void startRescan();
    void finishRunning();
    bool handleHot(void* error);
    void clearRequest(Request& r);
    void toUi(std::function<void(FprintReader*)> fn);
    void startIdentify();
    IdentifyResult matchOurs(FpPrint* scanned);

    FprintReader* m_ui;
    std::thread m_thread;
    std::atomic<bool> m_quit{false};
    std::atomic<bool> m_usable{false};

    FpContext* m_ctx = nullptr;
    FpDevice* m_dev = nullptr;
    bool m_open = false;
    bool m_present = false;
    bool m_needed = false;
    bool m_hot = false;
    bool m_reported = false;
    QString m_serial;
    Request m_pending;
    Request m_running;
    GCancellable* m_cancel = nullptr;
    unsigned m_rescanSource = 0;
    unsigned m_coolSource = 0;
    int m_rescanMs = 3000;
    std::atomic<int> m_threshold{0};
    std::atomic<quint64> m_latest{0};
    std::weak_ptr<const FingerGallery> m_reportedGallery; // whose skipped entries were last logged
};
