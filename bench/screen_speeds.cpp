// Measures, from the screen, how fast the real program moves the paddle while an arrow is held and the
// ball in its first flight, both at once, on the X display in $DISPLAY:
//
//     screen_speeds WINDOW
//
// WINDOW is the game's own window, just started: the board is up and no ball has been launched. The tool
// types a space, holds the left arrow and watches the screen until the paddle stands at the left edge,
// reading the paddle's row and the part of the field that the ball crosses before it reaches the blocks.
// Each speed is taken over every move seen, from the first to the last, so it counts the rhythm of the
// steps as the player sees them painted. Prints one line of numbers for bench/report:
//
//     paddle PX_PER_S STEP_MS ball PX_PER_S STEP_MS stall MS
//
// STEP_MS is the median time between two moves seen; stall is the longest the tool itself was held back
// between two looks (the machine standing still), which costs the game the steps that fell due meanwhile.
//
//     screen_speeds --space WINDOW
//
// types one space into the just-started game and prints how long, in milliseconds from the moment the X
// server had the key, until the ball was on the screen and until its first step was:
//
//     ball SHOWN_MS step STEP_MS
//
//     screen_speeds --arrows N WINDOW
//
// presses an arrow N times, left and right by turns, each held until the paddle is seen to move and
// 40 ms apart, and prints the N times from the press to the paddle's first step on the screen.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Where the shipped game puts things, in the canvas's pixels (the canvas fills the client area from its
// top-left corner).
constexpr int paddleRow = 488;
constexpr int canvasWidth = 688;
constexpr int leftmostPaddle = 4;
constexpr unsigned long paddleBorder = 0xb10000; // The paddle's dark red frame.
// The ball starts at 328, 432 and flies up and to the left; below y 256 it meets no block.
constexpr int flightLeft = 200;
constexpr int flightTop = 256;
constexpr int flightWidth = 160;
constexpr int flightHeight = 200;

struct Seen {
    double ms;
    double x;
    double y;
};

unsigned long rgbAt(XImage* image, int x, int y)
{
    return XGetPixel(image, x, y) & 0xffffff;
}

std::optional<int> paddleLeft(Display* display, Window window)
{
    XImage* row = XGetImage(display, window, 0, paddleRow, canvasWidth, 1, AllPlanes, ZPixmap);
    if (!row)
        return std::nullopt;
    std::optional<int> left;
    for (int x = 0; x < canvasWidth && !left; ++x) {
        if (rgbAt(row, x, 0) == paddleBorder)
            left = x;
    }
    XDestroyImage(row);
    return left;
}

enum class Cut { Allowed, NotAllowed };

// The middle of the grey ball within the flight area; the sky, blue well above red, is not the ball. A
// ball cut by the area's edge has its middle moved inward, toward the part that shows: where speeds are
// taken from its middle, a ball that touches the edge is not taken at all.
std::optional<std::pair<double, double>> ballMiddle(Display* display, Window window, Cut cut = Cut::Allowed)
{
    XImage* area = XGetImage(display, window, flightLeft, flightTop, flightWidth, flightHeight, AllPlanes, ZPixmap);
    if (!area)
        return std::nullopt;
    double sumX = 0;
    double sumY = 0;
    int count = 0;
    bool touchesEdge = false;
    for (int y = 0; y < flightHeight; ++y) {
        for (int x = 0; x < flightWidth; ++x) {
            const unsigned long rgb = rgbAt(area, x, y);
            const int red = static_cast<int>(rgb >> 16);
            const int blue = static_cast<int>(rgb & 255);
            if (std::abs(blue - red) < 40) {
                sumX += x;
                sumY += y;
                ++count;
                touchesEdge = touchesEdge || x == 0 || y == 0 || x == flightWidth - 1 || y == flightHeight - 1;
            }
        }
    }
    XDestroyImage(area);
    if (count < 250 || (cut == Cut::NotAllowed && touchesEdge))
        return std::nullopt;
    return std::pair{flightLeft + sumX / count, flightTop + sumY / count};
}

// The moves among what was seen: each time the place changed, when it was first seen there.
std::vector<Seen> movesOf(const std::vector<Seen>& seen)
{
    std::vector<Seen> moves;
    for (std::size_t i = 1; i < seen.size(); ++i) {
        if (seen[i].x != seen[i - 1].x || seen[i].y != seen[i - 1].y)
            moves.push_back(seen[i]);
    }
    return moves;
}

// Speed along the straight line of the moves, and the median time between moves; zeros when there are
// too few. Each move is seen some part of a look after it was painted, a different part each time: the
// line fitted through all of them by least squares evens that out, where the first and the last move
// alone would give the speed as much as two looks' worth wrong.
std::pair<double, double> speedOf(const std::vector<Seen>& moves)
{
    if (moves.size() < 3)
        return {0, 0};
    const auto n = static_cast<double>(moves.size());
    double meanMs = 0;
    double meanX = 0;
    double meanY = 0;
    for (const Seen& move : moves) {
        meanMs += move.ms / n;
        meanX += move.x / n;
        meanY += move.y / n;
    }
    double spread = 0;
    double alongX = 0;
    double alongY = 0;
    for (const Seen& move : moves) {
        spread += (move.ms - meanMs) * (move.ms - meanMs);
        alongX += (move.ms - meanMs) * (move.x - meanX);
        alongY += (move.ms - meanMs) * (move.y - meanY);
    }
    std::vector<double> gaps;
    for (std::size_t i = 1; i < moves.size(); ++i)
        gaps.push_back(moves[i].ms - moves[i - 1].ms);
    std::ranges::sort(gaps);
    return {std::hypot(alongX, alongY) / spread * 1000, gaps[gaps.size() / 2]};
}

void tap(Display* display, KeySym key, bool down)
{
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, key), down ? True : False, CurrentTime);
    XFlush(display);
}

// Presses (or releases) a key and waits until the X server has it: the time taken after this is the
// time the game had the key.
void tapAndSync(Display* display, KeySym key, bool down)
{
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, key), down ? True : False, CurrentTime);
    XSync(display, False);
}

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Looks every 0.1 ms until the condition holds or a second has passed; gives the milliseconds since
// start, or -1.
template <typename Condition>
double msUntil(Clock::time_point start, Condition condition)
{
    while (msSince(start) < 1000) {
        if (condition())
            return msSince(start);
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return -1;
}

int spaceLatency(Display* display, Window window)
{
    tapAndSync(display, XK_space, true);
    const Clock::time_point pressed = Clock::now();
    tapAndSync(display, XK_space, false);
    std::optional<std::pair<double, double>> shownAt;
    const double shown = msUntil(pressed, [&] { return (shownAt = ballMiddle(display, window)).has_value(); });
    const double stepped = shown < 0 ? -1 : msUntil(pressed, [&] {
        const auto middle = ballMiddle(display, window);
        return !middle || *middle != *shownAt;
    });
    std::printf("ball %.2f step %.2f\n", shown, stepped);
    return shown >= 0 && stepped >= 0 ? 0 : 1;
}

int arrowLatencies(Display* display, Window window, int tries)
{
    int failures = 0;
    for (int i = 0; i < tries; ++i) {
        const KeySym arrow = i % 2 ? XK_Right : XK_Left;
        const std::optional<int> before = paddleLeft(display, window);
        tapAndSync(display, arrow, true);
        const Clock::time_point pressed = Clock::now();
        const double moved = msUntil(pressed, [&] { return paddleLeft(display, window) != before; });
        tapAndSync(display, arrow, false);
        failures += moved < 0;
        std::printf("%s%.2f", i ? " " : "", moved);
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
    std::printf("\n");
    return failures == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    const bool space = argc == 3 && std::string_view(argv[1]) == "--space";
    const bool arrows = argc == 4 && std::string_view(argv[1]) == "--arrows";
    if (argc != 2 && !space && !arrows) {
        std::fprintf(stderr, "usage: %s [--space | --arrows N] WINDOW\n", argv[0]);
        return 2;
    }
    const Window window = std::strtoul(argv[argc - 1], nullptr, 0);
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "cannot open the X display\n");
        return 1;
    }
    if (space)
        return spaceLatency(display, window);
    if (arrows)
        return arrowLatencies(display, window, std::atoi(argv[2]));

    const Clock::time_point start = Clock::now();
    const auto now = [&] { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); };
    tap(display, XK_space, true);
    tap(display, XK_space, false);
    tap(display, XK_Left, true);

    std::vector<Seen> paddle;
    std::vector<Seen> ball;
    double lastLook = now();
    double stall = 0;
    bool ballGone = false;
    while (now() < 1500 && !(paddle.size() > 1 && paddle.back().x == leftmostPaddle)) {
        if (const std::optional<int> left = paddleLeft(display, window))
            paddle.push_back({now(), static_cast<double>(*left), 0});
        if (!ballGone) {
            const auto middle = ballMiddle(display, window, Cut::NotAllowed);
            if (middle)
                ball.push_back({now(), middle->first, middle->second});
            ballGone = !middle && !ball.empty();
        }
        stall = std::max(stall, now() - lastLook);
        lastLook = now();
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    tap(display, XK_Left, false);
    XCloseDisplay(display);

    const auto [paddleSpeed, paddleStep] = speedOf(movesOf(paddle));
    const auto [ballSpeed, ballStep] = speedOf(movesOf(ball));
    std::printf("paddle %.1f %.1f ball %.1f %.1f stall %.1f\n", paddleSpeed, paddleStep, ballSpeed, ballStep, stall);
    return paddleSpeed > 0 && ballSpeed > 0 ? 0 : 1;
}
