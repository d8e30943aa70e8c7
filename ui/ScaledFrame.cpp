#include "ui/ScaledFrame.h"

#include <algorithm>
#include <cmath>

namespace {

int scaledSize(int size, qreal ratio)
{
    return static_cast<int>(std::ceil(size * ratio));
}

// The frame pixel under the centre of each device pixel, at most the last one: at a ratio that is not a
// whole number the last device pixel reaches past the frame's edge.
std::vector<int> sourcesOf(int frameSize, qreal ratio)
{
    std::vector<int> sources(static_cast<std::size_t>(scaledSize(frameSize, ratio)));
    for (std::size_t device = 0; device < sources.size(); ++device)
        sources[device] = std::min(static_cast<int>(std::floor((device + 0.5) / ratio)), frameSize - 1);
    return sources;
}

} // namespace

ScaledFrame::ScaledFrame(const QImage& frame)
    : m_frame(frame)
{
}

QRect ScaledFrame::deviceArea(const QRect& area, qreal ratio) const
{
    const int left = static_cast<int>(std::floor(area.left() * ratio));
    const int top = static_cast<int>(std::floor(area.top() * ratio));
    const int right = static_cast<int>(std::ceil((area.left() + area.width()) * ratio));
    const int bottom = static_cast<int>(std::ceil((area.top() + area.height()) * ratio));
    const QRect scaledFrame(0, 0, scaledSize(m_frame.width(), ratio), scaledSize(m_frame.height(), ratio));
    return QRect(left, top, right - left, bottom - top) & scaledFrame;
}

void ScaledFrame::draw(QPainter& painter, const QRect& area, qreal ratio)
{
    const QRect device = deviceArea(area, ratio);
    if (device.isEmpty())
        return;
    // In device pixels: the painter's own scaling would choose them afresh for each area it draws.
    const QTransform before = painter.worldTransform();
    painter.setWorldTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
    if (ratio == 1)
        painter.drawImage(device.topLeft(), m_frame, device);
    else
        painter.drawImage(device.topLeft(), part(device, ratio));
    painter.setWorldTransform(before);
}

QImage ScaledFrame::part(const QRect& deviceArea, qreal ratio)
{
    prepare(ratio);
    QImage part(deviceArea.size(), m_frame.format());
    for (int y = 0; y < deviceArea.height(); ++y) {
        const auto* source = reinterpret_cast<const QRgb*>(m_frame.constScanLine(m_sourceRow[deviceArea.top() + y]));
        auto* target = reinterpret_cast<QRgb*>(part.scanLine(y));
        for (int x = 0; x < deviceArea.width(); ++x)
            target[x] = source[m_sourceColumn[deviceArea.left() + x]];
    }
    return part;
}

void ScaledFrame::prepare(qreal ratio)
{
    if (ratio == m_ratio)
        return;
    m_ratio = ratio;
    m_sourceColumn = sourcesOf(m_frame.width(), ratio);
    m_sourceRow = sourcesOf(m_frame.height(), ratio);
}
