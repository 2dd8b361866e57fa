#pragma once
#include "devices/fingerreader.h"

#include <functional>

// A reader without hardware for the demo and the tests. A simulated finger is
// an identity; its template is bytes that name it. Every answer is posted to
// the event loop, as a real reader's would be.
class SimulatedReader : public FingerReader {
    Q_OBJECT
public:
    explicit SimulatedReader(QObject* parent = nullptr);

    static QByteArray templateFor(const QString& identity);
    static QString serial();

    bool isPlugged() const override { return m_plugged; }
    void identify(const QList<QByteArray>& gallery) override;
    void enroll() override;
    void capture() override;
    void cancel() override;

    // A finger of this identity touches the reader and leaves it.
    void touch(const QString& identity);
    // A touch the reader cannot read.
    void touchPoor();
    void plug();
    void unplug();

    // How long a touch takes, as a real finger would: the reader answers
    // processMs after the finger lands, and the finger leaves holdMs later.
    // 0 / 0 (the default) answers at once.
    void setTouchTiming(int processMs, int holdMs);

    // Touches one enrollment needs (4 unless changed).
    void setEnrollStages(int stages) { m_stages = qMax(1, stages); }
    int enrollStages() const { return m_stages; }

    // The picture a touch of this identity gives.
    static QImage pictureFor(const QString& identity);

private:
    enum Mode { Idle, Identifying, Enrolling, Capturing };
    // An answer of the armed operation: dropped when the reader is re-armed
    // or cancelled before it arrives.
    void post(std::function<void()> fn, int delayMs = 0);
    // The finger itself touching or leaving: dropped only by an unplug.
    void postFinger(std::function<void()> fn, int delayMs);
    void arm(Mode mode);

    bool m_plugged = true;
    Mode m_mode = Idle;
    int m_processMs = 0;
    int m_holdMs = 0;
    quint64 m_plugCount = 0;    // bumped by unplug: drops finger events of the old session
    quint64 m_generation = 0;   // bumped by cancel/re-arm: drops answers still queued
    QList<QByteArray> m_gallery;
    int m_stages = 4;
    int m_stage = 0;
    QString m_enrollIdentity;
};
