#pragma once

#include "tests/e2e/BoardReading.h"
#include "tests/e2e/XHarness.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace e2e {

// The game's field at a monitor's scale, as the screen shows it: the canvas in device pixels, as far as it
// lies on the screen (the window is larger than the screen at the larger scales), and read back at the
// game's own pixels for the board-reading routines.
struct ScaledField {
    // Pixels off the screen read as pure blue, which the board-reading routines take for nothing of the
    // board: black would count as the ball's grey.
    static constexpr std::uint32_t offScreen = 0x0000ff;

    // The canvas's logical pixel (x, y) shows on device pixels from x * scale on. Read at the middle of its
    // span, each logical pixel gives the colour of its own frame-buffer pixel, at any scale of 1 or more.
    static int deviceOf(int logical, double scale) { return static_cast<int>(std::floor((logical + 0.5) * scale)); }

    Image device;
    // Where `device` starts within the canvas, in device pixels.
    int left = 0;
    int top = 0;

    // The canvas at its logical size.
    Image logical(double scale) const
    {
        Image image{canvasArea.width, canvasArea.height, {}};
        image.pixels.reserve(static_cast<std::size_t>(image.width) * image.height);
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) {
                const int dx = deviceOf(x, scale) - left;
                const int dy = deviceOf(y, scale) - top;
                const bool shown = dx >= 0 && dy >= 0 && dx < device.width && dy < device.height;
                image.pixels.push_back(shown ? device.at(dx, dy) : offScreen);
            }
        }
        return image;
    }
};

} // namespace e2e
