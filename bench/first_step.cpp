// Measures, from the screen, how long the real program takes from a space to the ball's first step, on the
// X display in $DISPLAY:
//
//     first_step WINDOW
//
// WINDOW is the game's own window with the board up and no ball launched. The tool types a space and looks
// at the area around the paddle until the ball shows one step away from where it is made. Prints the time
// from the space (once the X server has taken it) to that look, in milliseconds, and the longest the tool
// itself was held back between two looks.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// The ball's middle where it is made, in the canvas's pixels, and the area around it that a first step
// stays in.
constexpr double madeX = 338;
constexpr double madeY = 442;
constexpr int areaLeft = 298;
constexpr int areaTop = 392;
constexpr int areaSize = 80;
constexpr int ballMinimumPixels = 250;

// The middle of the grey ball within the area; the sky, blue well above red, is not the ball.
std::optional<std::pair<double, double>> ballMiddle(Display* display, Window window)
{
    XImage* area = XGetImage(display, window, areaLeft, areaTop, areaSize, areaSize, AllPlanes, ZPixmap);
    if (!area)
        return std::nullopt;
    double sumX = 0;
    double sumY = 0;
    int count = 0;
    for (int y = 0; y < areaSize; ++y) {
        for (int x = 0; x < areaSize; ++x) {
            const unsigned long rgb = XGetPixel(area, x, y) & 0xffffff;
            const int red = static_cast<int>(rgb >> 16);
            const int blue = static_cast<int>(rgb & 255);
            if (std::abs(blue - red) < 40) {
                sumX += x;
                sumY += y;
                ++count;
            }
        }
    }
    XDestroyImage(area);
    if (count < ballMinimumPixels)
        return std::nullopt;
    return std::pair{areaLeft + sumX / count, areaTop + sumY / count};
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s WINDOW\n", argv[0]);
        return 2;
    }
    const Window window = std::strtoul(argv[1], nullptr, 0);
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "cannot open the X display\n");
        return 1;
    }

    const KeyCode space = XKeysymToKeycode(display, XK_space);
    XTestFakeKeyEvent(display, space, True, CurrentTime);
    XTestFakeKeyEvent(display, space, False, CurrentTime);
    XSync(display, False);
    const Clock::time_point typed = Clock::now();
    const auto since = [](Clock::time_point from) {
        return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
    };

    std::optional<double> stepped;
    double stall = 0;
    Clock::time_point lastLook = typed;
    while (!stepped && since(typed) < 5000) {
        const Clock::time_point look = Clock::now();
        const auto middle = ballMiddle(display, window);
        if (middle && std::hypot(middle->first - madeX, middle->second - madeY) >= 1)
            stepped = std::chrono::duration<double, std::milli>(look - typed).count();
        stall = std::max(stall, since(lastLook));
        lastLook = look;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    XCloseDisplay(display);
    if (!stepped) {
        std::fprintf(stderr, "the ball did not step within 5 s\n");
        return 1;
    }
    std::printf("%.1f %.1f\n", *stepped, stall);
    return 0;
}
