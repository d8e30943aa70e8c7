#pragma once

#include "canvas/Collision.h"
#include "core/Random.h"
#include "game/Game.h"
#include "tests/support/FakeHost.h"
#include "tests/support/TestTemplates.h"

#include <gtest/gtest.h>

#include <vector>

namespace zelvor {

// The sprites of the program's first boards by id, as the board's shape gives them: the first board
// is the paddle and its blocks, the first launch makes the ball, and the board after game over
// starts again with its paddle.
constexpr SpriteId blockAt(int row, int column)
{
    return firstBlockId + boardColumns * (row - 1) + (column - 1);
}
inline constexpr SpriteId lastBlockId = blockAt(boardRows, boardColumns);
inline constexpr std::size_t spritesOnBoard = 1 + blocksOnBoard;
inline constexpr SpriteId firstBallId = lastBlockId + 1;
inline constexpr SpriteId secondPaddleId = firstBallId + 1;
inline constexpr SpriteId secondLastBlockId = secondPaddleId + blocksOnBoard;
// The ball steps on the first tick at least its interval after its last step.
inline constexpr int ticksPerBallStep = (ballIntervalMs + FakeHost::tickMs - 1) / FakeHost::tickMs;

// The heading of the run's n-th launch (from 1), as the game draws it from a generator at its first
// state.
inline int launchHeadingOf(int launch)
{
    RandomGenerator random;
    int draw = 0;
    for (int i = 0; i < launch; ++i)
        draw = randomInt(random, 1, launchDraws);
    return static_cast<int>(draw + launchHeadingBase);
}

// A game started on a fake host, as a program starts: the first board is built, no ball yet, and the
// random generator at its first state.
class GameTest : public testing::Test {
protected:
    void SetUp() override
    {
        EXPECT_EQ(game.run(), 0);
        grid = {canvas().spriteLeft(firstBlockId), canvas().spriteTop(firstBlockId), canvas().spriteWidth(firstBlockId),
                canvas().spriteHeight(firstBlockId)};
    }

    SpriteCanvas& canvas() { return host.field; }
    const GameState& state() const { return game.state(); }
    SpriteId paddle() const { return state().paddleId; }
    SpriteId ball() const { return state().ballId; }

    void launch() { host.typeChar(CharacterCode::space); }
    void stepBall() { host.ticks(ticksPerBallStep); }
    // Puts the launched ball at a place with a heading; its motion goes on as it was.
    void placeBall(int left, int top, int heading)
    {
        canvas().moveSpriteTo(ball(), left, top);
        canvas().setSpriteHeading(ball(), heading);
    }
    // Where the paddle starts: centred on the bottom edge, its left truncated.
    int paddleStartLeft() { return (canvas().width() - canvas().spriteWidth(paddle())) / 2; }
    int paddleStartTop() { return canvas().height() - canvas().spriteHeight(paddle()); }
    // The grid of blocks as the first board stood when the game started: the top-left block's place
    // and size, the top of its last row and the last row of pixels it covers.
    int gridLeft() const { return grid.left; }
    int gridTop() const { return grid.top; }
    int blockWidth() const { return grid.blockWidth; }
    int blockHeight() const { return grid.blockHeight; }
    int bottomRowTop() const { return gridTop() + (boardRows - 1) * blockHeight(); }
    int gridBottom() const { return bottomRowTop() + blockHeight() - 1; }
    // Sends the ball off the right wall and down past the bottom edge, far from the paddle, and
    // ticks until the game-over box has been shown and dismissed.
    void loseBall()
    {
        const std::size_t boxes = host.messageBoxes.size();
        placeBall(668, 440, 155);
        for (int i = 0; i < 100 && host.messageBoxes.size() == boxes; ++i)
            host.tick();
        ASSERT_EQ(host.messageBoxes.size(), boxes + 1) << "the ball never crossed the bottom edge";
    }
    // Holds the arrow that brings the paddle's middle toward x, and neither when it is there.
    void steerPaddleTowards(int x)
    {
        const int paddleMiddle = canvas().spriteLeft(paddle()) + canvas().spriteWidth(paddle()) / 2;
        host.keys.releaseAll();
        if (x < paddleMiddle - 4)
            host.keys.press(VirtualKey::left);
        else if (x > paddleMiddle + 4)
            host.keys.press(VirtualKey::right);
    }
    int ballMiddle() { return canvas().spriteLeft(ball()) + canvas().spriteWidth(ball()) / 2; }
    // The ids of the sprites on the canvas, in list order.
    std::vector<SpriteId> spriteIds()
    {
        std::vector<SpriteId> ids;
        for (const Sprite& sprite : canvas().sprites())
            ids.push_back(sprite.id);
        return ids;
    }
    // Whether the ball and the paddle share an opaque pixel where they stand.
    bool ballOverlapsPaddle()
    {
        const auto& sprites = canvas().sprites();
        const Sprite* ballSprite = nullptr;
        const Sprite* paddleSprite = nullptr;
        for (const Sprite& sprite : sprites) {
            if (sprite.id == ball())
                ballSprite = &sprite;
            if (sprite.id == paddle())
                paddleSprite = &sprite;
        }
        return ballSprite && paddleSprite &&
               picturesOverlap(ballSprite->picture(), ballSprite->intLeft(), ballSprite->intTop(),
                               paddleSprite->picture(), paddleSprite->intLeft(), paddleSprite->intTop());
    }

    FakeHost host;
    Game game{host};
    struct Grid {
        int left = 0;
        int top = 0;
        int blockWidth = 0;
        int blockHeight = 0;
    } grid;
};

} // namespace zelvor
