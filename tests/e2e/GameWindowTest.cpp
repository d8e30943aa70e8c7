/*
 * Looks at the game's window from outside, as a window manager or another program meets it: a
 * request to maximise, requests to resize, and the icons the window carries. Each test starts a
 * game of its own through startGame, acts on it through the harness, and then reads back the
 * geometry together with the canvas pixels. The paddle's starting place and the count of standing
 * blocks show whether the board stayed put, so no ball is launched here.
 */
#include "tests/e2e/GameSession.h"
#include "tests/e2e/WindowManagerRequests.h"

#include <QImage>
#include <X11/keysym.h>
#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace e2e {
namespace {

// The size of the client area, without the window manager's frame. The maximise test expects the
// window to end at it, and the resize test comes back to it.
constexpr int clientWidth = 689;
constexpr int clientHeight = 514;

// Memory the process holds, as the kernel counts it.
long residentMebibytes(pid_t pid)
{
    // The line reads like "VmRSS:   262144 kB": the number starts at the first digit, stol stops
    // at the space after it, and 262144 / 1024 gives 256.
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmRSS:"))
            return std::stol(line.substr(line.find_first_of("0123456789"))) / 1024;
    }
    return -1;
}

// The icon as the game ships it, straight alpha, row by row.
Image shippedIcon(int size)
{
    // This format holds each pixel as one 32-bit value with the colours not multiplied by alpha,
    // so the rows can be copied whole. A size with no file gives a null image, and so an icon of
    // width 0.
    const QImage image =
        QImage(QStringLiteral(ZELVOR_ASSETS "/icon-%1.png").arg(size)).convertToFormat(QImage::Format_ARGB32);
    Image icon{image.width(), image.height(), {}};
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
        icon.pixels.insert(icon.pixels.end(), row, row + image.width());
    }
    return icon;
}

using GameWindowTest = GameTest;

TEST_F(GameWindowTest, mayBeResizedButRefusesToStayMaximised)
{
    const Game game = startGame();
    ASSERT_NE(game.window, NoWindow);
    EXPECT_TRUE(x().windowAllowsResize(game.window));
    EXPECT_EQ(motifHintsOfferMaximize(x(), game.window), false);

    // The frame's place is remembered next and compared at the end, so the window must have
    // finished centring itself. startGame waits for that too, but goes on when it takes too long.
    ASSERT_LE(offCentre(game), 1);
    const Rect before = x().frameRect(game.window);
    // One direction is enough: with only the vertical state set the sum is 1 + 0, which counts as
    // maximised.
    const auto maximised = [&] {
        const std::vector<std::string> state = x().windowState(game.window);
        return std::ranges::count(state, "_NET_WM_STATE_MAXIMIZED_VERT") +
                   std::ranges::count(state, "_NET_WM_STATE_MAXIMIZED_HORZ") >
               0;
    };
    // Watching starts before the request, so that a change which is undone again at once is still
    // noticed.
    PropertyWatch watch(x(), game.window, "_NET_WM_STATE");
    requestMaximize(x(), game.window);
    // A window manager that honours the hints ignores the request; one that does not maximises the window,
    // which then asks to be restored.
    if (XHarness::waitUntil([&] { return watch.changes() > 0; }, 2s)) {
        // The result is not looked at, because the expectations below test the same state and say
        // which part is wrong.
        XHarness::waitUntil(
            [&] {
                const Rect client = x().clientRect(game.window);
                return !maximised() && client.width == clientWidth && client.height == clientHeight;
            },
            patience);
    }
    EXPECT_FALSE(maximised());
    EXPECT_EQ(x().clientRect(game.window).width, clientWidth);
    EXPECT_EQ(x().clientRect(game.window).height, clientHeight);
    EXPECT_EQ(x().frameRect(game.window), before);
    EXPECT_EQ(paddleLeft(canvas(game)), paddleStartLeft) << "the board is drawn where it was";
}

TEST_F(GameWindowTest, growsNoLargerThanTheScreenAndMovesNothingInsideWhenResized)
{
    const Game game = startGame();
    ASSERT_NE(game.window, NoWindow);
    const Rect screen = x().screenRect();
    struct Case {
        int width;
        int height;
        int expectedWidth;
        int expectedHeight;
    };
    // Asked for by another program, as xdotool does, and back again.
    const Case cases[] = {
        {800, 600, 800, 600},
        {32767, 32767, screen.width, screen.height},
        {clientWidth, clientHeight, clientWidth, clientHeight},
    };
    // The cases run in order on one window, each starting from the size the last one left. On a
    // screen of 1280 x 1024 the client area goes to 800 x 600, then 1280 x 1024, then back to 689
    // x 514.
    for (const Case& test : cases) {
        SCOPED_TRACE(test.width);
        x().resizeWindow(game.window, test.width, test.height);
        // Declared outside the wait so that the failure message can give the last size seen.
        Rect client;
        const bool settled = XHarness::waitUntil(
            [&] {
                client = x().clientRect(game.window);
                return client.width == test.expectedWidth && client.height == test.expectedHeight;
            },
            patience);
        EXPECT_TRUE(settled) << "the client area is " << client.width << " x " << client.height;
        EXPECT_EQ(paddleLeft(canvas(game)), paddleStartLeft) << "the board is drawn where it was";
        EXPECT_EQ(standingBlocks(canvas(game)), blocksOnBoard);
        // A window of the screen's size takes a few megabytes; one of 32767 x 32767 took gigabytes.
        EXPECT_LT(residentMebibytes(game.pid), 256);
    }
}

TEST_F(GameWindowTest, showsTheGamesOwnIcon)
{
    const Game game = startGame();
    ASSERT_NE(game.window, NoWindow);

    const std::vector<Image> icons = x().icons(game.window);
    ASSERT_FALSE(icons.empty());
    std::vector<int> sizes;
    for (const Image& icon : icons) {
        SCOPED_TRACE(icon.width);
        sizes.push_back(icon.width);
        EXPECT_EQ(icon.width, icon.height);
        const Image shipped = shippedIcon(icon.width);
        ASSERT_EQ(shipped.width, icon.width) << "the window shows an icon the game does not ship";
        EXPECT_EQ(icon.pixels, shipped.pixels);
    }
    // The window may list its icons in any order. Comparing the whole sorted list also catches a
    // size that is missing or given twice.
    std::ranges::sort(sizes);
    EXPECT_EQ(sizes, (std::vector<int>{16, 32, 48, 64, 128}));
}

} // namespace
} // namespace e2e
