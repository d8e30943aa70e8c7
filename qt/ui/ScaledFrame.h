#pragma once

#include "window/FrameSampling.h"

#include <QImage>
#include <QPainter>
#include <QRect>

#include <optional>

namespace zelvor {

// The canvas's frame drawn on a device of any pixel ratio, by the sampling rule both desktops share.
class ScaledFrame {
public:
    // Shows `frame`, which stays owned by the caller and must outlive this.
    explicit ScaledFrame(const QImage& frame);

    // Draws the device pixels that an area of frame pixels touches, even in part. The painter draws on a
    // device of this ratio; its transform and clip are left as they were found.
    void draw(QPainter& painter, const QRect& area, qreal ratio);

private:
    const QImage& m_frame;
    std::optional<FrameSampling> m_sampling;
};

} // namespace zelvor
