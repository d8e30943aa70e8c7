// The game's numbers and texts as shipped, each pinned here once and on purpose: every other test
// reads them from the game and checks a rule, so a change to one of them fails here and only here.
#include "canvas/TimerBeat.h"
#include "tests/game/GameFixture.h"

#include <array>

using namespace zelvor;

namespace {

// Each test gets its own game from the fixture's SetUp, with the first board built, no ball and
// the random generator at its first state, so the pinned ids and headings don't depend on test
// order.
class ShippedRules : public GameTest {};

} // namespace

TEST_F(ShippedRules, pinTheBallsStepOfFourPixelsEveryTenMilliseconds)
{
    EXPECT_EQ(ballStep, 4);
    EXPECT_EQ(ballIntervalMs, 10);
}

TEST_F(ShippedRules, pinThePaddlesStepOfEightPixelsEveryThirdBeat)
{
    EXPECT_EQ(paddleStep, 8);
    EXPECT_EQ(paddleIntervalMs, 10);
    // The steering check needs more than 10 ms since the last one, so on 5 ms beats it falls on
    // the third, at 15 ms.
    EXPECT_EQ(TimerBeat::rhythmOf(paddleIntervalMs), 15);
}

TEST_F(ShippedRules, pinTheBoardOfTenRowsOfFiveBlocksFromX80To559AndY88To247)
{
    EXPECT_EQ(boardRows, 10);
    EXPECT_EQ(boardColumns, 5);
    EXPECT_EQ(firstPaddleId, 1);
    EXPECT_EQ(firstBlockId, 2);
    // Ids run row by row: 2 + 5 * 9 + 4 = 51, then the ball takes 52 and the next board's paddle
    // 53.
    EXPECT_EQ(lastBlockId, 51);
    EXPECT_EQ(firstBallId, 52);
    EXPECT_EQ(secondPaddleId, 53);
    EXPECT_EQ(canvas().spriteLeft(firstBlockId), 80);
    EXPECT_EQ(canvas().spriteTop(firstBlockId), 88);
    EXPECT_EQ(canvas().spriteLeft(lastBlockId) + canvas().spriteWidth(lastBlockId) - 1, 559);
    EXPECT_EQ(canvas().spriteTop(lastBlockId) + canvas().spriteHeight(lastBlockId) - 1, 247);
}

TEST_F(ShippedRules, pinThePaddlesStartAtLeft308Top480AndTheBallsAtLeft328Top432)
{
    EXPECT_EQ(canvas().spriteLeft(paddle()), 308);
    EXPECT_EQ(canvas().spriteTop(paddle()), 480);
    launch();
    EXPECT_EQ(canvas().spriteLeft(ball()), 328);
    EXPECT_EQ(canvas().spriteTop(ball()), 432);
    EXPECT_EQ(canvas().spriteWidth(ball()), 20);
}

TEST_F(ShippedRules, pinTheFirstFiveLaunchHeadingsOfEveryRun)
{
    struct Launch {
        int launchHeading;
        // The canvas keeps the heading a full turn up, as -28 + 360 = 332.
        int storedHeading;
    };
    constexpr std::array launches{Launch{-28, 332}, Launch{-22, 338}, Launch{-25, 335}, Launch{-29, 331},
                                  Launch{-20, 340}};
    for (const Launch& expected : launches) {
        launch();
        EXPECT_EQ(state().launchHeading, expected.launchHeading);
        EXPECT_EQ(canvas().spriteHeading(ball()), expected.storedHeading);
        // A space is ignored while the ball flies, so without this the next launch would draw no
        // new heading.
        loseBall();
    }
}

TEST_F(ShippedRules, pinTheGameOverBoxsTextAndTitle)
{
    EXPECT_EQ(gameOverText, "游戏结束，官方网站zelvor.example");
    EXPECT_EQ(gameOverTitle, "提示：");
}
