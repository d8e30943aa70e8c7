/*
 * Drives automatic forward motion on a canvas whose clock the test moves by hand, and compares
 * sprite positions after each tick. A sprite is created, given a heading and started before time
 * advances, so its position follows from the start, the heading, the step length and the interval.
 * One test looks at the result of the tick itself, which asks for a repaint, and the last one
 * restarts a motion that is already running.
 */
#include "tests/support/TestCanvas.h"
#include "tests/support/TestPictures.h"
#include "tests/support/TestTemplates.h"
#include <array>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

using namespace zelvor;

TEST(ForwardMotion, theBallsFirstStepsAtHeading332LandOnExactReals)
{
    TestCanvas test(688, 496);
    const SpriteId ball = test.canvas.createSprite(ballTemplate(), 328, 432);
    // Heading -28 is the same direction as 332, up and slightly left: a step of 4 moves by 4 * sin
    // 332 = -1.878 across and -4 * cos 332 = -3.532 down.
    test.canvas.setSpriteHeading(ball, -28);
    test.canvas.startAutoForward(ball, 4, 10);
    ASSERT_EQ(test.canvas.spriteHeading(ball), 332);

    struct Step {
        double left, top;
        int intLeft, intTop;
    };
    // The fraction carries over from step to step, while the integer position drops it: 424.936
    // reads as 424, not 425.
    constexpr std::array steps{
        Step{326.12211374827149, 428.46820962887529, 326, 428},
        Step{324.24422749654298, 424.93641925775057, 324, 424},
        Step{322.36634124481446, 421.40462888662586, 322, 421},
        Step{320.48845499308595, 417.87283851550114, 320, 417},
    };
    for (const Step& step : steps) {
        test.tickAfter(5); // Too early: 5 ms after the last step.
        test.tickAfter(5);
        EXPECT_DOUBLE_EQ(test.sprite(ball).left, step.left);
        EXPECT_DOUBLE_EQ(test.sprite(ball).top, step.top);
        EXPECT_EQ(test.canvas.spriteLeft(ball), step.intLeft);
        EXPECT_EQ(test.canvas.spriteTop(ball), step.intTop);
    }
}

TEST(ForwardMotion, stepsOnceATickAtLeastAnIntervalAfterTheLastStepAndNeverMakesUpLateTicks)
{
    TestCanvas test;
    const SpriteId id = test.canvas.createSprite(squareTemplate(), 10, 50);
    test.canvas.setSpriteHeading(id, 90);
    test.canvas.startAutoForward(id, 4, 10);

    struct Tick {
        int afterMs;
        int expectedLeft;
    };
    // Making up the late tick would take ten steps and land at 58 instead of 22.
    constexpr std::array ticks{
        Tick{9, 10},   Tick{1, 14}, // 10 ms after the start
        Tick{7, 14},   Tick{3, 18}, // 10 ms after that step
        Tick{100, 22},              // late by 90 ms: still one step
        Tick{9, 22},   Tick{1, 26}, // the interval counts from the late step
    };
    for (const Tick& tick : ticks) {
        test.tickAfter(tick.afterMs);
        EXPECT_EQ(test.canvas.spriteLeft(id), tick.expectedLeft) << "at " << test.clock.nowMs();
    }
}

TEST(ForwardMotion, aTickAsksForAnImmediateRepaintOnceMoreThan100MsHavePassedSinceTheLastAsk)
{
    TestCanvas test;
    std::vector<std::int64_t> asked;
    const auto tickAt = [&](std::int64_t ms) {
        test.clock.set(ms);
        if (test.canvas.tick())
            asked.push_back(ms);
    };
    // A gap of exactly 100 ms is not enough: 1100 stays quiet after 1000, and 1105 asks.
    for (std::int64_t ms = 1000; ms <= 1210; ms += 5)
        tickAt(ms);
    tickAt(1500); // late: asks at once, and the next 100 ms count from here
    tickAt(1600);
    tickAt(1605);
    EXPECT_EQ(asked, (std::vector<std::int64_t>{1000, 1105, 1210, 1500, 1605}));
}

TEST(ForwardMotion, startingAgainReplacesTheSettingsWithoutAStopEvent)
{
    TestCanvas test;
    const SpriteId id = test.canvas.createSprite(squareTemplate(), 10, 50);
    test.canvas.setSpriteHeading(id, 90);
    test.canvas.startAutoForward(id, 4, 10);
    test.tickAfter(10);
    ASSERT_EQ(test.canvas.spriteLeft(id), 14);

    test.clock.advance(5);
    test.canvas.startAutoForward(id, 8, 10);
    // The old motion would be due now, 10 ms after its step to 14, so staying put shows that the
    // restart reset the count.
    test.tickAfter(5); // 5 ms after the restart, which counts as the last step.
    EXPECT_EQ(test.canvas.spriteLeft(id), 14);
    test.tickAfter(5);
    EXPECT_EQ(test.canvas.spriteLeft(id), 22);
    EXPECT_TRUE(test.listener.ofKind(EventKind::AutoForwardStopped).empty());

    // A step of 0 or less starts nothing and leaves a running motion alone.
    test.canvas.startAutoForward(id, 0, 10);
    test.canvas.startAutoForward(id, -4, 10);
    test.tickAfter(10);
    // 22 + 8: the step of 8 survived both calls.
    EXPECT_EQ(test.canvas.spriteLeft(id), 30);
}
