/*
 * Exercises how sprites move, turn and stop, and how the canvas behaves when an event handler
 * calls back into it. A test places sprites, starts their motion and advances a hand-driven clock;
 * a tick then takes at most one step per sprite and reports to a recording listener. Positions,
 * the order of the recorded events and the next due time are what gets compared. The clock starts
 * at 1000, and sprite ids count up from 1 in order of creation, which some tests rely on when they
 * name sprites by number.
 */
#include "tests/support/TestCanvas.h"
#include "tests/support/TestPictures.h"
#include "tests/support/TestTemplates.h"

#include <array>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace {

// A 2 x 2 opaque sprite. Its size decides the edge cases below: at left 18 on a canvas 20 wide it
// just touches the right edge.
SpriteTemplate square(int type = 0)
{
    return templateFromPicture(pictureFromRows({"##", "##"}), collidingSettings(0, type));
}

// Drops the sprite ids and keeps the order, for tests in which only the sequence of kinds matters.
std::vector<EventKind> kindsOf(const std::vector<CanvasEvent>& events)
{
    std::vector<EventKind> kinds;
    for (const CanvasEvent& event : events)
        kinds.push_back(event.kind);
    return kinds;
}

} // namespace

TEST(ForwardMotion, theBallsFirstStepsAtHeading332LandOnExactReals)
{
    TestCanvas test(688, 496);
    const SpriteId ball = test.canvas.createSprite(ballTemplate(), 328, 432);
    test.canvas.setSpriteHeading(ball, -28);
    test.canvas.startAutoForward(ball, 4, 10);
    ASSERT_EQ(test.canvas.spriteHeading(ball), 332);

    struct Step {
        double left, top;
        int intLeft, intTop;
    };
    // Four equal moves of about (-1.878, -3.532) from (328, 432). The exact values are kept as
    // doubles, so an implementation that rounded after each step would drift away from them.
    constexpr std::array steps{
        Step{326.12211374827149, 428.46820962887529, 326, 428},
        Step{324.24422749654298, 424.93641925775057, 324, 424},
        Step{322.36634124481446, 421.40462888662586, 322, 421},
        Step{320.48845499308595, 417.87283851550114, 320, 417},
    };
    for (const Step& step : steps) {
        // If this tick stepped too, the position checked below would be one step ahead.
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
    const SpriteId id = test.canvas.createSprite(square(), 10, 50);
    test.canvas.setSpriteHeading(id, 90);
    test.canvas.startAutoForward(id, 4, 10);

    struct Tick {
        int afterMs;
        int expectedLeft;
    };
    // The delays add up to ticks at 1009, 1010, 1017, 1020, 1120, 1129 and 1130. The step at 1120
    // sets the next one to 1130, not back on the old grid.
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
        // The result of tick is the request to repaint. The very first tick makes one, as there is
        // no earlier request to wait for.
        if (test.canvas.tick())
            asked.push_back(ms);
    };
    // With ticks 5 ms apart, the first gap above 100 ms is 105, hence 1105 and 1210.
    for (std::int64_t ms = 1000; ms <= 1210; ms += 5)
        tickAt(ms);
    tickAt(1500); // late: asks at once, and the next 100 ms count from here
    tickAt(1600);
    tickAt(1605);
    EXPECT_EQ(asked, (std::vector<std::int64_t>{1000, 1105, 1210, 1500, 1605}));
}

TEST(SpriteHeading, isStoredWithinZeroTo359)
{
    // Stored is given modulo 360, brought into 0 to 359. A plain % is not enough, since C++ keeps
    // the sign: -29 % 360 is -29 and needs 360 added, while -360 has to give 0 and not 360.
    struct Case {
        int given;
        int stored;
    };
    constexpr std::array cases{Case{-29, 331}, Case{361, 1},  Case{-360, 0},
                               Case{720, 0},   Case{-1, 359}, Case{359, 359}};
    TestCanvas test;
    const SpriteId id = test.canvas.createSprite(square(), 10, 10);
    for (const Case& c : cases) {
        test.canvas.setSpriteHeading(id, c.given);
        EXPECT_EQ(test.canvas.spriteHeading(id), c.stored) << c.given;
    }
}

TEST(SpriteHeading, aSpriteThatFollowsItsHeadingTurnsAboutItsCentreWithoutEdgeEvents)
{
    TestCanvas test(688, 496);
    // The paddle is 72 x 16 and starts flush with the bottom edge, as 480 + 16 = 496. Its centre
    // is at (344, 488).
    const SpriteId paddle = test.canvas.createSprite(paddleTemplate(), 308, 480);

    test.canvas.setSpriteHeading(paddle, 90);
    EXPECT_EQ(test.canvas.spriteWidth(paddle), 16);
    EXPECT_EQ(test.canvas.spriteHeight(paddle), 72);
    // 308 + 72 / 2 - 16 / 2 and 480 + 16 / 2 - 72 / 2: now far past the bottom edge, and nothing says so.
    EXPECT_EQ(test.canvas.spriteLeft(paddle), 336);
    // The bottom side is now at 452 + 72 = 524 on a canvas 496 high. Turning in place is not a
    // move, so it raises no boundary event.
    EXPECT_EQ(test.canvas.spriteTop(paddle), 452);
    EXPECT_TRUE(test.listener.significant().empty());
}

TEST(SpriteHeading, anEqualHeadingAfterNormalisingChangesAndMovesNothing)
{
    TestCanvas test(688, 496);
    const SpriteId paddle = test.canvas.createSprite(paddleTemplate(), 300, 300);
    test.canvas.setSpriteHeading(paddle, 10);
    // A copy, so that a picture rebuilt by the second call could not change what it is compared
    // with.
    const Picture before = test.sprite(paddle).picture();
    const double left = test.sprite(paddle).left;
    // The turn to 10 may have recorded events of its own; they must not count against the second
    // call.
    test.listener.clear();

    test.canvas.setSpriteHeading(paddle, 370);
    EXPECT_EQ(test.canvas.spriteHeading(paddle), 10);
    EXPECT_EQ(test.sprite(paddle).picture(), before);
    EXPECT_EQ(test.sprite(paddle).left, left);
    // This looks at all events, not just the significant ones, so even a plain position report
    // would fail.
    EXPECT_TRUE(test.listener.all().empty());
}

TEST(ForwardMotion, startingAgainReplacesTheSettingsWithoutAStopEvent)
{
    TestCanvas test;
    const SpriteId id = test.canvas.createSprite(square(), 10, 50);
    test.canvas.setSpriteHeading(id, 90);
    test.canvas.startAutoForward(id, 4, 10);
    test.tickAfter(10);
    ASSERT_EQ(test.canvas.spriteLeft(id), 14);

    test.clock.advance(5);
    // The restart comes at 1015. The tick at 1020 is 10 ms after the old step but only 5 ms after
    // the restart, and so does not move the sprite; the one at 1025 does, by the new step of 8.
    test.canvas.startAutoForward(id, 8, 10);
    test.tickAfter(5); // 5 ms after the restart, which counts as the last step.
    EXPECT_EQ(test.canvas.spriteLeft(id), 14);
    test.tickAfter(5);
    EXPECT_EQ(test.canvas.spriteLeft(id), 22);
    EXPECT_TRUE(test.listener.ofKind(EventKind::AutoForwardStopped).empty());

    // A step of 0 or less starts nothing and leaves a running motion alone.
    test.canvas.startAutoForward(id, 0, 10);
    test.canvas.startAutoForward(id, -4, 10);
    test.tickAfter(10);
    // One more step of 8, from 22, at 1035.
    EXPECT_EQ(test.canvas.spriteLeft(id), 30);
}

TEST(StopRules, edgeStopModeDecidesWhetherCrossingOrLeavingStopsTheMotion)
{
    // One row per combination of mode, time limit and starting place. A maxTime of 0 means no
    // limit.
    struct Case {
        EdgeStopMode edgeStopMode;
        int maxTime;
        // The step is 2. From 17 the sprite ends at 19 to 21, half across the edge at 20; from 19
        // it starts at 21, wholly outside.
        int startLeft; // 17 crosses the right edge with the next step, 19 leaves the canvas
        EventKind raised;
        bool stops;
    };
    // A value outside the named modes, to pin down what the canvas does with one.
    constexpr auto otherMode = static_cast<EdgeStopMode>(3); // stops as OnLeaving does
    constexpr std::array cases{
        Case{EdgeStopMode::Never, 0, 17, EventKind::BoundaryCollision, false},
        Case{EdgeStopMode::OnCrossingOrLeaving, 0, 17, EventKind::BoundaryCollision, true},
        Case{EdgeStopMode::OnLeaving, 0, 17, EventKind::BoundaryCollision, false},
        Case{otherMode, 0, 17, EventKind::BoundaryCollision, false},
        Case{EdgeStopMode::Never, 0, 19, EventKind::OutOfBounds, true}, // nothing would ever bring it back
        Case{EdgeStopMode::Never, 1000, 19, EventKind::OutOfBounds, false},
        Case{EdgeStopMode::OnCrossingOrLeaving, 1000, 19, EventKind::OutOfBounds, true},
        Case{EdgeStopMode::OnLeaving, 1000, 19, EventKind::OutOfBounds, true},
        Case{otherMode, 1000, 19, EventKind::OutOfBounds, true},
    };
    for (const Case& c : cases) {
        TestCanvas test(20, 10);
        const SpriteId id = test.canvas.createSprite(square(), c.startLeft, 4);
        test.canvas.setSpriteHeading(id, 90);
        // The limit of 1000 ms is far beyond the single tick at 10 ms. It therefore never ends the
        // motion here and matters only because its presence lets a sprite in mode Never fly on
        // outside the canvas.
        test.canvas.startAutoForward(id, 2, 10, {.maxTime = c.maxTime, .edgeStopMode = c.edgeStopMode});
        test.tickAfter(10);

        // The edge event has to come before the stop event, and nothing else may be reported. From
        // 19 the sprite already hangs over the edge, yet only its leaving is raised.
        std::vector<EventKind> expected{c.raised};
        if (c.stops)
            expected.push_back(EventKind::AutoForwardStopped);
        EXPECT_EQ(kindsOf(test.listener.significant()), expected)
            << "mode " << static_cast<int>(c.edgeStopMode) << " from " << c.startLeft;
        EXPECT_EQ(test.canvas.isMoving(id), !c.stops)
            << "mode " << static_cast<int>(c.edgeStopMode) << " from " << c.startLeft;
        // The canvas never moves a sprite back.
        EXPECT_EQ(test.canvas.spriteLeft(id), c.startLeft + 2);
    }
}

TEST(StopRules, stopOnSpriteHitStopsEvenWhenTheHitWasAlreadyReported)
{
    TestCanvas test;
    const SpriteId mover = test.canvas.createSprite(square(1), 10, 10);
    const SpriteId other = test.canvas.createSprite(square(0), 20, 10);
    test.canvas.setSpriteHeading(mover, 90);
    test.canvas.startAutoForward(mover, 1, 10, {.stopOnSpriteHit = true});
    // A detecting move onto the other sprite reports it and applies no stop rule.
    test.canvas.moveSpriteTo(mover, 19, 10, CollisionDetection::On);
    EXPECT_TRUE(test.canvas.isMoving(mover));
    EXPECT_EQ(test.canvas.lastHitId(mover), other);
    test.listener.clear();

    // The step to 20 keeps the two overlapping. The stop rule looks at the overlap itself, not at
    // whether it was news.
    test.tickAfter(10); // Still on the same sprite: no second report, but the motion stops.
    EXPECT_EQ(test.listener.significant(), std::vector{CanvasEvent::stopped(mover)});
    EXPECT_FALSE(test.canvas.isMoving(mover));
    // Stopping also forgets the last hit, so the id is back at 0, which names no sprite.
    EXPECT_EQ(test.canvas.lastHitId(mover), 0);
}

TEST(StopRules, destroyOnStopDestroysTheSpriteAfterTheStopEvent)
{
    TestCanvas test;
    const SpriteId byCall = test.canvas.createSprite(blockTemplate(), 10, 10);
    const SpriteId byRule = test.canvas.createSprite(square(), 10, 50);
    // Two ways to stop: one sprite by an explicit call, the other by a time limit of 10 ms. Both
    // must give the same two events in the same order.
    test.canvas.startAutoForward(byCall, 4, 10, {.destroyOnStop = true});
    test.canvas.startAutoForward(byRule, 4, 10, {.maxTime = 10, .destroyOnStop = true});

    // The events are complete when the call returns; no tick is needed for the sprite to go.
    test.canvas.stopAutoForward(byCall);
    EXPECT_EQ(test.listener.significant(),
              (std::vector{CanvasEvent::stopped(byCall), CanvasEvent::destroying(byCall)}));
    EXPECT_EQ(test.sound.count(TestSound::knock), 1);
    test.listener.clear();

    test.tickAfter(10);
    EXPECT_EQ(test.listener.significant(),
              (std::vector{CanvasEvent::stopped(byRule), CanvasEvent::destroying(byRule)}));
    EXPECT_TRUE(test.canvas.sprites().empty());
}

TEST(StopRules, aDistanceThatRunsOutStopsTheMotion200MsAfterTheLastStep)
{
    TestCanvas test;
    const SpriteId id = test.canvas.createSprite(square(), 10, 50);
    test.canvas.setSpriteHeading(id, 90);
    // The distance is checked before a step, not within it: after 8 pixels another whole step is
    // allowed, and the sprite ends 12 pixels on, at 22.
    test.canvas.startAutoForward(id, 4, 10, {.maxDistance = 10});
    // Steps come at 1010, 1020 and 1030. The ticks at 1040 and 1050 leave the sprite in place,
    // though the motion still counts as running.
    for (int i = 0; i < 5; ++i)
        test.tickAfter(10);
    // 10 pixels take three steps of 4; the fourth is not taken.
    EXPECT_EQ(test.canvas.spriteLeft(id), 22);
    EXPECT_TRUE(test.canvas.isMoving(id));

    // The wait runs from the last step at 1030, so 1229 is the last millisecond at which the
    // motion is alive and 1230 ends it.
    test.clock.set(1030 + 199);
    (void)test.canvas.tick();
    EXPECT_TRUE(test.canvas.isMoving(id));
    test.tickAfter(1);
    EXPECT_FALSE(test.canvas.isMoving(id));
    EXPECT_EQ(test.listener.significant(), std::vector{CanvasEvent::stopped(id)});
    EXPECT_EQ(test.canvas.spriteLeft(id), 22);
}

TEST(StopRules, maxTimeStopsAtTheFirstTickAtOrAfterTheDeadline)
{
    TestCanvas test;
    const SpriteId id = test.canvas.createSprite(square(), 10, 50);
    test.canvas.setSpriteHeading(id, 90);
    // The deadline is 1000 + 25. It falls between the steps at 1020 and 1030, which shows that a
    // stop does not wait for a step to be due.
    test.canvas.startAutoForward(id, 4, 10, {.maxTime = 25});
    test.tickAfter(10);
    test.tickAfter(10);
    EXPECT_TRUE(test.canvas.isMoving(id));
    test.tickAfter(5); // 1025: the deadline; no step is taken
    EXPECT_FALSE(test.canvas.isMoving(id));
    EXPECT_EQ(test.canvas.spriteLeft(id), 18);
}

TEST(Reentrancy, aTickArrivingInsideAHandlerIsSkipped)
{
    TestCanvas test(20, 100);
    // Created first, so its boundary event arrives before the other sprite has had its step in the
    // same tick.
    const SpriteId crosser = test.canvas.createSprite(square(), 18, 10);
    const SpriteId other = test.canvas.createSprite(square(), 5, 50);
    test.canvas.setSpriteHeading(crosser, 90);
    test.canvas.startAutoForward(crosser, 1, 10, {.maxTime = 1000});
    test.canvas.startAutoForward(other, 1, 10);
    // Stays empty if the handler never runs, so a missing event cannot pass for a skipped tick.
    std::optional<int> otherTopDuringNestedTick;
    test.listener.onEvent = [&](const CanvasEvent& event) {
        if (event.kind != EventKind::BoundaryCollision)
            return;
        // Time advances 50 ms, enough for the other sprite to step if the nested tick did
        // anything. Its top is still 50 when it is read on the next line.
        test.tickAfter(50); // as a message box's nested loop would deliver it
        otherTopDuringNestedTick = test.canvas.spriteTop(other);
    };

    test.tickAfter(10);
    ASSERT_TRUE(otherTopDuringNestedTick.has_value());
    EXPECT_EQ(*otherTopDuringNestedTick, 50);
    // The outer tick goes on afterwards: the other sprite takes its one step.
    EXPECT_EQ(test.canvas.spriteTop(other), 49);
    // And the canvas ticks again normally once the handler has returned.
    test.tickAfter(10);
    EXPECT_EQ(test.canvas.spriteTop(other), 48);
}

TEST(Reentrancy, destroyingTheMovingSpriteGoesOnWithTheSpriteNowAtItsPlace)
{
    struct Case {
        const char* name;
        // Ids are fixed in advance: the new canvas of each case hands out 1, 2 and 3.
        SpriteId stepping; // whose PositionChanged the handler reacts to
        std::vector<SpriteId> destroy;
        std::vector<SpriteId> stepped; // sprites that must have moved once
    };
    // Removing a sprite shifts the later ones down in the list. A loop that simply went on to the
    // next index would then pass over one, for example sprite 2 after sprite 1 destroyed itself.
    const std::array cases{
        Case{"the mover itself", 1, {1}, {2, 3}},
        Case{"a sprite before the mover", 2, {1}, {2, 3}},
        Case{"the mover and the next one", 1, {1, 2}, {3}},
        Case{"a sprite after the mover", 1, {2}, {1, 3}},
    };
    for (const Case& c : cases) {
        TestCanvas test;
        for (int i = 0; i < 3; ++i) {
            const SpriteId id = test.canvas.createSprite(square(), 10 + 20 * i, 50);
            test.canvas.startAutoForward(id, 1, 10);
        }
        bool done = false;
        test.listener.onEvent = [&](const CanvasEvent& event) {
            // The flag is set before anything is destroyed, so events raised by the destruction
            // cannot start it again.
            if (event.kind == EventKind::PositionChanged && event.sprite == c.stepping && !done) {
                done = true;
                for (SpriteId id : c.destroy)
                    test.canvas.destroySprite(id);
            }
        };
        test.tickAfter(10);
        // A sprite that was passed over would still be at 50.
        for (SpriteId id : c.stepped)
            EXPECT_EQ(test.canvas.spriteTop(id), 49) << c.name << ": sprite " << id;
    }
}

TEST(Reentrancy, aHandlerMayDestroyEverythingAndBuildAgainInTheMiddleOfATick)
{
    TestCanvas test(20, 100);
    // The only sprite that reaches an edge: its first step takes it to 19 to 21 on a canvas 20
    // wide. The three behind it are still waiting for their turn when the handler clears the list.
    const SpriteId first = test.canvas.createSprite(square(), 18, 10);
    test.canvas.setSpriteHeading(first, 90);
    test.canvas.startAutoForward(first, 1, 10);
    for (int i = 0; i < 3; ++i)
        test.canvas.startAutoForward(test.canvas.createSprite(square(), 3, 30 + 10 * i), 1, 10);
    std::vector<SpriteId> rebuilt;
    test.listener.onEvent = [&](const CanvasEvent& event) {
        if (event.kind != EventKind::BoundaryCollision)
            return;
        // This also destroys the sprite whose event is being handled, so the canvas may not touch
        // it after the handler returns.
        test.canvas.destroyAllSprites();
        for (int i = 0; i < 2; ++i) {
            rebuilt.push_back(test.canvas.createSprite(square(), 5, 80));
            test.canvas.startAutoForward(rebuilt.back(), 1, 10);
        }
    };

    test.tickAfter(10);
    ASSERT_EQ(test.canvas.sprites().size(), 2u);
    // Ids go on from 4 and are not used again, even though the list was empty. An old id can
    // therefore never mean a new sprite.
    EXPECT_EQ(rebuilt, (std::vector<SpriteId>{5, 6}));
    // The new sprites' motions have just started: they do not step in the tick that made them.
    EXPECT_EQ(test.canvas.spriteTop(5), 80);
    EXPECT_EQ(test.canvas.spriteTop(6), 80);
    // Nothing was said about a destroyed sprite after its SpriteDestroying.
    EXPECT_EQ(firstEventAboutADestroyedSprite(test.listener.all()), std::nullopt);
    // All four original sprites were announced, including those that had not stepped yet.
    EXPECT_EQ(test.listener.ofKind(EventKind::SpriteDestroying).size(), 4u);
    test.tickAfter(10);
    // Ten ms after its start inside the handler, the new motion takes its first step.
    EXPECT_EQ(test.canvas.spriteTop(5), 79);
}

TEST(Idle, nextDueTimeIsEmptyWhileNothingCanChange)
{
    TestCanvas test;
    test.canvas.createSprite(blockTemplate(), 10, 10);
    const SpriteId hidden = test.canvas.createSprite(square(), 10, 50, false);
    // A running motion alone is not enough to be due; its sprite has to be visible as well.
    test.canvas.startAutoForward(hidden, 1, 10); // invisible sprites do not move
    // The game's steering after game over: a binding without keys.
    test.canvas.setKeySteering({.sprite = 1, .step = 8});
    EXPECT_EQ(test.canvas.nextDueTime(), std::nullopt);
}

TEST(Idle, nextDueTimeIsTheEarliestMotionExpiryAnimationOrSteeringCheck)
{
    TestCanvas test;
    int wakeUps = 0;
    test.canvas.setWakeUp([&] { ++wakeUps; });

    const SpriteId mover = test.canvas.createSprite(square(), 10, 50);
    test.canvas.startAutoForward(mover, 1, 30);
    EXPECT_EQ(test.canvas.nextDueTime(), 1030);
    // The first due time, 1030, ends an idle wait, which needs one wake-up.
    EXPECT_EQ(wakeUps, 1);

    SpriteTemplate shortLived = square();
    shortLived.settings.existTimeMs = 20;
    test.canvas.createSprite(shortLived, 50, 50);
    EXPECT_EQ(test.canvas.nextDueTime(), 1020);
    // The time moved forward from 1030 to 1020, so a wait planned for 1030 would be too long.
    EXPECT_EQ(wakeUps, 2);

    SpriteTemplate animated = square();
    animated.settings.playGif = true;
    // The frames are shared and constant, so the list has to be complete before it is handed to
    // the template.
    animated.frames = std::make_shared<const std::vector<PictureFrame>>(
        std::vector<PictureFrame>{{pictureFromRows({"##", "##"}), 15}, {pictureFromRows({"#.", ".#"}), 15}});
    test.canvas.createSprite(animated, 80, 50);
    EXPECT_EQ(test.canvas.nextDueTime(), 1015);

    test.canvas.setKeySteering({.sprite = mover, .step = 8, .keyLeft = VirtualKey::left});
    EXPECT_EQ(test.canvas.nextDueTime(), 1015) << "no bound key is held: the steering needs no tick";
    test.keys.press(VirtualKey::left);
    // The current time is 1000, so the answer is "now" and not a time in the past.
    EXPECT_EQ(test.canvas.nextDueTime(), 1000); // never checked: due at once
    test.keys.release(VirtualKey::left);

    // Once the steering is gone and the rest has run its course, the canvas is idle again.
    test.canvas.setKeySteering({});
    test.canvas.stopAutoForward(mover);
    test.tickAfter(30);
    // The tick at 1030 removed the sprite that expired at 1020. Stopping the mover only ended its
    // motion, so it is still listed beside the animated sprite, whose id is 3.
    ASSERT_EQ(test.canvas.sprites().size(), 2u);
    test.canvas.destroySprite(3);
    EXPECT_EQ(test.canvas.nextDueTime(), std::nullopt);
}
