/*
 * Checks the board as built at program start and again after a lost ball: the ids its sprites get,
 * where they stand, and that no ball is there before a launch. Ids run on in one sequence, with
 * the paddle first, then the blocks, then the ball once launched, so a rebuilt board carries new
 * ids and never revives old ones.
 */
#include "tests/game/GameFixture.h"

#include <numeric>

using namespace zelvor;

TEST_F(GameTest, startingTheProgramBuildsTheFirstBoardBeforeTheLoopRuns)
{
    EXPECT_EQ(host.calls, (std::vector<std::string>{"initPlatform", "setEndHook", "loadWindow", "runEventLoop"}));
    EXPECT_EQ(host.endHook, &Game::onProgramEnd);
    // The host's count dates from when the loop ran, so it shows that the board was complete by
    // then; the canvas count below could not tell that.
    EXPECT_EQ(host.spritesWhenLoopRan, spritesOnBoard);
    EXPECT_EQ(canvas().sprites().size(), spritesOnBoard);
    EXPECT_EQ(state().ballId, 0);
    EXPECT_EQ(state().ballLaunched, 0);
    // Building the board raises no event and makes no sound.
    EXPECT_TRUE(host.events.all().empty());
    EXPECT_TRUE(host.sound.played().empty());
}

TEST_F(GameTest, theFirstBoardIsThePaddleCentredOnTheBottomEdgeAndTheBlocksRowByRow)
{
    EXPECT_EQ(paddle(), firstPaddleId);
    EXPECT_EQ(canvas().spriteLeft(paddle()), paddleStartLeft());
    EXPECT_EQ(canvas().spriteTop(paddle()) + canvas().spriteHeight(paddle()), canvas().height());

    std::vector<SpriteId> expectedIds(spritesOnBoard);
    // The ids must follow the paddle's without a gap, and comparing whole vectors also catches a
    // missing, extra or reordered sprite.
    std::iota(expectedIds.begin(), expectedIds.end(), firstPaddleId);
    EXPECT_EQ(spriteIds(), expectedIds);
    // The top-left block stands where the block template stands on the window; the pitch is the
    // block picture's own size, so neighbours touch without gap or overlap.
    EXPECT_EQ(gridLeft(), host.controlLeft(Control::BlockTemplate));
    EXPECT_EQ(gridTop(), host.controlTop(Control::BlockTemplate));
    for (int row = 1; row <= boardRows; ++row) {
        for (int column = 1; column <= boardColumns; ++column) {
            const SpriteId block = blockAt(row, column);
            // Rows and columns count from 1: column 1 adds nothing to gridLeft() and column 3 adds
            // two block widths.
            EXPECT_EQ(canvas().spriteLeft(block), gridLeft() + blockWidth() * (column - 1)) << "block " << block;
            EXPECT_EQ(canvas().spriteTop(block), gridTop() + blockHeight() * (row - 1)) << "block " << block;
            EXPECT_EQ(canvas().spriteWidth(block), blockWidth()) << "block " << block;
        }
    }
    for (const Sprite& sprite : canvas().sprites())
        EXPECT_TRUE(sprite.visible) << sprite.id;
}

TEST_F(GameTest, theBoardAfterGameOverKeepsCounting)
{
    launch();
    // The checks on the old id further down mean nothing unless this ball held it, so the test
    // stops here otherwise.
    ASSERT_EQ(ball(), firstBallId);
    loseBall();

    std::vector<SpriteId> expectedIds(spritesOnBoard);
    std::iota(expectedIds.begin(), expectedIds.end(), secondPaddleId);
    EXPECT_EQ(spriteIds(), expectedIds);
    EXPECT_EQ(paddle(), secondPaddleId);
    EXPECT_EQ(canvas().spriteLeft(secondPaddleId), paddleStartLeft());
    EXPECT_EQ(canvas().spriteTop(secondPaddleId), paddleStartTop());
    EXPECT_EQ(canvas().spriteLeft(secondLastBlockId), gridLeft() + (boardColumns - 1) * blockWidth());
    EXPECT_EQ(canvas().spriteTop(secondLastBlockId), bottomRowTop());
    // No ball: the old id names nothing until the next launch.
    EXPECT_EQ(ball(), firstBallId);
    EXPECT_FALSE(canvas().exists(firstBallId));

    launch();
    // The new ball takes the id right after the rebuilt board's last block, not the one its
    // predecessor had.
    EXPECT_EQ(ball(), secondLastBlockId + 1);
}
