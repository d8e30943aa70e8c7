#include "tests/e2e/GameSession.h"
#include "tests/e2e/ScaledField.h"

#include <X11/keysym.h>
#include <algorithm>
#include <cmath>
#include <sstream>
#include <thread>

namespace e2e {
namespace {

constexpr int ballSize = 20;
// The ball may have taken a few steps of 4 pixels between two paints, and a paint that the X server has
// only half taken in when the field is read shows both places: this much around the ball is the ball's.
constexpr int ballMargin = 12;
constexpr auto flightTime = std::chrono::seconds(1);
constexpr auto lookInterval = std::chrono::milliseconds(50);

// An area of the canvas's logical pixels as the device pixels it touches, a device pixel more on each side.
Rect deviceArea(const Rect& logical, double scale)
{
    const int left = static_cast<int>(std::floor(logical.x * scale)) - 1;
    const int top = static_cast<int>(std::floor(logical.y * scale)) - 1;
    const int right = static_cast<int>(std::ceil((logical.x + logical.width) * scale)) + 1;
    const int bottom = static_cast<int>(std::ceil((logical.y + logical.height) * scale)) + 1;
    return {left, top, right - left, bottom - top};
}

bool inside(const Rect& area, int x, int y)
{
    return x >= area.x && y >= area.y && x < area.x + area.width && y < area.y + area.height;
}

struct ScaleCase {
    const char* name;
    const char* factor;
};

void PrintTo(const ScaleCase& scale, std::ostream* out)
{
    *out << scale.factor;
}

// At 1.5 and 2 a logical pixel's edges fall on device pixels' edges; at the others they fall inside them.
const ScaleCase scales[] = {{"one", "1"},           {"oneAndATenth", "1.1"},         {"oneAndAQuarter", "1.25"},
                            {"oneAndAHalf", "1.5"}, {"oneAndThreeQuarters", "1.75"}, {"two", "2"}};

class ScaleTest : public GameTest, public ::testing::WithParamInterface<ScaleCase> {
protected:
    double scale() const { return std::stod(GetParam().factor); }

    // The canvas as far as it shows on the screen: the window is larger than the screen at the larger scales.
    ScaledField field(Window window)
    {
        const Rect client = x().clientRect(window);
        const Rect screen = x().screenRect();
        const int canvasWidth = static_cast<int>(canvasArea.width * scale());
        const int canvasHeight = static_cast<int>(canvasArea.height * scale());
        const int left = std::max(0, -client.x);
        const int top = std::max(0, -client.y);
        const int right = std::min(canvasWidth, screen.width - client.x);
        const int bottom = std::min(canvasHeight, screen.height - client.y);
        return {x().grab(x().root(), {client.x + left, client.y + top, right - left, bottom - top}), left, top};
    }

    bool messageBoxShows(const Game& game)
    {
        return std::ranges::any_of(x().clientWindows(game.pid),
                                   [&](Window window) { return window != game.window && x().isViewable(window); });
    }
};

TEST_P(ScaleTest, theBallLeavesNothingBehindOnTheField)
{
    const double factor = scale();
    Game game;
    game.pid = launchGame({{"QT_SCALE_FACTOR", GetParam().factor}});
    game.window = x().waitForClientWindow(game.pid, patience);
    ASSERT_NE(game.window, NoWindow) << x().capturedStderr(game.pid);
    ScaledField fresh;
    const bool ready = XHarness::waitUntil(
        [&] {
            if (x().activeWindow() != game.window)
                return false;
            fresh = field(game.window);
            return paddleLeft(fresh.logical(factor)) == paddleStartLeft;
        },
        patience);
    ASSERT_TRUE(ready) << "the board did not show at scale " << GetParam().factor;
    // The window settles on its frame; the field must stay where it was read.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    fresh = field(game.window);
    const Image freshBoard = fresh.logical(factor);
    ASSERT_EQ(paddleLeft(freshBoard), paddleStartLeft);
    ASSERT_EQ(standingBlocks(freshBoard), boardRows * boardColumns);

    x().tapKey(XK_space);
    const auto launched = std::chrono::steady_clock::now();
    int looks = 0;
    int worst = 0;
    Image worstLook;
    while (std::chrono::steady_clock::now() - launched < flightTime) {
        std::this_thread::sleep_for(lookInterval);
        const ScaledField now = field(game.window);
        // Once the ball has fallen out the game-over box may stand over the field: that look does not count.
        if (messageBoxShows(game))
            break;
        const Image board = now.logical(factor);
        const std::optional<Point> ball = ballCentre(board);
        if (!ball)
            continue;
        ASSERT_EQ(now.left, fresh.left);
        ASSERT_EQ(now.top, fresh.top);
        ASSERT_EQ(now.device.width, fresh.device.width);
        ASSERT_EQ(now.device.height, fresh.device.height);
        ++looks;

        // The sprites that stand now, or stood before: the ball and the blocks it knocked out.
        std::vector<Rect> sprites{deviceArea({static_cast<int>(ball->x) - ballSize / 2 - ballMargin,
                                              static_cast<int>(ball->y) - ballSize / 2 - ballMargin,
                                              ballSize + 2 * ballMargin, ballSize + 2 * ballMargin},
                                             factor)};
        for (int row = 0; row < boardRows; ++row) {
            for (int column = 0; column < boardColumns; ++column) {
                if (!blockStands(board, row, column))
                    sprites.push_back(
                        deviceArea({firstBlock.x + column * firstBlock.width, firstBlock.y + row * firstBlock.height,
                                    firstBlock.width, firstBlock.height},
                                   factor));
            }
        }
        int differing = 0;
        for (int y = 0; y < now.device.height; ++y) {
            for (int x = 0; x < now.device.width; ++x) {
                const int canvasX = x + now.left;
                const int canvasY = y + now.top;
                if (now.device.at(x, y) == fresh.device.at(x, y) ||
                    std::ranges::any_of(sprites, [&](const Rect& area) { return inside(area, canvasX, canvasY); }))
                    continue;
                ++differing;
            }
        }
        if (differing > worst) {
            worst = differing;
            worstLook = now.device;
        }
    }
    EXPECT_GE(looks, 3) << "the ball was seen in flight too seldom";
    if (worst > 0) {
        const std::string path = temporaryPath(std::string("scale-") + GetParam().name + ".ppm");
        worstLook.savePpm(path);
        fresh.device.savePpm(path + ".fresh.ppm");
        ADD_FAILURE() << worst << " pixels of the field differ from the fresh board's at scale " << GetParam().factor
                      << "; the look with the most: " << path;
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, ScaleTest, ::testing::ValuesIn(scales),
                         [](const ::testing::TestParamInfo<ScaleCase>& info) { return info.param.name; });

} // namespace
} // namespace e2e
