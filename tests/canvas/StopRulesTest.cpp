/*
 * Pins down when a sprite's automatic motion ends and which events that raises, in which order.
 * Each test sets the clock by hand, ticks the canvas and compares the recorded events, isMoving
 * and often the sprite's left edge with fixed values. The rules covered are the canvas edge, a
 * sprite hit, a time limit and a distance limit, plus destruction on stop. The clock starts at
 * 1000, so the times below are that plus the milliseconds ticked.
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

// Keeps only the kinds, so a comparison covers which events came and in what order, not which
// sprite they name.
std::vector<EventKind> kindsOf(const std::vector<CanvasEvent>& events)
{
    std::vector<EventKind> kinds;
    for (const CanvasEvent& event : events)
        kinds.push_back(event.kind);
    return kinds;
}

} // namespace

TEST(StopRules, edgeStopModeDecidesWhetherCrossingOrLeavingStopsTheMotion)
{
    struct Case {
        EdgeStopMode edgeStopMode;
        int maxTime;
        int startLeft; // 17 crosses the right edge with the next step, 19 leaves the canvas
        EventKind raised;
        bool stops;
    };
    constexpr auto otherMode = static_cast<EdgeStopMode>(3); // stops as OnLeaving does
    // The rows that leave the canvas under a stopping mode carry a maxTime of 1000, because with 0
    // even Never stops there and the row would prove nothing about the mode. That limit lies far
    // beyond the single tick at 10 ms, so it cannot end the motion itself.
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
        // On a canvas 20 pixels wide one step of 2 decides the case: 17 + 2 = 19 is still inside,
        // 19 + 2 = 21 is past the edge.
        TestCanvas test(20, 10);
        const SpriteId id = test.canvas.createSprite(squareTemplate(), c.startLeft, 4);
        test.canvas.setSpriteHeading(id, 90);
        test.canvas.startAutoForward(id, 2, 10, {.maxTime = c.maxTime, .edgeStopMode = c.edgeStopMode});
        test.tickAfter(10);

        // The edge event is expected in every row, ahead of the stop it causes.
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
    const SpriteId mover = test.canvas.createSprite(squareTemplate(1), 10, 10);
    const SpriteId other = test.canvas.createSprite(squareTemplate(0), 20, 10);
    test.canvas.setSpriteHeading(mover, 90);
    test.canvas.startAutoForward(mover, 1, 10, {.stopOnSpriteHit = true});
    // A detecting move onto the other sprite reports it and applies no stop rule.
    test.canvas.moveSpriteTo(mover, 19, 10, CollisionDetection::On);
    EXPECT_TRUE(test.canvas.isMoving(mover));
    // The other sprite is now on record as the last hit, which is what makes the next contact an
    // already reported one.
    EXPECT_EQ(test.canvas.lastHitId(mover), other);
    // Drops the report made by the move, so that a second one would show in the comparison below.
    test.listener.clear();

    test.tickAfter(10); // Still on the same sprite: no second report, but the motion stops.
    EXPECT_EQ(test.listener.significant(), std::vector{CanvasEvent::stopped(mover)});
    EXPECT_FALSE(test.canvas.isMoving(mover));
    EXPECT_EQ(test.canvas.lastHitId(mover), 0);
}

TEST(StopRules, destroyOnStopDestroysTheSpriteAfterTheStopEvent)
{
    TestCanvas test;
    const SpriteId byCall = test.canvas.createSprite(blockTemplate(), 10, 10);
    const SpriteId byRule = test.canvas.createSprite(squareTemplate(), 10, 50);
    test.canvas.startAutoForward(byCall, 4, 10, {.destroyOnStop = true});
    test.canvas.startAutoForward(byRule, 4, 10, {.maxTime = 10, .destroyOnStop = true});

    // No tick follows before the check, so the call itself has to raise both events.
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
    const SpriteId id = test.canvas.createSprite(squareTemplate(), 10, 50);
    test.canvas.setSpriteHeading(id, 90);
    test.canvas.startAutoForward(id, 4, 10, {.maxDistance = 10});
    // The steps at 1010, 1020 and 1030 cover 4, 8 and 12 pixels. After 8 the limit of 10 is not
    // used up, so a whole step follows, not one cut to 2, and the left edge ends at 10 + 12 = 22.
    for (int i = 0; i < 5; ++i)
        test.tickAfter(10);
    // 10 pixels take three steps of 4; the fourth is not taken.
    EXPECT_EQ(test.canvas.spriteLeft(id), 22);
    EXPECT_TRUE(test.canvas.isMoving(id));

    // The wait counts from the last step at 1030, not from the ticks after it: 1229 is one
    // millisecond short, 1230 ends the motion.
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
    const SpriteId id = test.canvas.createSprite(squareTemplate(), 10, 50);
    test.canvas.setSpriteHeading(id, 90);
    // The deadline is 1000 + 25 = 1025, between the steps at 1020 and 1030, so the stop must not
    // wait for the next step.
    test.canvas.startAutoForward(id, 4, 10, {.maxTime = 25});
    test.tickAfter(10);
    test.tickAfter(10);
    EXPECT_TRUE(test.canvas.isMoving(id));
    test.tickAfter(5); // 1025: the deadline; no step is taken
    EXPECT_FALSE(test.canvas.isMoving(id));
    EXPECT_EQ(test.canvas.spriteLeft(id), 18);
}
