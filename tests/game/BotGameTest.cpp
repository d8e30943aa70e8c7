#include "tests/game/GameFixture.h"

using namespace zelvor;

namespace {

int blocksLeft(const SpriteCanvas& canvas)
{
    return static_cast<int>(canvas.sprites().size()) - 2;
}

} // namespace

TEST_F(GameTest, pinTheFirstRunsCourseOnWhichABotThatKeepsThePaddleUnderTheBallClearsTheShippedBoard)
{
    // The first run's launch heading is always the same, so the game is too: with the shipped numbers
    // it takes about 15,500 ticks. Whether a course clears the board depends on every one of them, so
    // this pins the shipped game's course as a whole. The bound leaves room for changes to the bounces without letting
    // a stuck ball pass.
    constexpr int maxTicks = 40000;
    constexpr int ticksAfterTheLastBlock = 4000;
    launch();
    int tick = 0;
    int clearedAt = 0;
    for (; tick < maxTicks && (clearedAt == 0 || tick < clearedAt + ticksAfterTheLastBlock); ++tick) {
        steerPaddleTowards(ballMiddle());
        host.tick();
        ASSERT_FALSE(ballOverlapsPaddle()) << "after tick " << tick;
        ASSERT_TRUE(host.messageBoxes.empty()) << "the bot lost the ball at tick " << tick;
        if (clearedAt == 0 && blocksLeft(canvas()) == 0) {
            clearedAt = tick;
            host.events.clear();
        }
    }
    ASSERT_NE(clearedAt, 0) << blocksLeft(canvas()) << " blocks left after " << maxTicks << " ticks";
    EXPECT_EQ(host.sound.count(TestSound::knock), blocksOnBoard);
    // With the board empty the ball goes on bouncing between the paddle and the walls.
    EXPECT_FALSE(host.events.ofKind(EventKind::SpriteCollision).empty());
    EXPECT_FALSE(host.events.ofKind(EventKind::BoundaryCollision).empty());
    EXPECT_EQ(state().ballLaunched, 1);
}
