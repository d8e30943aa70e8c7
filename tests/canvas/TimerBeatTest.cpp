// The canvas's timer as the desktop runs it: every tick on the 5 ms beat of a periodic timer started
// with the canvas (1005, 1010, ... here, the canvas made at 1000), beats with nothing due slept through.
#include "tests/support/Beat.h"
#include "tests/support/DesktopTimer.h"
#include "tests/support/TestCanvas.h"
#include "tests/support/TestTemplates.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace zelvor;

namespace {

// A paddle on the bottom edge of a canvas the game's size and, once launched, a square flying at the
// ball's pace (4 px once at least 10 ms have passed) while the arrows steer the paddle at its own
// (8 px once more than 10 ms have passed).
class TimerBeatTest : public testing::Test {
protected:
    void launch()
    {
        ball = test.canvas.createSprite(squareTemplate(), 300, 300);
        test.canvas.startAutoForward(ball, 4, 10);
        test.canvas.setKeySteering(
            {.sprite = paddle, .step = 8, .interval = 10, .keyLeft = VirtualKey::left, .keyRight = VirtualKey::right});
    }
    // The ball stops and goes: only the steering is left to tick for.
    void takeTheBallAway() { test.canvas.stopAutoForward(ball); }
    std::vector<Beat> runBeats(std::int64_t forMs) { return zelvor::runBeats(test.canvas, test.clock, paddle, forMs, timer); }
    static std::vector<std::int64_t> timesOf(const std::vector<Beat>& beats)
    {
        std::vector<std::int64_t> times;
        for (const Beat& beat : beats)
            times.push_back(beat.at);
        return times;
    }

    TestCanvas test{688, 496};
    DesktopTimer timer;
    SpriteId paddle = test.canvas.createSprite(paddleTemplate(), 308, 480);
    SpriteId ball = 0;
};

TEST_F(TimerBeatTest, aCheckThatAWakeUpMissesByMoreThanABeatIsMadeByTheLateTick)
{
    launch();
    takeTheBallAway();
    test.clock.set(1002);
    test.keys.press(VirtualKey::left);
    // The tick armed for 1035 wakes at 1042: it is the beat at 1040's, and the paddle steps then, not
    // a beat later; the rhythm goes on from there.
    timer.lateness = [](std::int64_t armedFor) { return armedFor == 1035 ? 7 : 0; };
    const std::vector<Beat> expected{{1005, 300, 0}, {1020, 292, 0}, {1035, 284, 0}, {1055, 276, 0}};
    EXPECT_EQ(runBeats(58), expected);
}

TEST_F(TimerBeatTest, theFlyingBallSteps4PxOnEverySecondBeatAndALateTickIsNotMadeUp)
{
    test.clock.set(1003);
    launch(); // due 10 ms later, on the first beat from then
    EXPECT_EQ(timesOf(runBeats(40)), (std::vector<std::int64_t>{1015, 1025, 1035}));
    EXPECT_EQ(test.canvas.stepsTaken(), 3u);

    // The desktop delivers the next tick 7 ms late, past the next beat: it is that beat's tick, one
    // step is taken, and the beat goes on from its place.
    ASSERT_EQ(test.canvas.nextTickTime(), 1045);
    test.clock.set(1052);
    (void)test.canvas.tick();
    EXPECT_EQ(test.canvas.stepsTaken(), 4u);
    EXPECT_EQ(test.canvas.nextTickTime(), 1060);
}

TEST_F(TimerBeatTest, ticksThatWakeUpToTwoMillisecondsLateKeepTheBallAndThePaddleAtTheirPace)
{
    // A busy desktop wakes the timer 0, 1 or 2 ms after the beat it was armed for, in no rhythm.
    timer.lateness = [](std::int64_t armedFor) { return armedFor * 7 / 5 % 3; };

    test.clock.set(1003);
    launch();
    std::vector<std::int64_t> stepTimes;
    std::uint64_t steps = 0;
    for (const Beat& beat : runBeats(500)) {
        if (beat.ballSteps != steps)
            stepTimes.push_back(beat.at);
        steps = beat.ballSteps;
    }
    std::vector<std::int64_t> everyTenMs;
    for (std::int64_t at = 1015; at < 1503; at += 10)
        everyTenMs.push_back(at);
    EXPECT_EQ(stepTimes, everyTenMs) << "the ball steps 4 px every 10 ms, whenever the tick wakes within its beat";

    takeTheBallAway();
    const int paddleLeft = test.canvas.spriteLeft(paddle);
    test.keys.press(VirtualKey::left);
    std::vector<std::int64_t> paddleTimes = timesOf(runBeats(300));
    std::vector<std::int64_t> everyFifteenMs;
    // The check has come round every 15 ms since the launch bound the keys, on the beat at 1005
    // first: the press at 1503 is acted on at 1515.
    for (std::int64_t at = 1515; at < 1803; at += 15)
        everyFifteenMs.push_back(at);
    EXPECT_EQ(paddleTimes, everyFifteenMs) << "the paddle steps on every third beat";
    EXPECT_EQ(test.canvas.spriteLeft(paddle), paddleLeft - 8 * static_cast<int>(everyFifteenMs.size()));
}

TEST_F(TimerBeatTest, aKeyOrALaunchWakesTheSleepingTimerOntoTheBeat)
{
    // Before the launch: nothing to tick for.
    EXPECT_EQ(test.canvas.nextTickTime(), std::nullopt);
    test.clock.set(1233);
    launch(); // the first step is due at 1243
    EXPECT_EQ(test.canvas.nextTickTime(), 1245);

    takeTheBallAway();
    EXPECT_EQ(test.canvas.nextTickTime(), std::nullopt);
    // The steering check comes round every 15 ms from the beat after the launch: 1235, ..., 1295, 1310.
    test.clock.set(1306);
    test.keys.press(VirtualKey::left);
    EXPECT_EQ(test.canvas.nextTickTime(), 1310);
    test.clock.set(1310);
    EXPECT_EQ(test.canvas.nextTickTime(), 1310) << "a key pressed within the beat's millisecond still makes that beat";
    (void)test.canvas.tick();
    EXPECT_EQ(test.canvas.spriteLeft(paddle), 300);
    EXPECT_EQ(test.canvas.nextTickTime(), 1325);

    test.keys.release(VirtualKey::left);
    EXPECT_EQ(test.canvas.nextTickTime(), std::nullopt) << "the timer sleeps again";
}

} // namespace
