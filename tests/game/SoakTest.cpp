#include "tests/game/GameFixture.h"

#include <cmath>

using namespace zelvor;

TEST_F(GameTest, aThousandGamesBackToBackKeepTheCanvasSmallAndTheIdsRising)
{
    // Each game: launch, keep the paddle under the ball for a while, then steer away from it until
    // it falls and the game-over box (dismissed at once) brings a new board.
    constexpr int games = 1000;
    constexpr int maxTicksPerGame = 30000;
    std::size_t mostSprites = 0;
    SpriteId lastPaddle = paddle();
    for (int played = 0; played < games; ++played) {
        launch();
        ASSERT_EQ(state().ballLaunched, 1) << "game " << played;
        const int followTicks = 100 + (played * 397) % 1500;
        const std::size_t boxes = host.messageBoxes.size();
        int tick = 0;
        for (; tick < maxTicksPerGame && host.messageBoxes.size() == boxes; ++tick) {
            steerPaddleTowards(tick < followTicks ? ballMiddle() : (ballMiddle() < 344 ? 650 : 40));
            host.tick();
            mostSprites = std::max(mostSprites, canvas().sprites().size());
        }
        ASSERT_LT(tick, maxTicksPerGame) << "game " << played << " never ended";
        ASSERT_EQ(state().ballLaunched, 0);
        ASSERT_GT(paddle(), lastPaddle) << "ids must keep rising, game " << played;
        lastPaddle = paddle();
        ASSERT_EQ(spriteIds().size(), spritesOnBoard);
        host.keys.releaseAll();
    }
    EXPECT_LE(mostSprites, spritesOnBoard + 1);
}

TEST_F(GameTest, aSlowMachineSlowsTheBallDownButMissesNoCollision)
{
    // Ticks arrive 55 ms apart instead of 5: the ball takes at most one step per tick, not the several
    // that the time would allow (a paddle that pushes the ball restarts its motion, which skips that
    // tick's step), and the bot never loses it nor lets it pass through a block.
    constexpr int ticks = 12000;
    launch();
    for (int tick = 1; tick <= ticks && canvas().sprites().size() > 2; ++tick) {
        steerPaddleTowards(ballMiddle());
        const std::uint64_t stepsBefore = canvas().stepsTaken();
        host.clock.advance(50);
        host.tick();
        ASSERT_LE(canvas().stepsTaken(), stepsBefore + 1) << "tick " << tick;
        ASSERT_FALSE(ballOverlapsPaddle()) << "tick " << tick;
        ASSERT_TRUE(host.messageBoxes.empty()) << "the bot lost the ball at tick " << tick;
        const auto blocksGone = static_cast<long>(blocksOnBoard + 2 - canvas().sprites().size());
        ASSERT_EQ(host.sound.count(TestSound::knock), blocksGone)
            << "a block went without its knock, or a knock without its block, at tick " << tick;
    }
    EXPECT_LT(canvas().sprites().size(), blocksOnBoard + 2u) << "the ball knocked out nothing";
}

TEST_F(GameTest, aClockThatJumpsAheadGivesOneStepNotABurst)
{
    launch();
    host.ticks(2 * ticksPerBallStep);
    const int left = canvas().spriteLeft(ball());
    const int top = canvas().spriteTop(ball());
    host.clock.advance(60 * 60 * 1000);
    host.tick();
    EXPECT_LE(std::abs(canvas().spriteLeft(ball()) - left), ballStep);
    EXPECT_LE(std::abs(canvas().spriteTop(ball()) - top), ballStep);
    EXPECT_NE(canvas().spriteTop(ball()), top);
}
