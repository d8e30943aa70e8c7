#include "tests/game/GameFixture.h"

#include <numeric>

TEST_F(GameTest, startingTheProgramBuildsTheFirstBoardBeforeTheLoopRuns)
{
    EXPECT_EQ(host.calls, (std::vector<std::string>{"initPlatform", "setEndHook", "loadWindow", "runEventLoop"}));
    EXPECT_EQ(host.endHook, &Game::onProgramEnd);
    EXPECT_EQ(host.spritesWhenLoopRan, 51u);
    EXPECT_EQ(canvas().sprites().size(), 51u);
    EXPECT_EQ(state().ballId, 0);
    EXPECT_EQ(state().ballLaunched, 0);
    // Building the board raises no event and makes no sound.
    EXPECT_TRUE(host.events.all().empty());
    EXPECT_TRUE(host.sound.played().empty());
}

TEST_F(GameTest, theFirstBoardIsThePaddleCentredOnTheBottomEdgeAndFiftyBlocksRowByRow)
{
    EXPECT_EQ(paddle(), 1);
    EXPECT_EQ(canvas().spriteLeft(1), 308);
    EXPECT_EQ(canvas().spriteTop(1), 480);
    EXPECT_EQ(canvas().spriteTop(1) + canvas().spriteHeight(1), 496);

    std::vector<SpriteId> expectedIds(51);
    std::iota(expectedIds.begin(), expectedIds.end(), 1);
    EXPECT_EQ(spriteIds(), expectedIds);
    for (int row = 1; row <= 10; ++row) {
        for (int column = 1; column <= 5; ++column) {
            const SpriteId block = paddle() + 5 * (row - 1) + column;
            EXPECT_EQ(canvas().spriteLeft(block), 80 + 96 * (column - 1)) << "block " << block;
            EXPECT_EQ(canvas().spriteTop(block), 88 + 16 * (row - 1)) << "block " << block;
            EXPECT_EQ(canvas().spriteWidth(block), 96) << "block " << block;
        }
    }
    // The grid covers x 80 to 559 and y 88 to 247; neighbours touch without gap or overlap.
    EXPECT_EQ(canvas().spriteLeft(51) + canvas().spriteWidth(51) - 1, 559);
    EXPECT_EQ(canvas().spriteTop(51) + canvas().spriteHeight(51) - 1, 247);
    for (const Sprite& sprite : canvas().sprites())
        EXPECT_TRUE(sprite.visible) << sprite.id;
}

TEST_F(GameTest, theBoardAfterGameOverKeepsCounting)
{
    launch();
    ASSERT_EQ(ball(), 52);
    loseBall();

    std::vector<SpriteId> expectedIds(51);
    std::iota(expectedIds.begin(), expectedIds.end(), 53);
    EXPECT_EQ(spriteIds(), expectedIds);
    EXPECT_EQ(paddle(), 53);
    EXPECT_EQ(canvas().spriteLeft(53), 308);
    EXPECT_EQ(canvas().spriteTop(53), 480);
    EXPECT_EQ(canvas().spriteLeft(103), 464);
    EXPECT_EQ(canvas().spriteTop(103), 232);
    // No ball: the old id names nothing until the next launch.
    EXPECT_EQ(ball(), 52);
    EXPECT_FALSE(canvas().exists(52));

    launch();
    EXPECT_EQ(ball(), 104);
}
