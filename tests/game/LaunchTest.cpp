#include "tests/game/GameFixture.h"

#include <array>

using namespace zelvor;

TEST_F(GameTest, aSpaceLaunchesTheBallAtItsTemplatesPlaceAndBindsTheArrowsToThePaddle)
{
    launch();

    EXPECT_EQ(state().ballLaunched, 1);
    EXPECT_EQ(ball(), firstBallId);
    EXPECT_EQ(canvas().spriteLeft(ball()), host.controlLeft(Control::BallTemplate));
    EXPECT_EQ(canvas().spriteTop(ball()), host.controlTop(Control::BallTemplate));
    EXPECT_EQ(state().launchHeading, launchHeadingOf(1));
    EXPECT_EQ(canvas().spriteHeading(ball()), launchHeadingOf(1) + 360);
    EXPECT_TRUE(canvas().isMoving(ball()));
    ASSERT_TRUE(canvas().keySteering().has_value());
    const KeySteering& steering = *canvas().keySteering();
    EXPECT_EQ(steering.sprite, paddle());
    EXPECT_EQ(steering.step, paddleStep);
    EXPECT_EQ(steering.interval, paddleIntervalMs);
    EXPECT_FALSE(steering.blockOnOverlap);
    EXPECT_EQ(steering.keyLeft, VirtualKey::left);
    EXPECT_EQ(steering.keyRight, VirtualKey::right);
    EXPECT_EQ(steering.keyUp + steering.keyDown + steering.keyTurnLeft + steering.keyTurnRight, 0);
    // The first step comes on the first tick at least the ball's interval after the launch, and
    // takes the ball its step along its heading, up and a little to the left.
    const int top = canvas().spriteTop(ball());
    host.ticks(ticksPerBallStep - 1);
    EXPECT_EQ(canvas().spriteTop(ball()), top);
    host.tick();
    EXPECT_LT(canvas().spriteTop(ball()), top - ballStep / 2);
    EXPECT_GE(canvas().spriteTop(ball()), top - ballStep);
}

TEST_F(GameTest, everyLaunchTurnsTheBallUpAndALittleToTheLeftByTheNextDraw)
{
    for (int launchNumber = 1; launchNumber <= 20; ++launchNumber) {
        launch();
        const int heading = state().launchHeading;
        EXPECT_EQ(heading, launchHeadingOf(launchNumber)) << "launch " << launchNumber;
        EXPECT_GE(heading, launchHeadingBase + 1) << "launch " << launchNumber;
        EXPECT_LE(heading, launchHeadingBase + launchDraws) << "launch " << launchNumber;
        EXPECT_EQ(canvas().spriteHeading(ball()), heading + 360) << "launch " << launchNumber;
        loseBall();
    }
}

TEST_F(GameTest, aSpaceWhileTheBallFliesChangesNothing)
{
    launch();
    host.keys.press(VirtualKey::left);
    host.ticks(ticksPerBallStep); // the paddle's first check at once, then the ball's first step
    ASSERT_EQ(canvas().spriteLeft(paddle()), paddleStartLeft() - paddleStep);
    const std::vector<SpriteId> before = spriteIds();

    host.typeChar(CharacterCode::space);
    EXPECT_EQ(spriteIds(), before);
    EXPECT_EQ(ball(), firstBallId);
    EXPECT_EQ(state().launchHeading, launchHeadingOf(1));
    EXPECT_EQ(canvas().spriteHeading(ball()), launchHeadingOf(1) + 360);
    // Not rebound: a new binding would check at once, the old one waits until its interval has passed.
    host.tick();
    EXPECT_EQ(canvas().spriteLeft(paddle()), paddleStartLeft() - paddleStep);
    // Nothing was drawn: the next launch takes the second number of the sequence.
    host.keys.releaseAll();
    loseBall();
    launch();
    EXPECT_EQ(state().launchHeading, launchHeadingOf(2));
}

TEST_F(GameTest, everyCharacterButSpaceIsIgnored)
{
    for (const int code : std::array{0, 13, 27, 31, 33, int('a'), int('A'), 37, 39, 32 + 256, -32}) {
        host.typeChar(code);
        EXPECT_EQ(state().ballLaunched, 0) << code;
        EXPECT_EQ(canvas().sprites().size(), spritesOnBoard) << code;
        EXPECT_FALSE(canvas().keySteering().has_value()) << code;
    }
}

TEST_F(GameTest, theArrowsMoveNothingBeforeTheFirstLaunchNorAfterGameOver)
{
    host.keys.press(VirtualKey::left);
    host.ticks(20);
    EXPECT_EQ(canvas().spriteLeft(paddle()), paddleStartLeft());
    EXPECT_EQ(canvas().nextDueTime(), std::nullopt) << "a game waiting for its space needs no ticks";

    host.keys.releaseAll();
    launch();
    loseBall();
    host.keys.press(VirtualKey::left);
    host.keys.press(VirtualKey::right);
    host.ticks(20);
    EXPECT_EQ(canvas().spriteLeft(paddle()), paddleStartLeft());
    EXPECT_EQ(canvas().nextDueTime(), std::nullopt);
}
