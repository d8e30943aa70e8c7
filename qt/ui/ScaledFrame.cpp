#include "qt/ui/ScaledFrame.h"

namespace zelvor {

ScaledFrame::ScaledFrame(const QImage& frame)
    : m_frame(frame)
{
}

void ScaledFrame::draw(QPainter& painter, const QRect& area, qreal ratio)
{
    if (!m_sampling || m_sampling->ratio() != ratio)
        m_sampling.emplace(m_frame.width(), m_frame.height(), ratio);
    const Rect device = m_sampling->deviceArea({area.x(), area.y(), area.width(), area.height()});
    if (device.isEmpty())
        return;
    // In device pixels: the painter's own scaling would choose them afresh for each area it draws.
    painter.save();
    painter.setWorldTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
    const QRect deviceRect(device.left, device.top, device.width, device.height);
    // Clipped to the one rectangle it covers, the picture is copied row by row. Under a clip of several
    // rectangles the toolkit blends it span by span instead, and splits a tall area between threads that
    // it starts then, each needing a file descriptor that a low limit may not leave.
    painter.setClipRect(deviceRect);
    const QPoint at = deviceRect.topLeft();
    if (ratio == 1) {
        painter.drawImage(at, m_frame, deviceRect);
    } else {
        QImage part(device.width, device.height, m_frame.format());
        m_sampling->sample(reinterpret_cast<const std::uint32_t*>(m_frame.constBits()),
                           static_cast<int>(m_frame.bytesPerLine() / 4), device,
                           reinterpret_cast<std::uint32_t*>(part.bits()), static_cast<int>(part.bytesPerLine() / 4));
        painter.drawImage(at, part);
    }
    painter.restore();
}

} // namespace zelvor
