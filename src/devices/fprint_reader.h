#pragma once
#include "devices/fingerreader.h"

#include <memory>

class FprintWorker;

// Readers driven by libfprint-2. Every libfprint call runs on one worker
// thread that owns GLib's default main context (libfprint attaches its
// sources there); answers are posted back to this object's thread.
// The user-interface thread must therefore not run a GLib event dispatcher:
// the program sets QT_NO_GLIB before the application object exists.
//
// A reader found at start-up announces itself with plugged(). Unplugging
// ends the armed operation; arm again after plugged(). A reader that gets
// too hot pauses (overheated(true)) and resumes the armed operation by
// itself once it has cooled (overheated(false)).
class FprintReader : public FingerReader {
    Q_OBJECT
public:
    explicit FprintReader(QObject* parent = nullptr);
    ~FprintReader() override;

    using FingerReader::identify;
    bool isPlugged() const override { return m_plugged; }
    // An image reader's touch is matched by our own matcher against the
    // gallery's minutiae, on every core; a reader that matches prints itself
    // keeps libfprint's own identification.
    void identify(const FingerGalleryPtr& gallery) override;
    void setMatchThreshold(int score) override;
    void enroll() override;
    void capture() override;
    void cancel() override;

    // How often a missing reader is looked for again (milliseconds).
    void setRescanInterval(int ms);
    // Whether libfprint can run here (worker started, context owned).
    bool isUsable() const;
    // Whether the reader waits for a finger for the operation asked for last
    // (false from a new request or a cancel until the reader asks again).
    bool isAwaitingFinger() const { return m_awaiting && m_awaitingFor == m_generation; }

    // Checks that bytes are a stored print libfprint can read without
    // aborting the process. Safe on any thread.
    static bool isValidTemplate(const QByteArray& bytes, QString* why = nullptr);

signals:
    // The armed reader waits for a finger (what feeds a virtual reader waits for).
    void awaitingFinger();

private:
    friend class FprintWorker;
    void post(std::function<void()> fn);   // called by the worker
    quint64 m_generation = 0;
    bool m_plugged = false;
    bool m_awaiting = false;
    quint64 m_awaitingFor = 0; // the operation the reader last asked a finger for
    std::unique_ptr<FprintWorker> m_worker;
};

// True when this thread's Qt event loop would iterate GLib's default context.
bool fprintDispatcherConflict();
