// The game's rhythm on the canvas's 5 ms beat (1005, 1010, ... here, the game starting at 1000): the
// flying ball steps on every second beat, a held arrow moves the paddle on every third.
#include "tests/game/GameFixture.h"
#include "tests/support/Beat.h"

#include <array>
#include <optional>
#include <vector>

using namespace zelvor;

namespace {

class GameRhythmTest : public GameTest {
protected:
    std::vector<Beat> runBeats(std::int64_t forMs) { return zelvor::runBeats(canvas(), host.clock, paddle(), forMs); }
    // The ball stops and goes: only the steering is left to tick for.
    void takeTheBallAway() { canvas().stopAutoForward(ball()); }
};

TEST_F(GameRhythmTest, anArrowHeldMovesThePaddle8PxOnEveryThirdBeat)
{
    launch();
    takeTheBallAway();
    EXPECT_EQ(canvas().nextTickTime(), std::nullopt);

    host.clock.set(1002);
    host.keys.press(VirtualKey::left);
    const std::vector<Beat> expected{{1005, 300, 0}, {1020, 292, 0}, {1035, 284, 0}, {1050, 276, 0}, {1065, 268, 0}};
    EXPECT_EQ(runBeats(68), expected) << "8 px every 15 ms, about 533 px/s";
}

TEST_F(GameRhythmTest, aPressIsActedOnAtTheCheckOfATimerThatTicksOnEveryBeat)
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

TEST_F(GameRhythmTest, withTheBallFlyingAndAnArrowHeldBothKeepTheirOwnPace)
{
    host.keys.press(VirtualKey::right);
    launch();
    const std::vector<Beat> expected{
        {1005, 316, 0}, {1010, 316, 1}, {1020, 324, 2}, {1030, 324, 3}, {1035, 332, 3},
        {1040, 332, 4}, {1050, 340, 5}, {1060, 340, 6}, {1065, 348, 6}, {1070, 348, 7},
    };
    EXPECT_EQ(runBeats(70), expected);
}

} // namespace
