/*
 * Tests the picture decoder from three sides. Most GIF tests describe a small picture, let
 * writeGif turn it into bytes and compare the decoded frames pixel by pixel; one spells out its
 * LZW codes by hand, so that an error shared by writer and decoder cannot hide. The last tests
 * decode the pictures built into the program and check their sizes, colours and transparency.
 * Pixels are ARGB: an expected colour wrapped in opaque has full alpha, while a bare one stands
 * for a transparent pixel that has kept its colour.
 */
#include "window/PictureDecoder.h"
#include "tests/window/GifWriter.h"
#include "window/EmbeddedData.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string_view>

using namespace zelvor;

namespace {

constexpr std::uint32_t white = 0xffffff;
constexpr std::uint32_t red = 0xff0000;
constexpr std::uint32_t green = 0x00ff00;
constexpr std::uint32_t blue = 0x0000ff;
constexpr std::uint32_t black = 0x000000;

// Sets the alpha byte to 255, so red becomes 0xffff0000.
constexpr std::uint32_t opaque(std::uint32_t rgb)
{
    return 0xff000000u | rgb;
}

std::uint32_t pixelAt(const DecodedFrame& frame, int x, int y)
{
    // The checked access throws past the end of the frame. An x beyond the width is not caught on
    // its own: it lands in a later row if there is one.
    return frame.argb.at(static_cast<std::size_t>(y) * frame.width + x);
}

TEST(GifDecoder, treatsEveryPaletteEntryOfTheTransparentColourAsTransparentAndKeepsItsColour)
{
    // Entries 0 and 2 are both white; the table says which entry, if any, the file declares transparent.
    struct Case {
        const char* what;
        int transparentIndex;
        std::array<std::uint32_t, 4> expected;
    };
    // Declaring either white entry must make both white pixels transparent, since the comparison
    // goes by colour and not by index. Index 9 lies past the four entries and names no colour, so
    // the picture stays opaque, as with -1, for which the writer leaves the transparency flag
    // unset.
    constexpr std::array cases{
        Case{"entry 0 declared", 0, {white, opaque(red), white, opaque(blue)}},
        Case{"the duplicate declared", 2, {white, opaque(red), white, opaque(blue)}},
        Case{"an entry past the colour map", 9, {opaque(white), opaque(red), opaque(white), opaque(blue)}},
        Case{"none declared", -1, {opaque(white), opaque(red), opaque(white), opaque(blue)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto gif =
            writeGif({4,
                      1,
                      {white, red, white, blue},
                      {{.width = 4, .height = 1, .indices = {0, 1, 2, 3}, .transparentIndex = c.transparentIndex}}});
        const std::vector<DecodedFrame> frames = decodeGif(gif);
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(frames[0].width, 4);
        EXPECT_EQ(frames[0].height, 1);
        EXPECT_EQ(frames[0].argb, std::vector<std::uint32_t>(c.expected.begin(), c.expected.end()));
    }
}

TEST(GifDecoder, givesEveryFrameWithItsDelayInMilliseconds)
{
    GifPicture picture{2, 1, {red, green, blue}, {}};
    // The file counts in hundredths of a second, so 7 becomes 70 ms and 150 becomes 1500 ms. A
    // delay of 0 is handed on as 0 and not raised to some minimum.
    constexpr std::array delays{0, 7, 150};
    // Frame i is filled with colour i, so a frame missing or out of order shows as a wrong colour.
    for (std::uint8_t i = 0; i < 3; ++i)
        picture.frames.push_back({.width = 2, .height = 1, .indices = {i, i}, .delayCentiseconds = delays[i]});
    const std::vector<DecodedFrame> frames = decodePicture(writeGif(picture));
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0].delayMs, 0);
    EXPECT_EQ(frames[1].delayMs, 70);
    EXPECT_EQ(frames[2].delayMs, 1500);
    EXPECT_EQ(pixelAt(frames[0], 1, 0), opaque(red));
    EXPECT_EQ(pixelAt(frames[1], 1, 0), opaque(green));
    EXPECT_EQ(pixelAt(frames[2], 1, 0), opaque(blue));
}

TEST(GifDecoder, preparesTheScreenForTheNextFrameAsTheDisposalModeSays)
{
    // A red screen; then green over the middle two pixels, disposed of as the case says; then a lone
    // blue pixel at the right end shows what the disposal left behind.
    struct Case {
        const char* what;
        int disposal;
        std::array<std::uint32_t, 4> third;
    };
    // The third frame covers the last pixel alone, so the two middle pixels show the disposal's
    // result. Mode 2 leaves them green with alpha 0, as clearing takes away the alpha but not the
    // colour; mode 3 brings back the red that the first frame drew there.
    constexpr std::array cases{
        Case{"unspecified keeps", 0, {opaque(red), opaque(green), opaque(green), opaque(blue)}},
        Case{"keep", 1, {opaque(red), opaque(green), opaque(green), opaque(blue)}},
        Case{"background clears to transparent", 2, {opaque(red), green, green, opaque(blue)}},
        Case{"previous restores", 3, {opaque(red), opaque(red), opaque(red), opaque(blue)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto gif = writeGif({4,
                                   1,
                                   {red, green, blue, white},
                                   {{.width = 4, .height = 1, .indices = {0, 0, 0, 0}, .disposal = 1},
                                    {.left = 1, .width = 2, .height = 1, .indices = {1, 1}, .disposal = c.disposal},
                                    {.left = 3, .width = 1, .height = 1, .indices = {2}, .disposal = 1}}});
        const std::vector<DecodedFrame> frames = decodeGif(gif);
        ASSERT_EQ(frames.size(), 3u);
        // This holds in all four cases: a frame's disposal happens after it is shown, so it must
        // not alter the frame itself.
        EXPECT_EQ(frames[1].argb, (std::vector<std::uint32_t>{opaque(red), opaque(green), opaque(green), opaque(red)}));
        EXPECT_EQ(frames[2].argb, std::vector<std::uint32_t>(c.third.begin(), c.third.end()));
    }
}

TEST(GifDecoder, leavesPixelsUnderTransparentPixelsOfALaterFrameAsTheyWere)
{
    const auto gif = writeGif({3,
                               1,
                               {red, green, white},
                               {{.width = 3, .height = 1, .indices = {0, 0, 0}, .transparentIndex = 2},
                                {.width = 3, .height = 1, .indices = {1, 2, 1}, .transparentIndex = 2}}});
    const std::vector<DecodedFrame> frames = decodeGif(gif);
    ASSERT_EQ(frames.size(), 2u);
    // The middle pixel of the second frame has the transparent index 2, so the opaque red of the
    // first frame shows through; it becomes neither white nor transparent.
    EXPECT_EQ(frames[1].argb, (std::vector<std::uint32_t>{opaque(green), opaque(red), opaque(green)}));
}

TEST(GifDecoder, putsTheRowsOfAnInterlacedPictureInTheirPlaces)
{
    // Row y is drawn in colour y, so a row out of place shows as a wrong colour.
    constexpr int height = 11;
    GifPicture picture{2, height, {}, {}};
    GifFrame frame{.width = 2, .height = height, .interlaced = true};
    for (int y = 0; y < height; ++y) {
        // The greys run from 0x101010 to 0xb0b0b0. None of them is black, so a row never filled
        // in, or one drawn in the map's black padding, cannot pass for a right one.
        picture.globalColours.push_back(0x101010u * static_cast<std::uint32_t>(y + 1));
        frame.indices.insert(frame.indices.end(), 2, static_cast<std::uint8_t>(y));
    }
    picture.frames.push_back(frame);
    const std::vector<DecodedFrame> frames = decodeGif(writeGif(picture));
    ASSERT_EQ(frames.size(), 1u);
    for (int y = 0; y < height; ++y) {
        EXPECT_EQ(pixelAt(frames[0], 0, y), opaque(picture.globalColours[y])) << "row " << y;
        EXPECT_EQ(pixelAt(frames[0], 1, y), opaque(picture.globalColours[y])) << "row " << y;
    }
}

TEST(GifDecoder, usesAFramesLocalColourMapAndItsTransparentEntry)
{
    // Both frames use indices 0 and 1, but in the second they mean blue and white. White is the
    // transparent entry there, so the middle pixel keeps the first frame's green. The expected
    // black is the local map's third entry.
    const auto gif = writeGif({3,
                               1,
                               {red, green},
                               {{.width = 3, .height = 1, .indices = {0, 1, 0}},
                                {.width = 3,
                                 .height = 1,
                                 .indices = {0, 1, 2},
                                 .localColours = {blue, white, black},
                                 .transparentIndex = 1}}});
    const std::vector<DecodedFrame> frames = decodeGif(gif);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].argb, (std::vector<std::uint32_t>{opaque(red), opaque(green), opaque(red)}));
    EXPECT_EQ(frames[1].argb, (std::vector<std::uint32_t>{opaque(blue), opaque(green), opaque(black)}));
}

TEST(GifDecoder, clipsAFrameThatReachesPastTheScreen)
{
    // The second frame hangs over the right and bottom edges; the third lies wholly outside.
    const auto gif =
        writeGif({3,
                  3,
                  {black, red},
                  {{.width = 3, .height = 3, .indices = std::vector<std::uint8_t>(9, 0)},
                   {.left = 2, .top = 1, .width = 3, .height = 3, .indices = std::vector<std::uint8_t>(9, 1)},
                   {.left = 5, .top = 5, .width = 2, .height = 2, .indices = std::vector<std::uint8_t>(4, 1)}}});
    const std::vector<DecodedFrame> frames = decodeGif(gif);
    ASSERT_EQ(frames.size(), 3u);
    // Of the second frame, placed at 2, 1, just its first column and first two rows fall on the 3
    // by 3 screen, which makes the pixels at 2, 1 and 2, 2 red.
    const std::vector<std::uint32_t> expected{opaque(black), opaque(black), opaque(black), opaque(black), opaque(black),
                                              opaque(red),   opaque(black), opaque(black), opaque(red)};
    for (const DecodedFrame& frame : frames) {
        EXPECT_EQ(frame.width, 3);
        EXPECT_EQ(frame.height, 3);
    }
    EXPECT_EQ(frames[1].argb, expected);
    // The third frame draws nothing visible but still counts as a frame, showing the screen as the
    // second one left it.
    EXPECT_EQ(frames[2].argb, expected);
}

TEST(GifDecoder, readsAFileWithoutGraphicControlBlocksAsOpaqueWithNoDelay)
{
    // Without the block there is no transparent index, delay or disposal mode to read, so white
    // must come out opaque even though it is entry 0.
    const auto gif =
        writeGif({2, 1, {white, red}, {{.width = 2, .height = 1, .indices = {0, 1}, .withControlBlock = false}}});
    const std::vector<DecodedFrame> frames = decodePicture(gif);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].argb, (std::vector<std::uint32_t>{opaque(white), opaque(red)}));
    EXPECT_EQ(frames[0].delayMs, 0);
}

// A GIF of four pixels in a row, red and blue, whose image data is the given codes, each written
// with the given width: the fixture spells out where the codes grow, independently of any writer.
struct Code {
    int value;
    int width;
};

std::vector<std::uint8_t> fourPixelsCodedAs(const std::vector<Code>& codes)
{
    // The bytes are the signature, a screen of 4 by 1, flags for a global map of two colours, red
    // and blue, then a frame of 4 by 1 at the origin without a local map, and last the minimum
    // code size of 2.
    std::vector<std::uint8_t> gif{'G', 'I', 'F', '8',  '9',  'a', 4, 0, 1, 0, 0x80, 0, 0, 0xff, 0,
                                  0,   0,   0,   0xff, 0x2c, 0,   0, 0, 0, 4, 0,    1, 0, 0,    2};
    std::vector<std::uint8_t> data;
    std::uint32_t bits = 0;
    int count = 0;
    for (const Code& code : codes) {
        // Packs the low bits first, as GIF does: the codes 4, 0 and 1 at three bits each fill one
        // byte with 4 + (1 << 6) = 0x44 and leave one bit for the next.
        bits |= static_cast<std::uint32_t>(code.value) << count;
        for (count += code.width; count >= 8; count -= 8, bits >>= 8)
            data.push_back(static_cast<std::uint8_t>(bits));
    }
    if (count > 0)
        data.push_back(static_cast<std::uint8_t>(bits));
    // All the data goes into a single block, so it must stay within 255 bytes. The longest case
    // here has 22 bits, which makes three.
    gif.push_back(static_cast<std::uint8_t>(data.size()));
    gif.insert(gif.end(), data.begin(), data.end());
    gif.insert(gif.end(), {0, 0x3b});
    return gif;
}

TEST(GifDecoder, readsCodesThatGrowAsTheTableFillsAndRefusesCodesItCannotKnow)
{
    // Two colours: clear is 4, end is 5, entries start at 6 and codes at three bits. The entry made
    // while reading the third code is 7, after which the next one, 8, needs four bits.
    constexpr std::uint32_t r = opaque(red);
    constexpr std::uint32_t b = opaque(blue);
    struct Case {
        const char* what;
        std::vector<Code> codes;
        std::vector<std::uint32_t> expected; // Empty: no frames.
    };
    // In the second case code 6 arrives while entry 6 is still being made; it must stand for the
    // previous string plus its own first pixel, here two reds. In the third, the clear code itself
    // is read at four bits and the next at three. A missing end code or opening clear code is
    // accepted as long as all four pixels are there. Refused are code 7 when 6 is the next entry,
    // an entry right after a clear code, which has no previous string to build on, and data that
    // stops short of the fourth pixel.
    const std::array cases{
        Case{"pixels, wider after the third code", {{4, 3}, {0, 3}, {1, 3}, {0, 3}, {1, 4}, {5, 4}}, {r, b, r, b}},
        Case{"a code for the entry being made", {{4, 3}, {0, 3}, {6, 3}, {1, 3}, {5, 4}}, {r, r, r, b}},
        Case{"a clear code narrows the codes again",
             {{4, 3}, {0, 3}, {1, 3}, {0, 3}, {4, 4}, {1, 3}, {5, 3}},
             {r, b, r, b}},
        Case{"no end code after the last pixel", {{4, 3}, {0, 3}, {1, 3}, {0, 3}, {1, 4}}, {r, b, r, b}},
        Case{"no clear code first", {{0, 3}, {1, 3}, {0, 3}, {1, 4}, {5, 4}}, {r, b, r, b}},
        Case{"a code past the table", {{4, 3}, {0, 3}, {7, 3}, {1, 3}, {5, 4}}, {}},
        Case{"an entry as the first code after a clear code", {{4, 3}, {6, 3}, {1, 3}, {5, 3}}, {}},
        Case{"the end code before the last pixel", {{4, 3}, {0, 3}, {1, 3}, {5, 3}}, {}},
        Case{"the data ending before the last pixel", {{4, 3}, {0, 3}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<DecodedFrame> frames = decodeGif(fourPixelsCodedAs(c.codes));
        // Refused data must give no frames at all, not a frame drawn in part.
        if (c.expected.empty()) {
            EXPECT_TRUE(frames.empty());
            continue;
        }
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(frames[0].argb, c.expected);
    }
}

TEST(GifDecoder, readsPicturesThatFillTheCodeTableWhetherTheWriterClearsItOrGoesOn)
{
    // Noise fills the 4096 entries of the table, from the narrowest codes (two colours) and from the
    // widest start (256); kept full, the table's last entry is used as well.
    struct Case {
        const char* what;
        int colours;
        bool clearWhenFull;
    };
    // Two colours use a minimum code size of 2, with entries from 6 on; 256 colours use 8, with
    // entries from 258 and codes of nine bits at the start. Once the table is kept full, the
    // decoder has to go on reading twelve-bit codes without adding entries.
    constexpr std::array cases{Case{"two colours, cleared", 2, true}, Case{"two colours, kept full", 2, false},
                               Case{"256 colours, cleared", 256, true}, Case{"256 colours, kept full", 256, false}};
    constexpr int side = 300;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The seed is fixed and the generator's output is set by the C++ standard, so each run
        // decodes the same noise.
        std::mt19937 random(7);
        GifPicture picture{side, side, {}, {}};
        // For indices 254 and 255 the product no longer fits 24 bits: 254 gives 0x0100fef6. The
        // writer stores the low 24 bits, and opaque sets the whole alpha byte anyway, so the
        // expected pixels still agree.
        for (int i = 0; i < c.colours; ++i)
            picture.globalColours.push_back(0x010305u * static_cast<std::uint32_t>(i));
        GifFrame frame{.width = side, .height = side, .clearWhenFull = c.clearWhenFull};
        std::vector<std::uint32_t> expected;
        for (int i = 0; i < side * side; ++i) {
            const auto index = static_cast<std::uint8_t>(random() % c.colours);
            frame.indices.push_back(index);
            expected.push_back(opaque(picture.globalColours[index]));
        }
        picture.frames.push_back(frame);
        const std::vector<DecodedFrame> frames = decodeGif(writeGif(picture));
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(frames[0].argb, expected);
    }
}

// Decodes one built-in picture that must have a single frame. A path without data throws from
// value(). A wrong frame count is reported with EXPECT, because gtest's ASSERT macros cannot be
// used in a function that returns a value; with no frames the result is an empty frame, which the
// callers' size checks then report.
DecodedFrame shipped(std::string_view path)
{
    const std::vector<DecodedFrame> frames = decodePicture(findEmbeddedData(path).value());
    EXPECT_EQ(frames.size(), 1u) << path;
    return frames.empty() ? DecodedFrame{} : frames.front();
}

TEST(ShippedPictures, decodeToTheirSizes)
{
    struct Case {
        std::string_view path;
        int width;
        int height;
    };
    // One GIF has sides of different lengths, as has the JPEG, so swapped width and height would
    // be noticed there.
    constexpr std::array cases{Case{":/assets/paddle.gif", 72, 16}, Case{":/assets/block.jpg", 96, 16},
                               Case{":/assets/ball.gif", 50, 50}, Case{":/assets/background.png", 108, 108}};
    for (const Case& c : cases) {
        const DecodedFrame frame = shipped(c.path);
        EXPECT_EQ(frame.width, c.width) << c.path;
        EXPECT_EQ(frame.height, c.height) << c.path;
        EXPECT_EQ(frame.argb.size(), static_cast<std::size_t>(c.width) * c.height) << c.path;
    }
}

TEST(ShippedPictures, paddleIsALightRedBarWithADarkRedBorderAndNoTransparentPixel)
{
    const DecodedFrame paddle = shipped(":/assets/paddle.gif");
    // Checked before the loops, whose bounds come from the decoded frame itself: an empty frame
    // would run through them without a single comparison.
    ASSERT_EQ(paddle.argb.size(), 72u * 16u);
    for (int y = 0; y < paddle.height; ++y) {
        for (int x = 0; x < paddle.width; ++x) {
            // The border is one pixel wide: columns 0 and 71, rows 0 and 15. Comparing with opaque
            // colours checks the alpha as well.
            const bool border = x == 0 || y == 0 || x == paddle.width - 1 || y == paddle.height - 1;
            ASSERT_EQ(pixelAt(paddle, x, y), border ? opaque(0xb10000) : opaque(0xff5757)) << x << ", " << y;
        }
    }
}

TEST(ShippedPictures, blockAndBackgroundAreOpaqueEverywhere)
{
    // PNG can carry alpha, so the background's full alpha is a property of that picture and not of
    // its format.
    for (std::string_view path : {":/assets/block.jpg", ":/assets/background.png"}) {
        const DecodedFrame frame = shipped(path);
        ASSERT_FALSE(frame.argb.empty()) << path;
        for (std::uint32_t pixel : frame.argb)
            ASSERT_EQ(pixel >> 24, 0xffu) << path;
    }
}

TEST(ShippedPictures, ballHasTransparentWhiteCornersAndNoPureWhiteInside)
{
    const DecodedFrame ball = shipped(":/assets/ball.gif");
    ASSERT_EQ(ball.argb.size(), 50u * 50u);
    // The expected white has no alpha set, so the corners must be transparent and still hold white
    // in their colour bits.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{49, 0}, std::pair{0, 49}, std::pair{49, 49}})
        EXPECT_EQ(pixelAt(ball, x, y), white) << x << ", " << y;
    int opaquePixels = 0;
    // Sorts the pixels into two kinds. Alpha 0 must go with white, and anything else must have
    // full alpha and a colour other than white, so half-transparent edges are refused. A white
    // pixel inside the ball would have become transparent too, as the decoder goes by colour.
    for (std::uint32_t pixel : ball.argb) {
        if (pixel >> 24 == 0) {
            EXPECT_EQ(pixel, white);
            continue;
        }
        ++opaquePixels;
        EXPECT_EQ(pixel >> 24, 0xffu);
        EXPECT_NE(pixel & 0xffffff, white);
    }
    // A disc touching all four sides covers pi/4 of the square.
    EXPECT_NEAR(opaquePixels, 2500 * 0.785, 60);
    // The centre and the middle of the top and left sides must be opaque, so the disc reaches
    // those edges.
    EXPECT_EQ(pixelAt(ball, 25, 25) >> 24, 0xffu);
    EXPECT_EQ(pixelAt(ball, 25, 0) >> 24, 0xffu);
    EXPECT_EQ(pixelAt(ball, 0, 25) >> 24, 0xffu);
}

} // namespace
