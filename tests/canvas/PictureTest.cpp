/*
 * Checks the path from decoded frames to the picture a sprite shows. Decoded pixels become
 * template frames with their transparent colour removed; a template frame is then mirrored,
 * recoloured, zoomed or turned as the settings ask. Some tests call a single transform and others
 * go through the canvas or prepareSpritePicture, where the order of the transforms matters. Small
 * pictures are written as rows of palette characters, with '.' for a transparent pixel.
 */
#include "canvas/PictureTransforms.h"
#include "canvas/SpriteTemplate.h"
#include "tests/support/TestCanvas.h"
#include "tests/support/TestPictures.h"
#include "tests/support/TestTemplates.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

using namespace zelvor;

namespace {

const Palette colours{{'r', 0xffff0000u}, {'g', 0xff00ff00u}, {'b', 0xff0000ffu}, {'y', 0xffffff00u}};

// Builds an opaque 0xAARRGGBB value. The channels are not masked, so they have to lie within 0 to
// 255 or they would spill into their neighbours.
std::uint32_t straightColour(int red, int green, int blue)
{
    return 0xff000000u | (std::uint32_t(red) << 16) | (std::uint32_t(green) << 8) | std::uint32_t(blue);
}

} // namespace

TEST(PreparedPicture, ballIsTwentyPixelsSquareSampledNearestNeighbourFromItsFiftyPixelPicture)
{
    TestCanvas test(688, 496);
    const SpriteTemplate ball = ballTemplate();
    const SpriteId id = test.canvas.createSprite(ball, 328, 432);

    // The template keeps reporting the size of its picture; only the sprite is scaled down, to 20
    // from 50.
    EXPECT_EQ(test.canvas.templateWidth(ball), 50);
    EXPECT_EQ(test.canvas.templateHeight(ball), 50);
    ASSERT_EQ(test.canvas.spriteWidth(id), 20);
    ASSERT_EQ(test.canvas.spriteHeight(id), 20);
    const Picture& source = ball.frames->front().picture;
    const Picture& shown = test.sprite(id).picture();
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) {
            // Pixel (x, y) shows the picture's pixel (floor(2.5 x), floor(2.5 y)), transparency included.
            EXPECT_EQ(shown.pixel(x, y), source.pixel(5 * x / 2, 5 * y / 2)) << x << "," << y;
        }
    }
}

TEST(PreparedPicture, ballCornersStayTransparentAndItsDiscOpaque)
{
    TestCanvas test(688, 496);
    const SpriteId id = test.canvas.createSprite(ballTemplate(), 0, 0);
    const Picture& shown = test.sprite(id).picture();

    // The last row and column are 19, and at size 20 the corners lie outside the disc.
    for (const auto& [x, y] : std::array<std::pair<int, int>, 4>{{{0, 0}, {19, 0}, {0, 19}, {19, 19}}})
        EXPECT_FALSE(shown.isOpaque(x, y)) << x << "," << y;
    // The disc reaches every side in the middle, as the picture's does.
    for (const auto& [x, y] : std::array<std::pair<int, int>, 5>{{{10, 0}, {0, 10}, {19, 10}, {10, 19}, {10, 10}}})
        EXPECT_TRUE(shown.isOpaque(x, y)) << x << "," << y;
}

TEST(PreparedPicture, paddleAndBlockShowTheirTemplatePicturesUnchanged)
{
    TestCanvas test(688, 496);
    const SpriteTemplate paddle = paddleTemplate();
    const SpriteTemplate block = blockTemplate();
    const SpriteId paddleId = test.canvas.createSprite(paddle, 308, 480);
    const SpriteId blockId = test.canvas.createSprite(block, 80, 88);

    EXPECT_EQ(test.canvas.spriteWidth(paddleId), 72);
    EXPECT_EQ(test.canvas.spriteHeight(paddleId), 16);
    EXPECT_EQ(test.canvas.spriteWidth(blockId), 96);
    EXPECT_EQ(test.canvas.spriteHeight(blockId), 16);
    // The paddle follows its heading, but at heading 0 nothing turns it.
    EXPECT_EQ(test.sprite(paddleId).picture(), paddle.frames->front().picture);
    EXPECT_EQ(test.sprite(blockId).picture(), block.frames->front().picture);
}

TEST(PreparedPicture, zoomRoundsEachSideToTheNearestPixel)
{
    // Zoom is in thousandths: 1000 keeps the size, and 50 at 400 gives 20.
    struct Case {
        int size;
        int zoom;
        int expected;
    };
    // Halves round up: 10 at 250 is 2.5 and gives 3, and 10 at 50 is 0.5 and gives 1. At 40 the
    // side is 0.4, which rounds to 0 and leaves the picture empty.
    constexpr std::array cases{
        Case{50, 400, 20}, Case{10, 333, 3}, Case{10, 250, 3}, Case{10, 1500, 15}, Case{10, 50, 1}, Case{10, 40, 0},
    };
    for (const Case& c : cases) {
        // Two rows of pixels, to match the height passed on the next line.
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(c.size) * 2, testGrey);
        const Picture source = Picture::fromStraightArgb(c.size, 2, pixels);
        const Picture zoomedPicture = zoomed(source, c.zoom, 1000);
        EXPECT_EQ(zoomedPicture.width(), c.expected) << c.size << " at " << c.zoom;
        EXPECT_EQ(zoomedPicture.isEmpty(), c.expected == 0) << c.size << " at " << c.zoom;
    }
}

TEST(PictureTransforms, mirrorsLeftRightTopBottomAndBoth)
{
    const Picture source = pictureFromRows({"rg.", "b.y"}, colours);
    struct Case {
        Mirror mirror;
        std::vector<std::string> expected;
    };
    const std::array cases{
        Case{Mirror::None, rows({"rg.", "b.y"})},
        Case{Mirror::LeftRight, rows({".gr", "y.b"})},
        Case{Mirror::TopBottom, rows({"b.y", "rg."})},
        Case{Mirror::Both, rows({"y.b", ".gr"})},
    };
    for (const Case& c : cases) {
        const Picture result = mirrored(source, c.mirror);
        EXPECT_EQ(rowsOf(result, colours), c.expected) << static_cast<int>(c.mirror);
        // The opaque mask follows the pixels.
        EXPECT_EQ(result.isOpaque(0, 0), c.expected[0][0] != '.') << static_cast<int>(c.mirror);
    }
}

TEST(PictureTransforms, quarterTurnsAreClockwiseAndExact)
{
    // Uneven in both directions, so that a turn the wrong way or a mirror in place of a turn gives
    // different rows.
    const Picture source = pictureFromRows({"rgb", "y.."}, colours);
    struct Case {
        int heading;
        std::vector<std::string> expected;
    };
    // At 90 the left column, read from the bottom up, becomes the top row: "yr". Headings outside
    // 0 to 359 wrap, so -90 gives the result of 270 and 360 leaves the picture alone.
    const std::array cases{
        Case{90, rows({"yr", ".g", ".b"})},  Case{180, rows({"..y", "bgr"})}, Case{270, rows({"b.", "g.", "ry"})},
        Case{-90, rows({"b.", "g.", "ry"})}, Case{360, rows({"rgb", "y.."})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rowsOf(rotated(source, c.heading), colours), c.expected) << c.heading;
}

TEST(PictureTransforms, aSlantedTurnGrowsThePictureAndKeepsEveryColourCrisp)
{
    const Picture source = pictureFromRows({"rrrrrbbbbb", "rrrrrbbbbb", "rrrrrbbbbb", "rrrrrbbbbb"}, colours);
    const Picture turned = rotated(source, 45);

    // 10 x 4 turned by 45 degrees needs 10 * cos 45 + 4 * sin 45 = 9.9 pixels each way.
    EXPECT_EQ(turned.width(), 10);
    EXPECT_EQ(turned.height(), 10);
    // Red meets blue in the middle, so a turn that blended neighbours would produce colours other
    // than these two.
    for (const std::string& row : rowsOf(turned, colours))
        EXPECT_EQ(row.find_first_not_of("rb."), std::string::npos) << row;
    // The corner of the larger square is not covered by the turned picture and has to stay
    // transparent.
    EXPECT_FALSE(turned.isOpaque(0, 0));
    EXPECT_TRUE(turned.isOpaque(5, 5));
}

TEST(PreparedPicture, mirrorsBeforeItTurnsToTheHeading)
{
    const Picture source = pictureFromRows({"rgb", "y.."}, colours);
    TemplateSettings settings;
    settings.turnType = Mirror::LeftRight;
    settings.rotateFollow = true;

    // Mirrored first, the source is "bgr", "..y", and a quarter turn gives these rows. Turning
    // first and mirroring afterwards would give "ry", "g.", "b." instead.
    EXPECT_EQ(rowsOf(prepareSpritePicture(source, settings, 90), colours), rows({".b", ".g", "yr"}));
    // With the heading at 0 only the mirror applies.
    EXPECT_EQ(rowsOf(prepareSpritePicture(source, settings, 0), colours), rows({"bgr", "..y"}));
}

TEST(PictureTransforms, trendAndBrightnessChangeEveryChannelAndLeaveTransparencyAlone)
{
    struct Case {
        const char* name;
        // A plain function pointer is enough, because the lambdas in the table capture nothing.
        Picture (*apply)(const Picture&);
        std::uint32_t from;
        std::uint32_t expected;
    };
    // Fractions are dropped: half way from 100 to 255 is 177.5 and gives 177. Brightening stops at
    // the top of the range, so 200 * 1.5 = 300 becomes 255.
    const std::array cases{
        Case{"half way to white",
             [](const Picture& p) {
                 return trended(p, {255, 255, 255}, 50);
             },
             straightColour(100, 0, 200), straightColour(177, 127, 227)},
        Case{"all the way to green",
             [](const Picture& p) {
                 return trended(p, {0, 255, 0}, 100);
             },
             straightColour(100, 0, 200), straightColour(0, 255, 0)},
        Case{"a tenth toward black",
             [](const Picture& p) {
                 return trended(p, {0, 0, 0}, 10);
             },
             straightColour(100, 0, 200), straightColour(90, 0, 180)},
        Case{"half again as bright", [](const Picture& p) { return brightened(p, 50); }, straightColour(100, 200, 0),
             straightColour(150, 255, 0)},
        Case{"half as bright", [](const Picture& p) { return brightened(p, -50); }, straightColour(100, 200, 0),
             straightColour(50, 100, 0)},
        Case{"black", [](const Picture& p) { return brightened(p, -100); }, straightColour(100, 200, 7),
             straightColour(0, 0, 0)},
    };
    for (const Case& c : cases) {
        // The second pixel is transparent and has to come back as '.', even where the trend or the
        // darkening replaces the colour entirely.
        const Picture result = c.apply(pictureFromRows({"c."}, {{'c', c.from}}));
        EXPECT_EQ(rowsOf(result, {{'c', c.expected}}), rows({"c."})) << c.name;
    }
}

TEST(PreparedPicture, appliesTrendAndBrightnessFromTheSpriteSettings)
{
    const Picture source = pictureFromRows({"c."}, {{'c', straightColour(100, 0, 200)}});
    TemplateSettings settings;
    settings.trendColor = {255, 255, 255};
    settings.trendDepth = 50;
    settings.light = 10;
    // Trend first, (177, 127, 227), then a tenth brighter.
    EXPECT_EQ(rowsOf(prepareSpritePicture(source, settings, 0), {{'c', straightColour(194, 139, 249)}}), rows({"c."}));
}

TEST(TemplateFrames, theTransparentColourComesFromTheTopLeftPixelOrFromTheSetting)
{
    const Palette decoded{{'w', 0xffffffffu}, {'r', 0xffff0000u}, {'b', 0xff0000ffu}};
    struct Case {
        const char* name;
        bool autoGetTransColor;
        std::optional<Rgb> transparentColor;
        std::vector<std::string> expected;
    };
    // White is both in the top-left corner and inside the second row, and both places become
    // transparent: the colour is matched throughout the picture, not just at the edge. When the
    // corner wins over the setting, blue stays visible.
    const std::array cases{
        Case{"top-left white, also inside", true, std::nullopt, rows({".rb", "r.r"})},
        Case{"the setting's blue", false, Rgb{0, 0, 255}, rows({"wr.", "rwr"})},
        Case{"the top-left pixel wins over the setting", true, Rgb{0, 0, 255}, rows({".rb", "r.r"})},
        Case{"no transparent colour", false, std::nullopt, rows({"wrb", "rwr"})},
    };
    for (const Case& c : cases) {
        TemplateSettings settings;
        settings.autoGetTransColor = c.autoGetTransColor;
        settings.transparentColor = c.transparentColor;
        // A single frame is enough, since the transparent colour is taken from the pixels or the
        // settings and not from a neighbouring frame.
        const DecodedFrame frames[] = {decodedFromRows({"wrb", "rwr"}, decoded)};
        const std::vector<PictureFrame> prepared = prepareTemplateFrames(frames, settings);
        ASSERT_EQ(prepared.size(), 1u) << c.name;
        EXPECT_EQ(rowsOf(prepared.front().picture, decoded), c.expected) << c.name;
    }
}

TEST(TemplateFrames, aFrameWithoutPixelsLeavesTheTemplateWithoutAPicture)
{
    TestCanvas test;
    SpriteTemplate empty;
    const DecodedFrame frames[] = {DecodedFrame{}};
    // The frame list itself is set; what is absent is a picture with any pixels.
    empty.frames = std::make_shared<const std::vector<PictureFrame>>(prepareTemplateFrames(frames, {}));

    EXPECT_EQ(test.canvas.templateWidth(empty), 0);
    // Creation still succeeds and gives a usable id, so a picture that could not be loaded leaves
    // a sprite of size 0 and not an error.
    const SpriteId id = test.canvas.createSprite(empty, 5, 5);
    EXPECT_EQ(test.canvas.spriteWidth(id), 0);
    EXPECT_EQ(test.canvas.spriteHeight(id), 0);
    // Nothing to move: forward motion does not start.
    test.canvas.startAutoForward(id, 4, 10);
    EXPECT_FALSE(test.canvas.isMoving(id));
}
