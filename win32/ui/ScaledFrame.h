#pragma once

#include "canvas/FrameBuffer.h"
#include "window/FrameSampling.h"

#include <windows.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace zelvor {

// The canvas's frame drawn on a device context at any scale, by the sampling rule both desktops share.
// At scale 1 the frame's own pixels go to the device as they are, with no copy.
class ScaledFrame {
public:
    // Shows `frame`, which stays owned by the caller and must outlive this.
    explicit ScaledFrame(const FrameBuffer& frame);

    // The device pixels that an area of frame pixels touches, even in part, at a ratio.
    Rect deviceArea(const Rect& frameArea, double ratio);
    // Draws those device pixels of the scaled frame that lie within `deviceArea`.
    void draw(HDC dc, const Rect& deviceArea, double ratio);

private:
    const FrameSampling& samplingAt(double ratio);

    const FrameBuffer& m_frame;
    std::optional<FrameSampling> m_sampling;
    std::vector<std::uint32_t> m_scaled; // The device pixels of one area, reused from draw to draw.
};

} // namespace zelvor
