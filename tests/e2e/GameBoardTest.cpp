/*
 * Starts a fresh game for each test, grabs its canvas once and checks that picture pixel by pixel,
 * without any key or pointer input. Each test stops early when no window appears, since there
 * would be nothing to grab. The paddle and block tests compare colours at known places; the
 * background test first shows that the pattern repeats, then ties it to the shipped image.
 */
#include "tests/e2e/GameSession.h"

#include <QImage>

namespace e2e {
namespace {

constexpr int tileSize = 108;
constexpr Colour tileMean{152, 202, 251};
// Parts of the canvas that no sprite of a fresh board covers: above the blocks, and between them and the paddle.
constexpr Rect aboveBlocks{0, 0, canvasArea.width, firstBlock.y};
constexpr Rect belowBlocks{0, belowTheGrid, canvasArea.width, paddleTop - belowTheGrid};

Image shippedTile()
{
    // RGB32 stores each pixel as one 32-bit word, which lets the rows below be read as integers;
    // its top byte is 0xff and is masked off to leave red, green and blue.
    const QImage image = QImage(QStringLiteral(ZELVOR_ASSETS "/background.png")).convertToFormat(QImage::Format_RGB32);
    Image tile{image.width(), image.height(), {}};
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            tile.pixels.push_back(row[x] & 0xffffff);
    }
    return tile;
}

using GameBoardTest = GameTest;

TEST_F(GameBoardTest, paddleStandsCentredOnTheBottomEdgeInsideItsBorder)
{
    const Game game = startGame();
    ASSERT_NE(game.window, NoWindow);
    const Image field = canvas(game);
    constexpr Rect paddle{paddleStartLeft, paddleTop, paddleWidth, paddleHeight};

    int wrongBorder = 0;
    int wrongFace = 0;
    for (int y = paddle.y; y < paddle.y + paddle.height; ++y) {
        for (int x = paddle.x; x < paddle.x + paddle.width; ++x) {
            // The border is one pixel wide: of 72 x 16 pixels, 172 belong to it and the inner 70 x
            // 14 to the face.
            const bool onBorder =
                x == paddle.x || y == paddle.y || x == paddle.x + paddle.width - 1 || y == paddle.y + paddle.height - 1;
            const Colour colour = Colour::of(field.at(x, y));
            if (onBorder && colour != paddleBorder)
                ++wrongBorder;
            if (!onBorder && colour != paddleFace)
                ++wrongFace;
        }
    }
    EXPECT_EQ(wrongBorder, 0);
    EXPECT_EQ(wrongFace, 0);
    // Nothing of the paddle beyond its 72 x 16 pixels.
    for (const auto& [x, y] : {std::pair{paddle.x - 1, 488}, {paddle.x + paddle.width, 488}, {344, paddle.y - 1}}) {
        const Colour colour = Colour::of(field.at(x, y));
        EXPECT_NE(colour, paddleBorder) << x << "," << y;
        EXPECT_NE(colour, paddleFace) << x << "," << y;
    }
}

TEST_F(GameBoardTest, fiftyBlocksStandInTenRowsOfFive)
{
    const Game game = startGame();
    ASSERT_NE(game.window, NoWindow);
    const Image field = canvas(game);

    EXPECT_EQ(standingBlocks(field), boardRows * boardColumns);
    // And none next to the grid, where a misplaced row or column would stand.
    for (int row = -1; row <= boardRows; ++row) {
        // The rows run from -1 to boardRows inclusive, so the corners are covered here and the
        // next loop needs only the real columns.
        EXPECT_FALSE(blockStands(field, row, -1)) << "row " << row;
        EXPECT_FALSE(blockStands(field, row, boardColumns)) << "row " << row;
    }
    for (int column = 0; column < boardColumns; ++column) {
        EXPECT_FALSE(blockStands(field, -1, column)) << "column " << column;
        EXPECT_FALSE(blockStands(field, boardRows, column)) << "column " << column;
    }
    EXPECT_EQ(ballPixelCount(field), 0) << "no ball before the first space";
}

TEST_F(GameBoardTest, backgroundIsTheSkyTileRepeatedFromTheTopLeftCorner)
{
    const Game game = startGame();
    ASSERT_NE(game.window, NoWindow);
    const Image field = canvas(game);

    int unlikeRight = 0;
    int unlikeBelow = 0;
    for (const Rect& free : {aboveBlocks, belowBlocks}) {
        for (int y = free.y; y < free.y + free.height; ++y) {
            // Stops while x + tileSize is still inside the strip: column 0 is compared with 108, 1
            // with 109.
            for (int x = free.x; x + tileSize < free.x + free.width; ++x)
                unlikeRight += field.at(x, y) != field.at(x + tileSize, y) ? 1 : 0;
        }
    }
    // Only one strip is compared downwards, because a step across the grid would meet blocks.
    for (int y = belowBlocks.y; y + tileSize < belowBlocks.y + belowBlocks.height; ++y) {
        for (int x = 0; x < canvasArea.width; ++x)
            unlikeBelow += field.at(x, y) != field.at(x, y + tileSize) ? 1 : 0;
    }
    EXPECT_EQ(unlikeRight, 0);
    EXPECT_EQ(unlikeBelow, 0);

    // A full 108 x 108 window holds every tile pixel once wherever it starts, so belowBlocks.y
    // need not be a multiple of 108.
    const Colour mean = meanColour(field, {0, belowBlocks.y, tileSize, tileSize});
    EXPECT_LE(mean.distanceTo(tileMean), 3) << mean.red << "," << mean.green << "," << mean.blue;

    // The first copy starts at the canvas's corner.
    const Image tile = shippedTile();
    // An image that failed to load has width 0 and stops here, before its empty pixels are read.
    ASSERT_EQ(tile.width, tileSize);
    int unlikeTile = 0;
    for (int y = 0; y < aboveBlocks.height; ++y) {
        for (int x = 0; x < tileSize; ++x)
            unlikeTile += field.at(x, y) != tile.at(x, y) ? 1 : 0;
    }
    EXPECT_EQ(unlikeTile, 0);
}

} // namespace
} // namespace e2e
