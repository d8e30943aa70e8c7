/*
 * Finds the paddle, the blocks and the ball in a grabbed image by colour alone. The paddle is
 * matched by exact colours on one row, a block by the mean colour of a small patch, and the ball
 * by collecting grey pixels over the whole image. The functions keep no state, so each result
 * describes just the image passed in.
 */
#include "tests/e2e/BoardReading.h"

#include <algorithm>
#include <cstdlib>

namespace e2e {
namespace {

// A 20 x 20 disc shows about 300 pixels; a ball half hidden behind nothing still shows far more than this.
constexpr int ballMinimumPixels = 40;
// How far a block face may stray from its nominal colour: the face is mottled and compressed.
constexpr int blockTolerance = 24;

// Grey means channels at most 12 apart and not near white: (200, 205, 210) passes with a spread of
// 10, (250, 250, 250) fails on brightness.
bool isGrey(std::uint32_t rgb)
{
    const Colour colour = Colour::of(rgb);
    const int high = std::max({colour.red, colour.green, colour.blue});
    const int low = std::min({colour.red, colour.green, colour.blue});
    return high - low <= 12 && high < 245;
}

} // namespace

int Colour::distanceTo(const Colour& other) const
{
    return std::max({std::abs(red - other.red), std::abs(green - other.green), std::abs(blue - other.blue)});
}

std::optional<int> paddleLeft(const Image& canvas, int row)
{
    // The bound keeps the right border's column inside the image: at a width of 688 the last x
    // tried is 616.
    for (int x = 0; x + paddleWidth <= canvas.width; ++x) {
        if (Colour::of(canvas.at(x, row)) == paddleBorder && Colour::of(canvas.at(x + 1, row)) == paddleFace &&
            Colour::of(canvas.at(x + paddleWidth - 1, row)) == paddleBorder) {
            return x;
        }
    }
    return std::nullopt;
}

bool blockStands(const Image& canvas, int row, int column)
{
    // An 8 x 4 patch around the block's middle, clear of its edges. For row 0, column 0 it starts
    // at 80 + 48 - 4 = 124 and 88 + 8 - 2 = 94.
    const Rect face{firstBlock.x + column * firstBlock.width + firstBlock.width / 2 - 4,
                    firstBlock.y + row * firstBlock.height + firstBlock.height / 2 - 2, 8, 4};
    return meanColour(canvas, face).distanceTo(blockFace) <= blockTolerance;
}

int standingBlocks(const Image& canvas)
{
    int count = 0;
    for (int row = 0; row < boardRows; ++row) {
        for (int column = 0; column < boardColumns; ++column) {
            count += blockStands(canvas, row, column) ? 1 : 0;
        }
    }
    return count;
}

int ballPixelCount(const Image& canvas)
{
    return static_cast<int>(std::ranges::count_if(canvas.pixels, isGrey));
}

std::optional<Point> ballCentre(const Image& canvas)
{
    double sumX = 0;
    double sumY = 0;
    int count = 0;
    for (int y = 0; y < canvas.height; ++y) {
        for (int x = 0; x < canvas.width; ++x) {
            if (isGrey(canvas.at(x, y))) {
                sumX += x;
                sumY += y;
                ++count;
            }
        }
    }
    // Also keeps a count of zero from reaching the division below.
    if (count < ballMinimumPixels)
        return std::nullopt;
    // Averages pixel indices, so a disc covering columns 300 to 319 is centred at 309.5.
    return Point{sumX / count, sumY / count};
}

Colour meanColour(const Image& image, const Rect& area)
{
    long red = 0;
    long green = 0;
    long blue = 0;
    for (int y = area.y; y < area.y + area.height; ++y) {
        for (int x = area.x; x < area.x + area.width; ++x) {
            const Colour colour = Colour::of(image.at(x, y));
            red += colour.red;
            green += colour.green;
            blue += colour.blue;
        }
    }
    // An empty area divides by 1 and comes out as black.
    const long count = std::max(1L, static_cast<long>(area.width) * area.height);
    return {static_cast<int>(red / count), static_cast<int>(green / count), static_cast<int>(blue / count)};
}

} // namespace e2e
