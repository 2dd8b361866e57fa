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
    QImage img(m_size, QImage::Format_RGB32);
    QPainter p(&img);
    static const QColor bars[] = {Qt::white, Qt::yellow, Qt::cyan, Qt::green, Qt::magenta, Qt::red, Qt::blue, Qt::black};
    const int n = int(std::size(bars));
    const int barW = (m_size.width() + n - 1) / n;
    const int shift = int(m_clock.elapsed() / 20) % m_size.width();
    for (int i = 0; i < n + 1; ++i)
        p.fillRect(((i * barW + shift) % (n * barW)) - barW, 0, barW, m_size.height(), bars[i % n]);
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
