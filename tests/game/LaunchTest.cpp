#include "tests/game/GameFixture.h"

#include <array>

TEST_F(GameTest, aSpaceLaunchesTheBallAtItsTemplatesPlaceAndBindsTheArrowsToThePaddle)
{
    launch();

    EXPECT_EQ(state().ballLaunched, 1);
    EXPECT_EQ(ball(), firstBallId);
    EXPECT_EQ(canvas().spriteLeft(ball()), 328);
    EXPECT_EQ(canvas().spriteTop(ball()), 432);
    EXPECT_EQ(canvas().spriteWidth(ball()), 20);
    EXPECT_EQ(canvas().spriteHeading(ball()), 332);
    EXPECT_TRUE(canvas().isMoving(ball()));
    ASSERT_TRUE(canvas().keySteering().has_value());
    const KeySteering& steering = *canvas().keySteering();
    EXPECT_EQ(steering.sprite, paddle());
    EXPECT_EQ(steering.step, 8);
    EXPECT_EQ(steering.interval, 10);
    EXPECT_FALSE(steering.blockOnOverlap);
    EXPECT_EQ(steering.keyLeft, VirtualKey::left);
    EXPECT_EQ(steering.keyRight, VirtualKey::right);
    EXPECT_EQ(steering.keyUp + steering.keyDown + steering.keyTurnLeft + steering.keyTurnRight, 0);
    // 4 pixels every 10 ms: the first step comes at the second tick.
    host.tick();
    EXPECT_EQ(canvas().spriteTop(ball()), 432);
    host.tick();
    EXPECT_EQ(canvas().spriteTop(ball()), 428);
}

TEST_F(GameTest, theFirstFiveLaunchesOfARunAlwaysTakeTheSameHeadings)
{
    struct Launch {
        int launchHeading;
        int storedHeading;
    };
    constexpr std::array launches{Launch{-28, 332}, Launch{-22, 338}, Launch{-25, 335}, Launch{-29, 331},
                                  Launch{-20, 340}};
    for (const Launch& expected : launches) {
        launch();
        EXPECT_EQ(state().launchHeading, expected.launchHeading);
        EXPECT_EQ(canvas().spriteHeading(ball()), expected.storedHeading);
        loseBall();
    }
}

TEST_F(GameTest, aSpaceWhileTheBallFliesChangesNothing)
{
    launch();
    host.keys.press(VirtualKey::left);
    host.ticks(2); // the paddle's first check at once, the ball's first step 10 ms after the launch
    ASSERT_EQ(canvas().spriteLeft(paddle()), 300);
    const std::vector<SpriteId> before = spriteIds();

    host.typeChar(CharacterCode::space);
    EXPECT_EQ(spriteIds(), before);
    EXPECT_EQ(ball(), firstBallId);
    EXPECT_EQ(state().launchHeading, -28);
    EXPECT_EQ(canvas().spriteHeading(ball()), 332);
    // Not rebound: a new binding would check at once, the old one waits until 10 ms have passed.
    host.tick();
    EXPECT_EQ(canvas().spriteLeft(paddle()), 300);
    // Nothing was drawn: the next launch takes the second number of the sequence.
    host.keys.releaseAll();
    loseBall();
    launch();
    EXPECT_EQ(state().launchHeading, -22);
}

TEST_F(GameTest, everyCharacterButSpaceIsIgnored)
{
    for (const int code : std::array{0, 13, 27, 31, 33, int('a'), int('A'), 37, 39, 32 + 256, -32}) {
        host.typeChar(code);
        EXPECT_EQ(state().ballLaunched, 0) << code;
        EXPECT_EQ(canvas().sprites().size(), 51u) << code;
        EXPECT_FALSE(canvas().keySteering().has_value()) << code;
    }
}

TEST_F(GameTest, theArrowsMoveNothingBeforeTheFirstLaunchNorAfterGameOver)
{
    host.keys.press(VirtualKey::left);
    host.ticks(20);
    EXPECT_EQ(canvas().spriteLeft(paddle()), 308);
    EXPECT_EQ(canvas().nextDueTime(), std::nullopt) << "a game waiting for its space needs no ticks";

    host.keys.releaseAll();
    launch();
    loseBall();
    host.keys.press(VirtualKey::left);
    host.keys.press(VirtualKey::right);
    host.ticks(20);
    EXPECT_EQ(canvas().spriteLeft(paddle()), 308);
    EXPECT_EQ(canvas().nextDueTime(), std::nullopt);
}
