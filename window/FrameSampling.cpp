/*
 * Maps device pixels to frame pixels through two tables built once, one for columns and one for
 * rows. Sampling only looks up these tables, so a pixel's source is the same whichever area is
 * drawn.
 */
#include "window/FrameSampling.h"

#include <algorithm>
#include <cmath>

namespace zelvor {

namespace {

// The frame pixel under the centre of each device pixel, at most the last one.
std::vector<int> sourcesOf(int frameSize, double ratio)
{
    std::vector<int> sources(static_cast<std::size_t>(std::ceil(frameSize * ratio)));
    // Three frame pixels at ratio 1.5 give five device pixels showing 0, 1, 1, 2, 2; the last
    // centre falls at 3 and is clamped.
    for (std::size_t device = 0; device < sources.size(); ++device)
        sources[device] = std::min(static_cast<int>(std::floor((device + 0.5) / ratio)), frameSize - 1);
    return sources;
}

} // namespace

FrameSampling::FrameSampling(int frameWidth, int frameHeight, double ratio)
    : m_ratio(ratio)
    , m_sourceColumn(sourcesOf(frameWidth, ratio))
    , m_sourceRow(sourcesOf(frameHeight, ratio))
{
}

Rect FrameSampling::deviceArea(const Rect& frameArea) const
{
    // Rounding outwards keeps partly touched pixels: at 1.5, frame column 1 spans 1.5 to 3 and
    // gives device columns 1 and 2.
    const int left = static_cast<int>(std::floor(frameArea.left * m_ratio));
    const int top = static_cast<int>(std::floor(frameArea.top * m_ratio));
    const int right = static_cast<int>(std::ceil(frameArea.right() * m_ratio));
    const int bottom = static_cast<int>(std::ceil(frameArea.bottom() * m_ratio));
    return Rect{left, top, right - left, bottom - top}.intersected({0, 0, deviceWidth(), deviceHeight()});
}

void FrameSampling::sample(const std::uint32_t* frame, int frameStride, const Rect& deviceArea, std::uint32_t* target,
                           int targetStride) const
{
    for (int y = 0; y < deviceArea.height; ++y) {
        // The tables are indexed without checks, so the area must lie within the scaled frame, as
        // deviceArea ensures.
        const std::uint32_t* source =
            frame + static_cast<std::ptrdiff_t>(m_sourceRow[deviceArea.top + y]) * frameStride;
        std::uint32_t* row = target + static_cast<std::ptrdiff_t>(y) * targetStride;
        for (int x = 0; x < deviceArea.width; ++x)
            row[x] = source[m_sourceColumn[deviceArea.left + x]];
    }
}

int repaintMargin(double ratio, DesktopScaling scaling)
{
    // At 1.5 this gives 1, at 0.4 it gives 3, and at whole ratios 0.
    const int partPixels = ratio == std::floor(ratio) ? 0 : static_cast<int>(std::ceil(1 / ratio));
    return scaling == DesktopScaling::Possible ? std::max(partPixels, 1) : partPixels;
}

} // namespace zelvor
