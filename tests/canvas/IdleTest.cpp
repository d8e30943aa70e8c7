/*
 * Asks the canvas when it next needs a tick, so that a caller can sleep until then. The answer is
 * the earliest time among motions, expiries, animation frames and steering, or empty when none of
 * them is pending. The tests add these sources one at a time and watch the time move, with the
 * clock standing at 1000.
 */
#include "tests/support/TestCanvas.h"
#include "tests/support/TestPictures.h"
#include "tests/support/TestTemplates.h"
#include <array>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

using namespace zelvor;

TEST(Idle, nextDueTimeIsEmptyWhileNothingCanChange)
{
    TestCanvas test;
    test.canvas.createSprite(blockTemplate(), 10, 10);
    const SpriteId hidden = test.canvas.createSprite(squareTemplate(), 10, 50, false);
    // The motion is started, but it sets no due time while its sprite is hidden.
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

    const SpriteId mover = test.canvas.createSprite(squareTemplate(), 10, 50);
    test.canvas.startAutoForward(mover, 1, 30);
    EXPECT_EQ(test.canvas.nextDueTime(), 1030);
    // One wake-up so far: the canvas went from having nothing due to being due at 1030.
    EXPECT_EQ(wakeUps, 1);

    SpriteTemplate shortLived = squareTemplate();
    shortLived.settings.existTimeMs = 20;
    test.canvas.createSprite(shortLived, 50, 50);
    EXPECT_EQ(test.canvas.nextDueTime(), 1020);
    // 1000 + 20 comes before 1030, so a caller sleeping until 1030 has to be woken to plan again.
    EXPECT_EQ(wakeUps, 2);

    SpriteTemplate animated = squareTemplate();
    animated.settings.playGif = true;
    // Two frames of 15 ms each, so the first change is due at 1015, ahead of the expiry and the
    // motion.
    animated.frames = std::make_shared<const std::vector<PictureFrame>>(
        std::vector<PictureFrame>{{pictureFromRows({"##", "##"}), 15}, {pictureFromRows({"#.", ".#"}), 15}});
    test.canvas.createSprite(animated, 80, 50);
    EXPECT_EQ(test.canvas.nextDueTime(), 1015);

    test.canvas.setKeySteering({.sprite = mover, .step = 8, .keyLeft = VirtualKey::left});
    EXPECT_EQ(test.canvas.nextDueTime(), 1015) << "no bound key is held: the steering needs no tick";
    test.keys.press(VirtualKey::left);
    EXPECT_EQ(test.canvas.nextDueTime(), 1000); // never checked: due at once
    test.keys.release(VirtualKey::left);

    // Once the steering is gone and the rest has run its course, the canvas is idle again.
    test.canvas.setKeySteering({});
    test.canvas.stopAutoForward(mover);
    // At 1030 the sprite with 20 ms to live is gone. The stopped mover and the animated sprite
    // remain, and the animation alone still keeps the canvas busy.
    test.tickAfter(30);
    ASSERT_EQ(test.canvas.sprites().size(), 2u);
    test.canvas.destroySprite(3);
    EXPECT_EQ(test.canvas.nextDueTime(), std::nullopt);
}

TEST(Idle, askingWhenToTickReadsEachSteeringKeyOnce)
{
    // Some desktops ask the window system for each key read, on every tick.
    TestCanvas test;
    const SpriteId mover = test.canvas.createSprite(squareTemplate(), 10, 50);
    test.canvas.startAutoForward(mover, 1, 10);
    test.canvas.setKeySteering(
        {.sprite = mover, .step = 8, .keyLeft = VirtualKey::left, .keyRight = VirtualKey::right});
    for (const bool held : {false, true}) {
        SCOPED_TRACE(held ? "a key held" : "no key held");
        if (held)
            test.keys.press(VirtualKey::left);
        // Reads are counted as a difference, since setting up may already have read keys. Two keys
        // are bound, so two reads are the limit, held or not.
        const int before = test.keys.reads();
        ASSERT_TRUE(test.canvas.nextTickTime());
        EXPECT_LE(test.keys.reads() - before, 2);
    }
}
