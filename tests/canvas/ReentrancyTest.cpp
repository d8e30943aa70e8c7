/*
 * Runs a canvas on a hand-driven clock and calls back into it from the listener while a tick is
 * still going on. A test first creates sprites and starts their motions, then installs the
 * handler, then lets `tickAfter` advance time and tick. The handler reacts to an event of the
 * running tick by ticking again, destroying sprites or creating new ones. Sprites left at heading
 * 0 go up by 1 per step, so their tops show how many steps they took.
 */
#include "tests/support/TestCanvas.h"
#include "tests/support/TestPictures.h"
#include "tests/support/TestTemplates.h"
#include <array>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

using namespace zelvor;

TEST(Reentrancy, aTickArrivingInsideAHandlerIsSkipped)
{
    // The crosser's first step to the right, from 18 to 19, takes it over the edge of the 20 wide
    // canvas, which raises the event that the handler waits for.
    TestCanvas test(20, 100);
    const SpriteId crosser = test.canvas.createSprite(squareTemplate(), 18, 10);
    const SpriteId other = test.canvas.createSprite(squareTemplate(), 5, 50);
    test.canvas.setSpriteHeading(crosser, 90);
    test.canvas.startAutoForward(crosser, 1, 10, {.maxTime = 1000});
    test.canvas.startAutoForward(other, 1, 10);
    std::optional<int> otherTopDuringNestedTick;
    test.listener.onEvent = [&](const CanvasEvent& event) {
        if (event.kind != EventKind::BoundaryCollision)
            return;
        // 50 ms is well past the other sprite's 10 ms interval, so a top still at 50 means the
        // nested tick was skipped, not that no step was due.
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
        // Ids count from 1 in a fresh canvas, so the cases can name sprites 1 to 3 before they are
        // created.
        SpriteId stepping; // whose PositionChanged the handler reacts to
        std::vector<SpriteId> destroy;
        std::vector<SpriteId> stepped; // sprites that must have moved once
    };
    const std::array cases{
        Case{"the mover itself", 1, {1}, {2, 3}},
        Case{"a sprite before the mover", 2, {1}, {2, 3}},
        Case{"the mover and the next one", 1, {1, 2}, {3}},
        Case{"a sprite after the mover", 1, {2}, {1, 3}},
    };
    for (const Case& c : cases) {
        TestCanvas test;
        for (int i = 0; i < 3; ++i) {
            const SpriteId id = test.canvas.createSprite(squareTemplate(), 10 + 20 * i, 50);
            test.canvas.startAutoForward(id, 1, 10);
        }
        bool done = false;
        test.listener.onEvent = [&](const CanvasEvent& event) {
            if (event.kind == EventKind::PositionChanged && event.sprite == c.stepping && !done) {
                done = true;
                for (SpriteId id : c.destroy)
                    test.canvas.destroySprite(id);
            }
        };
        test.tickAfter(10);
        // A top of 49 rules out both faults of a shifted list: 50 would be a sprite passed over,
        // 48 one stepped twice.
        for (SpriteId id : c.stepped)
            EXPECT_EQ(test.canvas.spriteTop(id), 49) << c.name << ": sprite " << id;
    }
}

TEST(Reentrancy, aHandlerMayDestroyEverythingAndBuildAgainInTheMiddleOfATick)
{
    TestCanvas test(20, 100);
    const SpriteId first = test.canvas.createSprite(squareTemplate(), 18, 10);
    test.canvas.setSpriteHeading(first, 90);
    test.canvas.startAutoForward(first, 1, 10);
    for (int i = 0; i < 3; ++i)
        test.canvas.startAutoForward(test.canvas.createSprite(squareTemplate(), 3, 30 + 10 * i), 1, 10);
    std::vector<SpriteId> rebuilt;
    test.listener.onEvent = [&](const CanvasEvent& event) {
        if (event.kind != EventKind::BoundaryCollision)
            return;
        test.canvas.destroyAllSprites();
        for (int i = 0; i < 2; ++i) {
            // Four sprites came before, so these get ids 5 and 6. They head upwards from 80 and
            // meet no edge, so the handler does not rebuild again.
            rebuilt.push_back(test.canvas.createSprite(squareTemplate(), 5, 80));
            test.canvas.startAutoForward(rebuilt.back(), 1, 10);
        }
    };

    test.tickAfter(10);
    ASSERT_EQ(test.canvas.sprites().size(), 2u);
    EXPECT_EQ(rebuilt, (std::vector<SpriteId>{5, 6}));
    // The new sprites' motions have just started: they do not step in the tick that made them.
    EXPECT_EQ(test.canvas.spriteTop(5), 80);
    EXPECT_EQ(test.canvas.spriteTop(6), 80);
    // Nothing was said about a destroyed sprite after its SpriteDestroying.
    EXPECT_EQ(firstEventAboutADestroyedSprite(test.listener.all()), std::nullopt);
    EXPECT_EQ(test.listener.ofKind(EventKind::SpriteDestroying).size(), 4u);
    test.tickAfter(10);
    EXPECT_EQ(test.canvas.spriteTop(5), 79);
}
