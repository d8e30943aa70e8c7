#include "tests/e2e/GameSession.h"
#include "tests/e2e/Recording.h"

#include <X11/keysym.h>
#include <cmath>
#include <thread>

namespace e2e {
namespace {

double distance(const Point& a, const Point& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

class GamePlayTest : public GameTest {
protected:
    // Only the paddle's middle row: quick enough to see every step of the paddle.
    std::optional<int> paddleNow(const Game& game)
    {
        return paddleLeft(x().grab(game.window, {0, paddleMiddleRow, canvasArea.width, 1}), 0);
    }
};

TEST_F(GamePlayTest, spaceStillLaunchesAfterAnotherWindowHadTheFocus)
{
    const Game game = startGame();
    ASSERT_NE(game.window, NoWindow);
    const Window otherWindow = startAnotherProgramsWindow();
    ASSERT_NE(otherWindow, NoWindow);

    ASSERT_TRUE(x().activate(otherWindow));
    ASSERT_TRUE(x().activate(game.window));
    EXPECT_TRUE(launchBall(game).has_value()) << "the space went elsewhere";
}

TEST_F(GamePlayTest, arrowStillHeldWhenTheWindowIsActiveAgainMovesThePaddleAgain)
{
    const Game game = startGame();
    ASSERT_NE(game.window, NoWindow);
    const Window otherWindow = startAnotherProgramsWindow();
    ASSERT_NE(otherWindow, NoWindow);
    ASSERT_TRUE(x().activate(game.window));
    ASSERT_TRUE(launchBall(game).has_value());

    x().keyDown(XK_Right);
    const bool moving = XHarness::waitUntil([&] { return paddleNow(game) > paddleStartLeft; }, patience, 1ms);
    // Another window takes the focus with the key still down: the game counts it released, and the
    // paddle stops. Two looks several steps apart find it in the same place.
    const bool otherActive = x().activate(otherWindow);
    std::optional<int> stoppedAt;
    const bool stopped = XHarness::waitUntil(
        [&] {
            const std::optional<int> before = paddleNow(game);
            std::this_thread::sleep_for(100ms);
            stoppedAt = paddleNow(game);
            return before == stoppedAt;
        },
        patience);
    // Back, the key is still down: it counts as held again.
    const bool gameActive = x().activate(game.window);
    const bool movedAgain = XHarness::waitUntil([&] { return paddleNow(game) > stoppedAt; }, 2s, 1ms);
    x().keyUp(XK_Right);

    EXPECT_TRUE(moving);
    ASSERT_TRUE(otherActive && gameActive);
    EXPECT_TRUE(stopped);
    EXPECT_TRUE(movedAgain) << "the paddle stayed at " << stoppedAt.value_or(-1);
}

TEST_F(GamePlayTest, ballThatFallsPastThePaddleEndsTheGameAndAFreshBoardFollows)
{
    const Game game = startGame();
    ASSERT_NE(game.window, NoWindow);
    ASSERT_TRUE(launchBall(game).has_value());

    // The first ball comes down far left of the paddle, which stays where it is.
    const Window box = waitForMessageBox(game);
    ASSERT_NE(box, NoWindow) << "no game-over box";
    EXPECT_EQ(x().title(box), gameOverTitle);
    const auto iconPixels = [&](Window window) {
        std::vector<std::vector<std::uint32_t>> pixels;
        for (const Image& icon : x().icons(window))
            pixels.push_back(icon.pixels);
        return pixels;
    };
    EXPECT_FALSE(iconPixels(box).empty()) << "the box shows no icon of its own";
    EXPECT_EQ(iconPixels(box), iconPixels(game.window)) << "the box shows another icon than the game's";
    ASSERT_TRUE(XHarness::waitUntil([&] { return x().activeWindow() == box; }, patience));

    // While the box is open nothing moves, whatever the arrows say. The box stands over the middle of the
    // field, so only the part below it is looked at. The window may still show the ball one step short of
    // where it stopped until it next repaints, so a step's worth of difference is allowed.
    constexpr Rect bottomStrip{0, 400, canvasArea.width, canvasArea.height - 400};
    const std::optional<Point> fallen = ballCentre(x().grab(game.window, bottomStrip));
    ASSERT_TRUE(fallen.has_value());
    EXPECT_GT(bottomStrip.y + fallen->y, 470) << "the ball stopped before the bottom edge";
    x().keyDown(XK_Left);
    const bool moved = XHarness::waitUntil(
        [&] {
            const Image strip = x().grab(game.window, bottomStrip);
            const std::optional<Point> ball = ballCentre(strip);
            return !ball || distance(*ball, *fallen) > 6 ||
                   paddleLeft(strip, paddleMiddleRow - bottomStrip.y) != paddleStartLeft;
        },
        150ms);
    x().keyUp(XK_Left);
    EXPECT_FALSE(moved);

    x().tapKey(XK_Return);
    EXPECT_TRUE(XHarness::waitUntil([&] { return !x().isViewable(box); }, patience)) << "the box stayed open";
    EXPECT_TRUE(XHarness::waitUntil(
        [&] {
            const Image field = canvas(game);
            return paddleLeft(field) == paddleStartLeft && standingBlocks(field) == blocksOnBoard &&
                   ballPixelCount(field) == 0;
        },
        patience))
        << "the board was not rebuilt";
    EXPECT_TRUE(XHarness::waitUntil([&] { return x().activeWindow() == game.window; }, patience));
    EXPECT_TRUE(launchBall(game).has_value()) << "the next space did not start a new game";
}

TEST_F(GamePlayTest, knockedOutBlockVanishesWithItsKnock)
{
    const std::string recordingPath = temporaryPath("knock.raw");
    const Game game = startGame({{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", recordingPath}});
    ASSERT_NE(game.window, NoWindow);
    const auto recorded = [&] { return Recording::framesIn(recordingPath); };
    // The sound device opens at the player's first key; a key the game ignores opens it here, so that
    // the recording runs before the launch.
    x().tapKey(XK_x);
    ASSERT_TRUE(XHarness::waitUntil([&] { return recorded() >= Recording::frames(0.1); }, patience))
        << "nothing is being recorded";

    const std::size_t atLaunch = recorded();
    ASSERT_TRUE(launchBall(game).has_value());
    ASSERT_TRUE(XHarness::waitUntil([&] { return standingBlocks(canvas(game)) < blocksOnBoard; }, patience));
    const std::size_t atHit = recorded();
    const Image afterHit = canvas(game);
    EXPECT_EQ(standingBlocks(afterHit), blocksOnBoard - 1);
    EXPECT_FALSE(blockStands(afterHit, firstHitRow, firstHitColumn));

    // Game over, and the board rebuilt: the blocks that the new board replaces knock as they go, all at once.
    const Window box = waitForMessageBox(game);
    ASSERT_NE(box, NoWindow);
    ASSERT_TRUE(XHarness::waitUntil([&] { return x().activeWindow() == box; }, patience));
    const std::size_t atGameOver = recorded();
    x().tapKey(XK_Return);
    ASSERT_TRUE(XHarness::waitUntil([&] { return standingBlocks(canvas(game)) == blocksOnBoard; }, patience));
    const std::size_t atRebuild = recorded();
    ASSERT_TRUE(XHarness::waitUntil([&] { return recorded() >= atRebuild + Recording::frames(0.5); }, patience));

    const Recording sound(recordingPath);
    // The driver hands the mix over in small blocks, so a sound lands in the file a little after it started.
    const std::size_t latency = Recording::frames(0.25);
    const std::size_t knockLength = Recording::frames(0.15);
    EXPECT_EQ(sound.peak(0, atLaunch), 0) << "sound before anything was hit";
    const std::optional<std::size_t> knock = sound.firstSoundAfter(atLaunch);
    ASSERT_TRUE(knock.has_value()) << "the hit made no sound";
    EXPECT_LE(*knock, atHit + latency) << "the knock came long after the block vanished";
    EXPECT_GT(sound.peak(*knock, *knock + knockLength), 8000);
    // The whole double knock, then silence until the board is rebuilt.
    const std::optional<std::size_t> knockEnd = sound.lastSoundBefore(*knock + Recording::frames(0.3));
    EXPECT_GE(*knockEnd - *knock, Recording::frames(0.13));
    EXPECT_EQ(sound.peak(*knock + Recording::frames(0.3), atGameOver), 0);

    const std::optional<std::size_t> burst = sound.firstSoundAfter(atGameOver);
    ASSERT_TRUE(burst.has_value()) << "the rebuilt board made no sound";
    EXPECT_LE(*burst, atRebuild + latency);
    // The forty-nine knocks of the blocks cleared at once are heard as one clean knock, not as one
    // knock forty-nine times as loud and clipped.
    const int oneKnock = sound.peak(*knock, *knock + knockLength);
    const int manyKnocks = sound.peak(*burst, *burst + knockLength);
    EXPECT_GT(manyKnocks, oneKnock / 2) << "one knock " << oneKnock << ", the rebuild " << manyKnocks;
    EXPECT_LE(manyKnocks, oneKnock + oneKnock / 10) << "one knock " << oneKnock << ", the rebuild " << manyKnocks;
}

} // namespace
} // namespace e2e
