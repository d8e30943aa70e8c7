/*
 * Sets headings on a sprite and checks the stored angle, the turned picture's box and the events
 * raised. Where the picture follows the heading, width and height change and left and top are
 * worked out again from the centre.
 */
#include "tests/support/TestCanvas.h"
#include "tests/support/TestPictures.h"
#include "tests/support/TestTemplates.h"
#include <array>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

using namespace zelvor;

TEST(SpriteHeading, isStoredWithinZeroTo359)
{
    struct Case {
        int given;
        int stored;
    };
    // Whole turns are added or taken away until the value fits: -29 + 360 = 331 and 361 - 360 = 1,
    // while 359 stays as it is.
    constexpr std::array cases{Case{-29, 331}, Case{361, 1},  Case{-360, 0},
                               Case{720, 0},   Case{-1, 359}, Case{359, 359}};
    TestCanvas test;
    const SpriteId id = test.canvas.createSprite(squareTemplate(), 10, 10);
    for (const Case& c : cases) {
        test.canvas.setSpriteHeading(id, c.given);
        EXPECT_EQ(test.canvas.spriteHeading(id), c.stored) << c.given;
    }
}

TEST(SpriteHeading, aSpriteThatFollowsItsHeadingTurnsAboutItsCentreWithoutEdgeEvents)
{
    TestCanvas test(688, 496);
    const SpriteId paddle = test.canvas.createSprite(paddleTemplate(), 308, 480);

    test.canvas.setSpriteHeading(paddle, 90);
    EXPECT_EQ(test.canvas.spriteWidth(paddle), 16);
    EXPECT_EQ(test.canvas.spriteHeight(paddle), 72);
    // 308 + 72 / 2 - 16 / 2 and 480 + 16 / 2 - 72 / 2: now far past the bottom edge, and nothing says so.
    EXPECT_EQ(test.canvas.spriteLeft(paddle), 336);
    EXPECT_EQ(test.canvas.spriteTop(paddle), 452);
    EXPECT_TRUE(test.listener.significant().empty());
}

TEST(SpriteHeading, anEqualHeadingAfterNormalisingChangesAndMovesNothing)
{
    TestCanvas test(688, 496);
    const SpriteId paddle = test.canvas.createSprite(paddleTemplate(), 300, 300);
    test.canvas.setSpriteHeading(paddle, 10);
    const Picture before = test.sprite(paddle).picture();
    const double left = test.sprite(paddle).left;
    // Drops what the turn to 10 raised, so the final check sees only the second call.
    test.listener.clear();

    test.canvas.setSpriteHeading(paddle, 370);
    EXPECT_EQ(test.canvas.spriteHeading(paddle), 10);
    EXPECT_EQ(test.sprite(paddle).picture(), before);
    // Compares the unrounded left, so even a shift of part of a pixel would show.
    EXPECT_EQ(test.sprite(paddle).left, left);
    EXPECT_TRUE(test.listener.all().empty());
}
