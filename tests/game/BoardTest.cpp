#include "tests/game/GameFixture.h"

#include <numeric>

TEST_F(GameTest, startingTheProgramBuildsTheFirstBoardBeforeTheLoopRuns)
{
    EXPECT_EQ(host.calls, (std::vector<std::string>{"initPlatform", "setEndHook", "loadWindow", "runEventLoop"}));
    EXPECT_EQ(host.endHook, &Game::onProgramEnd);
    EXPECT_EQ(host.spritesWhenLoopRan, spritesOnBoard);
    EXPECT_EQ(canvas().sprites().size(), spritesOnBoard);
    EXPECT_EQ(state().ballId, 0);
    EXPECT_EQ(state().ballLaunched, 0);
    // Building the board raises no event and makes no sound.
    EXPECT_TRUE(host.events.all().empty());
    EXPECT_TRUE(host.sound.played().empty());
}

TEST_F(GameTest, theFirstBoardIsThePaddleCentredOnTheBottomEdgeAndFiftyBlocksRowByRow)
{
    // The board as shipped: ten rows of five.
    EXPECT_EQ(boardRows, 10);
    EXPECT_EQ(boardColumns, 5);
    EXPECT_EQ(paddle(), firstPaddleId);
    EXPECT_EQ(canvas().spriteLeft(1), 308);
    EXPECT_EQ(canvas().spriteTop(1), 480);
    EXPECT_EQ(canvas().spriteTop(1) + canvas().spriteHeight(1), 496);

    std::vector<SpriteId> expectedIds(spritesOnBoard);
    std::iota(expectedIds.begin(), expectedIds.end(), firstPaddleId);
    EXPECT_EQ(spriteIds(), expectedIds);
    for (int row = 1; row <= boardRows; ++row) {
        for (int column = 1; column <= boardColumns; ++column) {
            const SpriteId block = blockAt(row, column);
            EXPECT_EQ(canvas().spriteLeft(block), 80 + 96 * (column - 1)) << "block " << block;
            EXPECT_EQ(canvas().spriteTop(block), 88 + 16 * (row - 1)) << "block " << block;
            EXPECT_EQ(canvas().spriteWidth(block), 96) << "block " << block;
        }
    }
    // The grid covers x 80 to 559 and y 88 to 247; neighbours touch without gap or overlap.
    EXPECT_EQ(canvas().spriteLeft(lastBlockId) + canvas().spriteWidth(lastBlockId) - 1, 559);
    EXPECT_EQ(canvas().spriteTop(lastBlockId) + canvas().spriteHeight(lastBlockId) - 1, 247);
    for (const Sprite& sprite : canvas().sprites())
        EXPECT_TRUE(sprite.visible) << sprite.id;
}

TEST_F(GameTest, theBoardAfterGameOverKeepsCounting)
{
    launch();
    ASSERT_EQ(ball(), firstBallId);
    loseBall();

    std::vector<SpriteId> expectedIds(spritesOnBoard);
    std::iota(expectedIds.begin(), expectedIds.end(), secondPaddleId);
    EXPECT_EQ(spriteIds(), expectedIds);
    EXPECT_EQ(paddle(), secondPaddleId);
    EXPECT_EQ(canvas().spriteLeft(secondPaddleId), 308);
    EXPECT_EQ(canvas().spriteTop(secondPaddleId), 480);
    EXPECT_EQ(canvas().spriteLeft(secondLastBlockId), 464);
    EXPECT_EQ(canvas().spriteTop(secondLastBlockId), 232);
    // No ball: the old id names nothing until the next launch.
    EXPECT_EQ(ball(), firstBallId);
    EXPECT_FALSE(canvas().exists(firstBallId));

    launch();
    EXPECT_EQ(ball(), secondLastBlockId + 1);
}
