#pragma once

#include "game/Rules.h"
#include "tests/e2e/XHarness.h"

#include <cstdint>
#include <optional>

// Reads the game's board from a grab of its canvas, the way a player looks at it: the paddle by its dark red
// border, the blocks by their blue faces, the ball as the only grey thing on a sky-blue field.
namespace e2e {

// The game's numbers that the end-to-end cases read from the game's own home for them.
using zelvor::blocksOnBoard;
using zelvor::boardColumns;
using zelvor::boardRows;
using zelvor::gameOverTitle;
using zelvor::launchDraws;
using zelvor::launchHeadingBase;
using zelvor::paddleIntervalMs;
using zelvor::paddleStep;

struct Colour {
    int red = 0;
    int green = 0;
    int blue = 0;

    static Colour of(std::uint32_t rgb) { return {int(rgb >> 16 & 0xff), int(rgb >> 8 & 0xff), int(rgb & 0xff)}; }
    // The largest difference of one channel.
    int distanceTo(const Colour& other) const;
    bool operator==(const Colour&) const = default;
};

struct Point {
    double x = 0;
    double y = 0;
};

inline constexpr Rect canvasArea{0, 0, 688, 496};
inline constexpr Colour paddleBorder{177, 0, 0};
inline constexpr Colour paddleFace{255, 87, 87};
inline constexpr Colour blockFace{109, 152, 208};
inline constexpr int paddleWidth = 72;
inline constexpr int paddleTop = 480;
inline constexpr int paddleHeight = 16;
inline constexpr Rect firstBlock{80, 88, 96, 16};

inline constexpr int paddleMiddleRow = paddleTop + paddleHeight / 2;
// The paddle starts centred on the bottom edge, its left truncated.
inline constexpr int paddleStartLeft = (canvasArea.width - paddleWidth) / 2;
// The first row of pixels below the board's blocks.
inline constexpr int belowTheGrid = firstBlock.y + boardRows * firstBlock.height;
// The first launch of every run flies at the heading of the generator's first draw, so it always knocks
// out the same block: the second one of the lowest row.
inline constexpr int firstHitRow = boardRows - 1;
inline constexpr int firstHitColumn = 1;

// The left edge of the paddle, read from its border on the paddle's middle row (row `row` of the image);
// nothing when no paddle of the right width stands there.
std::optional<int> paddleLeft(const Image& canvas, int row = paddleMiddleRow);
// The blocks whose face still shows in the middle of their place, counted over the whole grid.
int standingBlocks(const Image& canvas);
bool blockStands(const Image& canvas, int row, int column);
// The ball's grey pixels; the board without a ball has none.
int ballPixelCount(const Image& canvas);
// The centre of the ball's grey pixels, once enough of the ball shows to tell where it is.
std::optional<Point> ballCentre(const Image& canvas);
// The mean colour of an area.
Colour meanColour(const Image& image, const Rect& area);

} // namespace e2e
