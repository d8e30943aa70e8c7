#pragma once

#include "canvas/Geometry.h"

#include <cstdint>
#include <vector>

namespace zelvor {

// The canvas's frame as a screen shows it at a device pixel ratio: each device pixel takes the colour of
// the frame pixel that holds its centre. Which frame pixel that is depends on the device pixel alone,
// never on the area being drawn, so that a repainted area meets the pixels around it without a seam at
// any scale. Both desktops draw the frame by this one rule.
class FrameSampling {
public:
    FrameSampling(int frameWidth, int frameHeight, double ratio);

    double ratio() const { return m_ratio; }
    // The whole frame in device pixels: at a ratio that is not a whole number the last device pixel
    // reaches past the frame's edge.
    int deviceWidth() const { return static_cast<int>(m_sourceColumn.size()); }
    int deviceHeight() const { return static_cast<int>(m_sourceRow.size()); }
    // The device pixels that an area of frame pixels touches, even in part, within the scaled frame.
    Rect deviceArea(const Rect& frameArea) const;
    // Copies the device pixels of `deviceArea` out of the frame (`frameStride` pixels a row) into
    // `target`, `targetStride` pixels a row, its first pixel the area's top-left one.
    void sample(const std::uint32_t* frame, int frameStride, const Rect& deviceArea, std::uint32_t* target,
                int targetStride) const;

private:
    double m_ratio;
    // For each device column and row, the frame column and row it shows.
    std::vector<int> m_sourceColumn;
    std::vector<int> m_sourceRow;
};

// Whether the desktop may show the device pixels at a scale of its own: a Wayland compositor shows a
// buffer drawn at a whole ratio on an output of a fractional scale by blending each screen pixel from the
// buffer pixels around it, and redraws only the screen pixels it takes an area to cover, rounded its own way.
enum class DesktopScaling { None, Possible };

// How many frame pixels an area marked for repainting grows by on every side at a ratio. At a ratio that
// is not a whole number the edges of the frame's pixels fall inside device pixels, and a desktop repaints
// only the device pixels that lie wholly inside an area; grown by as many frame pixels as one device pixel
// spans, the area covers every device pixel it touches. Where the desktop may scale what it shows, the
// area grows by one frame pixel at least, so that the screen pixels blended from its edge are redrawn too.
int repaintMargin(double ratio, DesktopScaling scaling = DesktopScaling::None);

} // namespace zelvor
