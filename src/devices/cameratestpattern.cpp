#include "devices/cameratestpattern.h"

#include <QDateTime>
#include <QPainter>

TestPatternCamera::TestPatternCamera(const QString& why, QObject* parent) : Camera(parent), m_why(why) {}

bool TestPatternCamera::open(const QSize& wanted)
{
    m_size = wanted.isValid() ? wanted : QSize(352, 288);
    m_open = true;
    m_frames = 0;
    m_clock.start();
    return true;
}

QImage TestPatternCamera::currentFrame()
{
    if (!m_open)
        return {};
    ++m_frames;
    // A new image holds whatever memory it was given (often the previous
    // frame's): every pixel is painted, the bars from the left edge to the right.
    QImage img(m_size, QImage::Format_RGB32);
    img.fill(Qt::black);
    QPainter p(&img);
    static const QColor bars[] = {Qt::white,   Qt::yellow, Qt::cyan, Qt::green,
                                  Qt::magenta, Qt::red,    Qt::blue, Qt::black};
    const int n = int(std::size(bars));
    const int barW = (m_size.width() + n - 1) / n;
    const int shift = int(m_clock.elapsed() / 20) % (n * barW);
    // Bar k starts at k * barW + shift - n * barW: left of the picture for k = 0, past its right edge at the end.
    for (int k = 0; k * barW + shift - n * barW < m_size.width(); ++k) {
        const int x = k * barW + shift - n * barW;
        if (x + barW > 0)
            p.fillRect(x, 0, barW, m_size.height(), bars[k % n]);
    }
    p.fillRect(0, m_size.height() - 40, m_size.width(), 40, QColor(0, 0, 0, 200));
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setPixelSize(16);
    p.setFont(f);
    p.drawText(QRect(6, m_size.height() - 40, m_size.width() - 12, 40), Qt::AlignVCenter | Qt::AlignLeft,
               QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
    p.drawText(QRect(6, m_size.height() - 40, m_size.width() - 12, 40), Qt::AlignVCenter | Qt::AlignRight,
               QStringLiteral("#%1").arg(m_frames));
    return img;
}

void TestPatternCamera::release()
{
    m_open = false;
}

QString TestPatternCamera::description() const
{
    return m_why.isEmpty() ? tr("Test pattern") : tr("Test pattern (%1)").arg(m_why);
}
