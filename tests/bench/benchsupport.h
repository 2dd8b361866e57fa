#pragma once
// What the benchmarks share: the spread of a set of timings, a watch on
// the window thread's gaps, and employees of the demo branch enrolled with
// the simulated reader's templates.
#include "data/sql.h"
#include "devices/simulatedreader.h"
#include "shell/globals.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QTimer>
#include <algorithm>

struct Summary {
    double median = 0, min = 0, max = 0;
};

inline Summary summarise(QList<double> v)
{
    if (v.isEmpty())
        return {};
    std::sort(v.begin(), v.end());
    const qsizetype n = v.size();
    const double median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    return {median, v.first(), v.last()};
}

// Adds that many active marketing employees (NIP 7000000 on), two fingers each.
inline void enrollSimulated(int employees)
{
    inTransaction(cnUSER, [&] {
        for (int i = 0; i < employees; ++i) {
            const QString nip = QStringLiteral("7%1").arg(i, 6, 10, QLatin1Char('0'));
            execSQL(cnUSER,
                    QStringLiteral("INSERT INTO DATAKARYAWAN (cabang, nip, namakaryawan, userid, dept, aktif, finger1, "
                                   "finger2) VALUES ('101', ?, ?, '', 'MKT', '0', ?, ?)"),
                    {nip, QStringLiteral("PEGAWAI %1").arg(i),
                     encodeFINGER(SimulatedReader::templateFor(nip + QStringLiteral(":1"))),
                     encodeFINGER(SimulatedReader::templateFor(nip + QStringLiteral(":2")))});
        }
    });
}

// The longest time between two ticks of a 5 ms timer on this thread.
class GapWatch {
public:
    // Counted, the time from the last tick to stop() is a gap too: a stall
    // still going on when the work ended.
    enum class Tail { Ignored, Counted };

    GapWatch()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
        });
    }
    void start()
    {
        m_longest = 0;
        m_clock.start();
        m_last = 0;
        m_timer.start();
    }
    // In milliseconds.
    double stop(Tail tail = Tail::Ignored)
    {
        m_timer.stop();
        if (tail == Tail::Ignored)
            return m_longest / 1e6;
        const qint64 now = m_clock.nsecsElapsed();
        return std::max(m_longest, now - m_last) / 1e6;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0, m_longest = 0;
};

// Waits, serving events, until done() holds (at most ms).
template <typename F>
bool until(F done, int ms = 120000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}
