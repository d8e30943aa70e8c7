/*
 * Composes small canvases and compares the frame buffer with rows of palette characters, one
 * character per pixel. The tests set a background tile or colour, add sprites, call compose and
 * only then read the buffer, because setting up the scene does not by itself give them pixels to
 * check. They cover tiling, the fallback colour, drawing order, blending, and the list of areas
 * that compose reports as redrawn.
 */
#include "tests/support/TestCanvas.h"
#include "tests/support/TestPictures.h"
#include "tests/support/TestTemplates.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

using namespace zelvor;

namespace {

// Keys are the characters used in the picture rows, values are 0xAARRGGBB. A '.' in a row stands
// for a see-through pixel and needs no entry.
const Palette colours{{'r', 0xffff0000u}, {'g', 0xff00ff00u}, {'b', 0xff0000ffu},
                      {'y', 0xffffff00u}, {'w', 0xffffffffu}, {'k', 0xff000000u}};

// The frame as rows of palette characters, as rowsOf reads a picture.
std::vector<std::string> frameRows(const FrameBuffer& frame)
{
    // The buffer holds premultiplied pixels, so it has to be read back through the matching
    // constructor before its colours are looked up.
    return rowsOf(Picture::fromPremultiplied(frame.width(), frame.height(), frame.pixels()), colours);
}

// Shift 16 gives red, 8 green, 0 blue; for 0xff643296 they are 100, 50 and 150.
int channel(std::uint32_t pixel, int shift)
{
    return static_cast<int>((pixel >> shift) & 255);
}

} // namespace

TEST(Painting, laysTheBackgroundTileEdgeToEdgeFromTheTopLeftCorner)
{
    // 7 x 5 is no multiple of the 3 x 2 tile, so the last column and the last row show a tile cut
    // off after one pixel.
    TestCanvas test(7, 5);
    test.canvas.setBackgroundTile(pictureFromRows({"rgb", "ywk"}, colours));
    (void)test.canvas.compose();

    EXPECT_EQ(frameRows(test.canvas.frameBuffer()), rows({"rgbrgbr", "ywkywky", "rgbrgbr", "ywkywky", "rgbrgbr"}));
}

TEST(Painting, showsTheBackgroundColourWhereNoTileCoversTheCanvas)
{
    // This green is 128, not 255, and must equal the background colour set below, or the rows
    // would not match.
    const Palette withGreen{{'r', 0xffff0000u}, {'G', 0xff008000u}};
    struct Case {
        const char* what;
        std::optional<Picture> tile;
        std::vector<std::string> shown;
    };
    const std::array cases{
        Case{"no tile (it failed to decode)", std::nullopt, rows({"GGG", "GGG"})},
        Case{"a tile with see-through pixels", pictureFromRows({"r."}, withGreen), rows({"rGr", "rGr"})},
    };
    for (const Case& c : cases) {
        TestCanvas test(3, 2);
        test.canvas.setBackgroundColour({0, 128, 0});
        // Without a tile the setter is not called at all, so the canvas keeps its initial state of
        // having none.
        if (c.tile)
            test.canvas.setBackgroundTile(*c.tile);
        (void)test.canvas.compose();
        EXPECT_EQ(rowsOf(Picture::fromPremultiplied(3, 2, test.canvas.frameBuffer().pixels()), withGreen), c.shown)
            << c.what;
    }
}

TEST(Painting, drawsVisibleSpritesInListOrderThroughTheirTransparentPixels)
{
    TestCanvas test(6, 5);
    test.canvas.setBackgroundTile(pictureFromRows({"k"}, colours));
    test.canvas.createSprite(templateFromPicture(pictureFromRows({"rrr", "rrr", "rrr"}, colours), {}), 1, 1);
    test.canvas.createSprite(templateFromPicture(pictureFromRows({".b.", "bbb", ".b."}, colours), {}), 2, 2);
    // Created last and hidden: if it were drawn, the whole of row 2 would turn green.
    test.canvas.createSprite(templateFromPicture(pictureFromRows({"gggggg"}, colours), {}), 0, 2, false);
    (void)test.canvas.compose();

    EXPECT_EQ(frameRows(test.canvas.frameBuffer()), rows({
                                                        "kkkkkk",
                                                        "krrrkk",
                                                        "krrbkk",
                                                        "krbbbk",
                                                        "kkkbkk",
                                                    }));
}

TEST(Painting, blendsASpritesAlphaAndHalfTransparentPixelsOverWhatLiesBelow)
{
    // Over each background colour: white at alpha 50 (half see-through), and a picture pixel of
    // half-opaque white at alpha 0. Both show half the white and half the background.
    const std::array backgrounds{0xffff0000u, 0xff0000ffu, 0xff643296u, 0xff010203u, 0xfffe01c8u};
    // The backgrounds mix extreme channels with odd and nearly equal ones, where rounding
    // differences would show.
    for (const std::uint32_t background : backgrounds) {
        TestCanvas test(2, 1);
        test.canvas.setBackgroundTile(pictureFromRows({"c"}, {{'c', background}}));
        TemplateSettings halfSeeThrough;
        // Sprite alpha runs the other way from pixel alpha: 0 leaves the picture as it is and 100
        // hides it.
        halfSeeThrough.alpha = 50;
        test.canvas.createSprite(templateFromPicture(pictureFromRows({"w"}, colours), halfSeeThrough), 0, 0);
        test.canvas.createSprite(templateFromPicture(pictureFromRows({"h"}, {{'h', 0x80ffffffu}}), {}), 1, 0);
        (void)test.canvas.compose();

        for (int x = 0; x < 2; ++x) {
            const std::uint32_t shown = test.canvas.frameBuffer().pixels()[static_cast<std::size_t>(x)];
            // The frame itself must stay opaque, whatever was blended into it.
            EXPECT_EQ(shown >> 24, 255u);
            for (const int shift : {16, 8, 0}) {
                const int expected = (255 + channel(background, shift)) / 2;
                // One level of slack is needed because 0x80 is 128 of 255, slightly more than
                // half. White over a channel of 0 gives 128 there, while the expected value is 255
                // / 2 = 127.
                EXPECT_LE(std::abs(channel(shown, shift) - expected), 1)
                    << std::hex << "over " << background << " at x " << x << ": " << shown;
            }
        }
    }
}

TEST(Painting, aSpriteAtAlpha100IsNotDrawn)
{
    TestCanvas test(2, 1);
    test.canvas.setBackgroundTile(pictureFromRows({"k"}, colours));
    TemplateSettings invisible;
    invisible.alpha = 100;
    test.canvas.createSprite(templateFromPicture(pictureFromRows({"ww"}, colours), invisible), 0, 0);
    (void)test.canvas.compose();
    EXPECT_EQ(frameRows(test.canvas.frameBuffer()), rows({"kk"}));
}

TEST(Painting, recomposesOnlyTheAreasThatAMoveChanged)
{
    TestCanvas test(40, 20);
    test.canvas.setBackgroundTile(pictureFromRows({"k"}, colours));
    const SpriteId id = test.canvas.createSprite(templateFromPicture(pictureFromRows({"rr", "rr"}, colours), {}), 2, 2);
    const std::vector<Rect> first = test.canvas.compose();
    // A new canvas has never been drawn, so the first compose covers all of it and leaves nothing
    // dirty.
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first.front(), (Rect{0, 0, 40, 20}));
    EXPECT_FALSE(test.canvas.hasDirtyAreas());

    test.canvas.moveSpriteTo(id, 30, 10);
    const std::vector<Rect> redrawn = test.canvas.compose();
    const Rect oldPlace{2, 2, 2, 2};
    const Rect newPlace{30, 10, 2, 2};
    ASSERT_FALSE(redrawn.empty());
    // The areas may be split up, so the test asks only that none reaches outside the two places;
    // the pixel checks below show that both were really redrawn.
    for (const Rect& area : redrawn)
        EXPECT_TRUE(oldPlace.contains(area) || newPlace.contains(area)) << area.left << "," << area.top;
    const std::vector<std::string> shown = frameRows(test.canvas.frameBuffer());
    // Row 2, columns 2 and 3 are the old place: the background has to be painted back there.
    EXPECT_EQ(shown[2].substr(2, 2), "kk");
    EXPECT_EQ(shown[10].substr(30, 2), "rr");
    EXPECT_TRUE(test.canvas.compose().empty());

    // A short step: the old and the new place overlap, and are composed as one area.
    test.canvas.moveSpriteTo(id, 31, 10);
    // Columns 30 to 31 and 31 to 32 join into one area 3 wide.
    EXPECT_EQ(test.canvas.compose(), (std::vector<Rect>{{30, 10, 3, 2}}));
}
