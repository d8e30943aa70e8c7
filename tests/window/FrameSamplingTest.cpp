/*
 * Checks how a frame is scaled to device pixels: that a part drawn alone agrees with the same part
 * of the whole, which frame pixel a device pixel takes, and how areas and repaint margins round.
 * The frames are numbered by position, so a sample taken from the wrong place shows up as a wrong
 * value.
 */
#include "window/FrameSampling.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

using namespace zelvor;

namespace {

// A frame whose every pixel tells where it stands.
std::vector<std::uint32_t> numberedFrame(int width, int height)
{
    std::vector<std::uint32_t> frame(static_cast<std::size_t>(width) * height);
    // The row goes into the upper 16 bits and the column into the lower, so the pixel at x 5, y 3
    // holds 0x00030005. Values stay distinct while both sides are below 65536.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            frame[static_cast<std::size_t>(y) * width + x] = static_cast<std::uint32_t>(y << 16 | x);
    return frame;
}

constexpr std::array ratios{1.0, 1.1, 1.25, 1.5, 1.75, 2.0, 1.0 / 3};

TEST(FrameSampling, anAreaDrawnAloneShowsWhatTheWholeFrameShowsThere)
{
    constexpr int width = 37;
    constexpr int height = 23;
    const std::vector<std::uint32_t> frame = numberedFrame(width, height);
    for (const double ratio : ratios) {
        SCOPED_TRACE(ratio);
        const FrameSampling sampling(width, height, ratio);
        const Rect whole{0, 0, sampling.deviceWidth(), sampling.deviceHeight()};
        std::vector<std::uint32_t> all(static_cast<std::size_t>(whole.width) * whole.height);
        sampling.sample(frame.data(), width, whole, all.data(), whole.width);

        // At ratio 1.25 the area spans device x from 6.25 to 17.5, which widens to 6 up to 18. The
        // part thus begins inside the picture, where sampling counted from the area's own corner
        // would give other pixels.
        const Rect area = sampling.deviceArea({5, 3, 9, 7});
        std::vector<std::uint32_t> part(static_cast<std::size_t>(area.width) * area.height);
        sampling.sample(frame.data(), width, area, part.data(), area.width);
        for (int y = 0; y < area.height; ++y)
            for (int x = 0; x < area.width; ++x)
                ASSERT_EQ(part[static_cast<std::size_t>(y) * area.width + x],
                          all[static_cast<std::size_t>(area.top + y) * whole.width + area.left + x]);
    }
}

TEST(FrameSampling, eachDevicePixelShowsTheFramePixelUnderItsCentre)
{
    const std::vector<std::uint32_t> frame = numberedFrame(4, 1);
    const FrameSampling sampling(4, 1, 1.25);
    ASSERT_EQ(sampling.deviceWidth(), 5);
    std::array<std::uint32_t, 5> row{};
    sampling.sample(frame.data(), 4, {0, 0, 5, 1}, row.data(), 5);
    // Device centres at 0.5, 1.5, 2.5, 3.5 and 4.5 fall on frame x 0.4, 1.2, 2.0, 2.8 and 3.6.
    EXPECT_EQ(row, (std::array<std::uint32_t, 5>{0, 1, 2, 2, 3}));
}

TEST(FrameSampling, anAreaCoversEveryDevicePixelItTouchesAndGrowsOnlyAtFractionalRatios)
{
    const FrameSampling sampling(688, 496, 1.25);
    // Frame pixel 1 spans 1.25 to 2.5 on the device, so it touches device pixels 1 and 2.
    EXPECT_EQ(sampling.deviceArea({1, 1, 1, 1}), (Rect{1, 1, 2, 2}));
    // The area is cut at the device's edges, 688 * 1.25 = 860 and 496 * 1.25 = 620. Its top,
    // 612.5, rounds down to 612, which leaves 10 by 8.
    EXPECT_EQ(sampling.deviceArea({680, 490, 20, 20}), (Rect{850, 612, 10, 8}));
    EXPECT_EQ(repaintMargin(1), 0);
    EXPECT_EQ(repaintMargin(2), 0);
    EXPECT_EQ(repaintMargin(1.25), 1);
    EXPECT_EQ(repaintMargin(0.5), 2);
    // A compositor that may scale the buffer again gets one frame pixel more at every ratio.
    EXPECT_EQ(repaintMargin(1, DesktopScaling::Possible), 1);
    EXPECT_EQ(repaintMargin(2, DesktopScaling::Possible), 1);
    EXPECT_EQ(repaintMargin(0.5, DesktopScaling::Possible), 2);
}

} // namespace
