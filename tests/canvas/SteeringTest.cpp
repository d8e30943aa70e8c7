/*
 * Binds keys to a sprite and checks when the canvas looks at them and what a held key then does. A
 * tick checks the keys only once more than the binding's interval has passed since the last check;
 * the first held key in a fixed order then gives a step or a turn. Tests press keys on a fake
 * keyboard, move the clock and tick, so a key counts only if it is held when a check falls due.
 * Steps follow the edge and overlap rules, while animation runs even when a step is refused.
 */
#include "tests/support/TestCanvas.h"
#include "tests/support/TestPictures.h"
#include "tests/support/TestTemplates.h"

#include <array>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

using namespace zelvor;

namespace {

constexpr int canvasWidth = 688;
constexpr int canvasHeight = 496;

// Binds only left and right and leaves the interval at its default, which the tests below rely on
// being 10 ms. Tests that need another interval or blocking change the returned value before
// binding it.
KeySteering arrowSteering(SpriteId sprite)
{
    return {.sprite = sprite, .step = 8, .keyLeft = VirtualKey::left, .keyRight = VirtualKey::right};
}

} // namespace

TEST(Steering, checksOnlyWhenStrictlyMoreThanTheIntervalHasPassed)
{
    TestCanvas test(canvasWidth, canvasHeight);
    const SpriteId paddle = test.canvas.createSprite(paddleTemplate(), 308, 480);
    test.canvas.setKeySteering(arrowSteering(paddle));
    test.keys.press(VirtualKey::right);

    // Ticks every 5 ms: a check at 1000, none at 1005 or 1010 (exactly 10 ms), the next at 1015.
    constexpr std::array expectedLefts{316, 316, 316, 324, 324, 324, 332};
    (void)test.canvas.tick();
    EXPECT_EQ(test.canvas.spriteLeft(paddle), expectedLefts[0]);
    // Index 0 was the tick at the starting time. At i = 2 exactly 10 ms have passed since the
    // check, so the paddle stays at 316; at i = 3 it is 15 ms and the paddle goes to 324.
    for (std::size_t i = 1; i < expectedLefts.size(); ++i) {
        test.tickAfter(5);
        EXPECT_EQ(test.canvas.spriteLeft(paddle), expectedLefts[i]) << "at " << test.clock.nowMs();
    }
}

TEST(Steering, keepsTheRhythmOfACheckOnEveryBeatWhileTheTimerSleepsWithNoKeyHeld)
{
    // Bound at 1000, the check first runs on the beat at 1005 and then on the first beat past each
    // interval, key or no key. The timer sleeps until the press at 1041: the first step falls on the
    // check that a timer ticking all along would have made, not on the first beat after the press.
    struct Case {
        int interval;
        std::int64_t firstStep;
    };
    // With interval 7 the checks fall on 1005, 1015, 1025, 1035 and 1045, as 5 ms is too short and
    // 10 is enough. With 10 a gap of 10 is not enough, so they come every 15 ms: 1005, 1020, 1035,
    // 1050. With 20 they come every 25 ms: 1005, 1030, 1055.
    constexpr std::array cases{Case{0, 1045}, Case{7, 1045}, Case{10, 1050}, Case{12, 1050}, Case{20, 1055}};
    for (const Case& c : cases) {
        TestCanvas test(canvasWidth, canvasHeight);
        const SpriteId paddle = test.canvas.createSprite(paddleTemplate(), 308, 480);
        KeySteering steering = arrowSteering(paddle);
        steering.interval = c.interval;
        test.canvas.setKeySteering(steering);
        ASSERT_EQ(test.canvas.nextTickTime(), std::nullopt) << "no key held: the timer sleeps";

        test.clock.set(1041);
        test.keys.press(VirtualKey::left);
        std::optional<std::int64_t> firstStep;
        // Lets the canvas name each tick time and jumps the clock there, as its timer would. If
        // the canvas went to sleep without a step, `firstStep` would stay empty and the comparison
        // below would fail.
        for (auto at = test.canvas.nextTickTime(); at && !firstStep; at = test.canvas.nextTickTime()) {
            test.clock.set(*at);
            (void)test.canvas.tick();
            if (test.canvas.spriteLeft(paddle) != 308)
                firstStep = *at;
        }
        EXPECT_EQ(firstStep, c.firstStep) << "interval " << c.interval;
    }
}

TEST(Steering, actsOnTheFirstHeldKeyInTheOrderUpDownLeftRight)
{
    struct Case {
        std::vector<int> held;
        int dx;
        int dy;
    };
    // The order of pressing does not matter: right pressed before down still gives down, and down
    // pressed before up gives up. Only one direction is taken, so two held keys do not make a
    // diagonal step. A key that is not bound does nothing.
    const std::array cases{
        Case{{VirtualKey::left, VirtualKey::right}, -8, 0},
        Case{{VirtualKey::right, VirtualKey::up}, 0, -8},
        Case{{VirtualKey::right, VirtualKey::down}, 0, 8},
        Case{{VirtualKey::down, VirtualKey::up}, 0, -8},
        Case{{VirtualKey::right}, 8, 0},
        Case{{'X'}, 0, 0},
        Case{{}, 0, 0},
    };
    for (const Case& c : cases) {
        TestCanvas test;
        const SpriteId id = test.canvas.createSprite(templateFromPicture(pictureFromRows({"##", "##"}), {}), 50, 50);
        test.canvas.setKeySteering({.sprite = id,
                                    .step = 8,
                                    .keyUp = VirtualKey::up,
                                    .keyDown = VirtualKey::down,
                                    .keyLeft = VirtualKey::left,
                                    .keyRight = VirtualKey::right});
        for (int key : c.held)
            test.keys.press(key);
        (void)test.canvas.tick();
        EXPECT_EQ(test.canvas.spriteLeft(id), 50 + c.dx) << testing::PrintToString(c.held);
        EXPECT_EQ(test.canvas.spriteTop(id), 50 + c.dy) << testing::PrintToString(c.held);
    }
}

TEST(Steering, thePaddleReachesLefts4To612AndAStepPastAnEdgeIsRefusedWithoutAnyEvent)
{
    struct Case {
        int key;
        int lastLeft;
    };
    for (const Case& c : {Case{VirtualKey::left, 4}, Case{VirtualKey::right, 612}}) {
        TestCanvas test(canvasWidth, canvasHeight);
        const SpriteId paddle = test.canvas.createSprite(paddleTemplate(), 308, 480);
        test.canvas.setKeySteering(arrowSteering(paddle));
        test.keys.press(c.key);

        std::vector<int> lefts;
        // 15 ms is more than the interval, so each round brings a check. The paddle needs 38
        // steps, as (308 - 4) / 8 = 38 and (612 - 308) / 8 = 38, and the remaining 12 rounds try
        // to go past the edge.
        for (int i = 0; i < 50; ++i) {
            test.tickAfter(15);
            // Records a position only when it changes, so the refused steps add nothing to the
            // list.
            if (lefts.empty() || lefts.back() != test.canvas.spriteLeft(paddle))
                lefts.push_back(test.canvas.spriteLeft(paddle));
        }
        ASSERT_EQ(lefts.size(), 38u);
        EXPECT_EQ(lefts.front(), c.key == VirtualKey::left ? 300 : 316);
        // From 4 a further step would reach -4. From 612 it would reach 620, and 620 + 72 = 692 is
        // past the width of 688.
        EXPECT_EQ(lefts.back(), c.lastLeft);
        // Every move was a step of 8; the refused ones raised not even PositionChanging.
        EXPECT_EQ(test.listener.ofKind(EventKind::PositionChanging).size(), 38u);
        EXPECT_TRUE(test.listener.significant().empty());
    }
}

TEST(Steering, aBindingWhoseSpriteIsGoneIsClearedAtTheNextCheckWithAKeyHeld)
{
    TestCanvas test(canvasWidth, canvasHeight);
    const SpriteId paddle = test.canvas.createSprite(paddleTemplate(), 308, 480);
    test.canvas.setKeySteering(arrowSteering(paddle));
    // Destroying the sprite leaves the binding in place; it is the later key check that finds the
    // sprite gone.
    test.canvas.destroySprite(paddle);

    test.tickAfter(15);
    EXPECT_TRUE(test.canvas.keySteering().has_value()) << "no key held: nothing is looked at";
    test.keys.press(VirtualKey::left);
    test.tickAfter(15);
    EXPECT_FALSE(test.canvas.keySteering().has_value());
    // The key is still held here, yet with the binding cleared nothing is left to wake the timer
    // for.
    EXPECT_EQ(test.canvas.nextDueTime(), std::nullopt);
}

TEST(Steering, aStepOrZeroSpriteSwitchesSteeringOff)
{
    TestCanvas test;
    const SpriteId id = test.canvas.createSprite(templateFromPicture(pictureFromRows({"#"}), {}), 50, 50);
    for (const KeySteering& off : {KeySteering{.sprite = 0, .step = 8}, KeySteering{.sprite = id, .step = 0},
                                   KeySteering{.sprite = -1, .step = 8}}) {
        // A working binding is set first in each round, so the check shows that the second call
        // removes it.
        test.canvas.setKeySteering(arrowSteering(id));
        test.canvas.setKeySteering(off);
        EXPECT_FALSE(test.canvas.keySteering().has_value());
    }
}

TEST(Steering, aMovementKeyAnimatesThePictureAsTheBindingSaysAlsoWhenTheStepIsRefused)
{
    struct Case {
        AnimationMode mode;
        int left; // At 0 the step to the left is refused at the edge.
        bool playing;
        int frame;
    };
    // `PlayOneLoop` starts playing from frame 0, while `NextFrame` moves on by one frame and does
    // not play. The cases at left 0 expect the same as those at 50, since the animation does not
    // depend on the step succeeding.
    constexpr std::array cases{
        Case{AnimationMode::None, 50, false, 0},      Case{AnimationMode::PlayOneLoop, 50, true, 0},
        Case{AnimationMode::PlayOneLoop, 0, true, 0}, Case{AnimationMode::NextFrame, 50, false, 1},
        Case{AnimationMode::NextFrame, 0, false, 1},
    };
    for (const Case& c : cases) {
        TestCanvas test;
        SpriteTemplate twoFrames = templateFromPicture(pictureFromRows({"##", "##"}), {});
        twoFrames.frames = std::make_shared<const std::vector<PictureFrame>>(
            std::vector<PictureFrame>{{pictureFromRows({"##", "##"}), 50}, {pictureFromRows({"#.", ".#"}), 50}});
        const SpriteId id = test.canvas.createSprite(twoFrames, c.left, 10);
        test.canvas.setKeySteering({.sprite = id, .step = 8, .animationMode = c.mode, .keyLeft = VirtualKey::left});
        test.keys.press(VirtualKey::left);
        test.tickAfter(15);

        const Sprite& sprite = test.sprite(id);
        // From 50 the step lands on 42. From 0 it would land on -8 and is refused, so the sprite
        // stays at 0.
        EXPECT_EQ(sprite.intLeft(), std::max(0, c.left - 8)) << static_cast<int>(c.mode);
        EXPECT_EQ(sprite.animation.playing, c.playing) << static_cast<int>(c.mode) << " at " << c.left;
        EXPECT_EQ(sprite.animation.frame, c.frame) << static_cast<int>(c.mode) << " at " << c.left;
        // One loop is left while the single loop plays; -1 is the value of a sprite that was not
        // set playing.
        EXPECT_EQ(sprite.animation.loopsLeft, c.playing ? 1 : -1) << static_cast<int>(c.mode) << " at " << c.left;
    }
}

TEST(Steering, turnKeysTurnTheSpriteFiveDegreesAboutItsCentreWithoutAStep)
{
    TestCanvas test;
    const SpriteTemplate bar = templateFromPicture(pictureFromRows({"##########", "##########"}), {});
    const SpriteId id = test.canvas.createSprite(bar, 50, 50);
    // The step plays no part in turning, but it must not be 0, as that would switch the whole
    // binding off.
    test.canvas.setKeySteering({.sprite = id, .step = 8, .keyTurnLeft = TurnKey::left, .keyTurnRight = TurnKey::right});

    test.keys.press(TurnKey::right);
    (void)test.canvas.tick();
    EXPECT_EQ(test.canvas.spriteHeading(id), 5);
    // The turn keys switched on turning with the heading: the bar's picture now stands slanted.
    EXPECT_GT(test.canvas.spriteHeight(id), 2);
    // The slanted picture has a new box, so the centre is compared instead of left and top. The
    // bar is 10 by 2 at 50, 50, which puts its centre at 50 + 5 = 55 and 50 + 1 = 51.
    const int centreX = test.canvas.spriteLeft(id) + test.canvas.spriteWidth(id) / 2;
    const int centreY = test.canvas.spriteTop(id) + test.canvas.spriteHeight(id) / 2;
    EXPECT_EQ(centreX, 55);
    EXPECT_EQ(centreY, 51);

    test.keys.press(TurnKey::left); // turn left comes first, on every third beat
    test.tickAfter(15);
    test.tickAfter(15);
    // Right is still held, but left wins both checks: 5 goes to 0, and 0 - 5 wraps round to 355.
    EXPECT_EQ(test.canvas.spriteHeading(id), 355);
}

TEST(Steering, movementKeysFollowTheHeadingOfASpriteThatTurnsWithIt)
{
    TestCanvas test;
    TemplateSettings turning;
    turning.rotateFollow = true;
    const SpriteId id = test.canvas.createSprite(templateFromPicture(pictureFromRows({"##", "##"}), turning), 50, 50);
    test.canvas.setSpriteHeading(id, 90);
    test.canvas.setKeySteering({.sprite = id, .step = 8, .keyUp = VirtualKey::up, .keyLeft = VirtualKey::left});
    // Read after the turn, so the distances below measure the steps alone. They are compared with
    // a small tolerance because a step along a heading is worked out in floating point.
    const double left = test.sprite(id).left;
    const double top = test.sprite(id).top;

    test.keys.press(VirtualKey::up); // forward along 90: to the right
    (void)test.canvas.tick();
    EXPECT_NEAR(test.sprite(id).left, left + 8, 1e-6);
    EXPECT_NEAR(test.sprite(id).top, top, 1e-6);

    // Up comes before left in the order of keys, so while it was held the left key would not be
    // acted on.
    test.keys.release(VirtualKey::up);
    test.keys.press(VirtualKey::left); // along 90 - 90: straight up
    test.tickAfter(15);
    EXPECT_NEAR(test.sprite(id).left, left + 8, 1e-6);
    EXPECT_NEAR(test.sprite(id).top, top - 8, 1e-6);
}

TEST(Steering, aStepOntoAnEligibleSpriteRaisesSpriteCollisionUnlessTheBindingBlocksIt)
{
    for (const bool blockOnOverlap : {false, true}) {
        TestCanvas test(canvasWidth, canvasHeight);
        const SpriteId paddle = test.canvas.createSprite(paddleTemplate(), 308, 480);
        // The paddle's right edge is at 308 + 72 = 380, 4 short of the ball. One step of 8 brings
        // it to 388 and into the ball.
        const SpriteId ball = test.canvas.createSprite(ballTemplate(), 384, 470);
        KeySteering steering = arrowSteering(paddle);
        steering.blockOnOverlap = blockOnOverlap;
        test.canvas.setKeySteering(steering);
        test.keys.press(VirtualKey::right);

        (void)test.canvas.tick();
        if (blockOnOverlap) {
            EXPECT_EQ(test.canvas.spriteLeft(paddle), 308);
            // A blocked step is refused before anything is raised, just like one past an edge.
            EXPECT_TRUE(test.listener.all().empty());
        } else {
            EXPECT_EQ(test.canvas.spriteLeft(paddle), 316);
            // The event carries 308, the left from before the step, although the paddle already
            // reads 316 once the tick is over.
            EXPECT_EQ(test.listener.significant(), std::vector{CanvasEvent::collision(paddle, 308, 480, ball)});
        }
    }
}
