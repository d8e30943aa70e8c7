// The canvas's timer as the desktop runs it: every tick on the 5 ms beat of a periodic timer started
// with the canvas (1005, 1010, ... here, the game starting at 1000), beats with nothing due slept through.
#include "tests/game/GameFixture.h"

#include <array>
#include <optional>
#include <ostream>
#include <vector>

namespace {

class TimerBeatTest : public GameTest {
protected:
    // Beat by beat for the next forMs, what a player would see on each beat the timer fired on.
    struct Beat {
        std::int64_t at;
        int paddleLeft;
        std::uint64_t ballSteps;
        bool operator==(const Beat&) const = default;
        friend void PrintTo(const Beat& beat, std::ostream* out)
        {
            *out << "{at " << beat.at << ", paddle " << beat.paddleLeft << ", ball steps " << beat.ballSteps << "}";
        }
    };
    std::vector<Beat> runBeats(std::int64_t forMs)
    {
        std::vector<Beat> beats;
        for (std::int64_t ms = 0; ms < forMs; ms += TimerBeat::periodMs) {
            for (const std::int64_t at : host.runTimer(TimerBeat::periodMs))
                beats.push_back({at, canvas().spriteLeft(paddle()), canvas().stepsTaken()});
        }
        return beats;
    }
    std::vector<std::int64_t> timesOf(const std::vector<Beat>& beats)
    {
        std::vector<std::int64_t> times;
        for (const Beat& beat : beats)
            times.push_back(beat.at);
        return times;
    }
    // The ball stops and goes: only the steering is left to tick for.
    void takeTheBallAway() { canvas().stopAutoForward(ball()); }
};

TEST_F(TimerBeatTest, anArrowHeldMovesThePaddle8PxOnEveryThirdBeat)
{
    launch();
    takeTheBallAway();
    EXPECT_EQ(canvas().nextTickTime(), std::nullopt);

    host.clock.set(1002);
    host.keys.press(VirtualKey::left);
    const std::vector<Beat> expected{{1005, 300, 0}, {1020, 292, 0}, {1035, 284, 0}, {1050, 276, 0}, {1065, 268, 0}};
    EXPECT_EQ(runBeats(68), expected) << "8 px every 15 ms, about 533 px/s";
}

TEST_F(TimerBeatTest, aPressIsActedOnAtTheCheckOfATimerThatTicksOnEveryBeat)
{
    // Launched at 1000, the steering check runs on every beat on which more than 10 ms have passed
    // since the last one, key or no key: 1005, 1020, 1035, 1050, ... The ball's ticks (every 10 ms) do
    // not move that rhythm, nor do the beats the timer sleeps through once the ball is gone.
    struct Case {
        std::int64_t pressAt;
        bool ballFlying;
        std::int64_t firstStep;
    };
    constexpr std::array cases{
        Case{1020, true, 1020}, Case{1021, true, 1035},  Case{1026, true, 1035},
        Case{1036, true, 1050}, Case{1026, false, 1035}, Case{1311, false, 1320},
    };
    for (const Case& c : cases) {
        FakeHost host;
        Game game(host);
        ASSERT_EQ(game.run(), 0);
        host.typeChar(CharacterCode::space);
        const SpriteId paddle = game.state().paddleId;
        if (!c.ballFlying)
            host.field.stopAutoForward(game.state().ballId);
        // Up to the millisecond of the press, whose beat (if it is one) has not been ticked yet.
        (void)host.runTimer(c.pressAt - 1 - host.clock.nowMs());
        host.clock.set(c.pressAt);
        host.keys.press(VirtualKey::left);
        std::optional<std::int64_t> firstStep;
        while (!firstStep && host.clock.nowMs() < c.pressAt + 30) {
            for (const std::int64_t at : host.runTimer(TimerBeat::periodMs)) {
                if (!firstStep && host.field.spriteLeft(paddle) != 308)
                    firstStep = at;
            }
        }
        EXPECT_EQ(firstStep, c.firstStep) << "pressed at " << c.pressAt << (c.ballFlying ? ", ball flying" : "");
    }
}

TEST_F(TimerBeatTest, aCheckThatAWakeUpMissesByMoreThanABeatIsMadeByTheLateTick)
{
    launch();
    takeTheBallAway();
    host.clock.set(1002);
    host.keys.press(VirtualKey::left);
    // The tick armed for 1035 wakes at 1042: it is the beat at 1040's, and the paddle steps then, not
    // a beat later; the rhythm goes on from there.
    host.timerLateness = [](std::int64_t armedFor) { return armedFor == 1035 ? 7 : 0; };
    const std::vector<Beat> expected{{1005, 300, 0}, {1020, 292, 0}, {1035, 284, 0}, {1055, 276, 0}};
    EXPECT_EQ(runBeats(58), expected);
}

TEST_F(TimerBeatTest, theFlyingBallSteps4PxOnEverySecondBeatAndALateTickIsNotMadeUp)
{
    host.clock.set(1003);
    launch(); // due 10 ms later, on the first beat from then
    EXPECT_EQ(timesOf(runBeats(40)), (std::vector<std::int64_t>{1015, 1025, 1035}));
    EXPECT_EQ(canvas().stepsTaken(), 3u);

    // The desktop delivers the next tick 7 ms late, past the next beat: it is that beat's tick, one
    // step is taken, and the beat goes on from its place.
    ASSERT_EQ(canvas().nextTickTime(), 1045);
    host.clock.set(1052);
    (void)canvas().tick();
    EXPECT_EQ(canvas().stepsTaken(), 4u);
    EXPECT_EQ(canvas().nextTickTime(), 1060);
}

TEST_F(TimerBeatTest, ticksThatWakeUpToTwoMillisecondsLateKeepTheBallAndThePaddleAtTheirPace)
{
    // A busy desktop wakes the timer 0, 1 or 2 ms after the beat it was armed for, in no rhythm.
    host.timerLateness = [](std::int64_t armedFor) { return armedFor * 7 / 5 % 3; };

    host.clock.set(1003);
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
    const int paddleLeft = canvas().spriteLeft(paddle());
    host.keys.press(VirtualKey::left);
    std::vector<std::int64_t> paddleTimes;
    for (const Beat& beat : runBeats(300))
        paddleTimes.push_back(beat.at);
    std::vector<std::int64_t> everyFifteenMs;
    // The check has come round every 15 ms since the launch bound the keys, on the beat at 1005
    // first: the press at 1503 is acted on at 1515.
    for (std::int64_t at = 1515; at < 1803; at += 15)
        everyFifteenMs.push_back(at);
    EXPECT_EQ(paddleTimes, everyFifteenMs) << "the paddle steps on every third beat";
    EXPECT_EQ(canvas().spriteLeft(paddle()), paddleLeft - 8 * static_cast<int>(everyFifteenMs.size()));
}

TEST_F(TimerBeatTest, withTheBallFlyingAndAnArrowHeldBothKeepTheirOwnPace)
{
    host.keys.press(VirtualKey::right);
    launch();
    const std::vector<Beat> expected{
        {1005, 316, 0}, {1010, 316, 1}, {1020, 324, 2}, {1030, 324, 3}, {1035, 332, 3},
        {1040, 332, 4}, {1050, 340, 5}, {1060, 340, 6}, {1065, 348, 6}, {1070, 348, 7},
    };
    EXPECT_EQ(runBeats(70), expected);
}

TEST_F(TimerBeatTest, aKeyOrALaunchWakesTheSleepingTimerOntoTheBeat)
{
    // Waiting for the first space: nothing to tick for.
    EXPECT_EQ(canvas().nextTickTime(), std::nullopt);
    host.clock.set(1233);
    launch(); // the first step is due at 1243
    EXPECT_EQ(canvas().nextTickTime(), 1245);

    takeTheBallAway();
    EXPECT_EQ(canvas().nextTickTime(), std::nullopt);
    // The steering check comes round every 15 ms from the beat after the launch: 1235, ..., 1295, 1310.
    host.clock.set(1306);
    host.keys.press(VirtualKey::left);
    EXPECT_EQ(canvas().nextTickTime(), 1310);
    host.clock.set(1310);
    EXPECT_EQ(canvas().nextTickTime(), 1310) << "a key pressed within the beat's millisecond still makes that beat";
    (void)canvas().tick();
    EXPECT_EQ(canvas().spriteLeft(paddle()), 300);
    EXPECT_EQ(canvas().nextTickTime(), 1325);

    host.keys.release(VirtualKey::left);
    EXPECT_EQ(canvas().nextTickTime(), std::nullopt) << "the timer sleeps again";
}

} // namespace
