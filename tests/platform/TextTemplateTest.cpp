/*
 * Checks text rendered into a template picture. Both tests go through textPicture, which renders
 * the text to a decoded frame, lets prepareTemplateFrames take the transparent colour from it, and
 * returns the first picture. They judge that picture by its size, its pixels and its opaque count
 * instead of comparing it with a stored image, so the thresholds are loose.
 */
#include "canvas/SpriteTemplate.h"
#include "qt/platform/TextRendering.h"

#include <array>
#include <gtest/gtest.h>

using namespace zelvor;

namespace {

// The picture a template with this text holds, its top-left pixel's colour taken as transparent.
Picture textPicture(const std::optional<FontDescription>& font, Rgb colour, std::string_view text = "Zelvor 方块")
{
    TemplateSettings settings;
    settings.autoGetTransColor = true;
    const DecodedFrame rendered = renderText(text, font, colour);
    const std::vector<PictureFrame> frames = prepareTemplateFrames({&rendered, 1}, settings);
    // Without frames, an empty Picture comes back, so the callers' isEmpty assertions fail instead
    // of front() being called on an empty vector.
    return frames.empty() ? Picture() : frames.front().picture;
}

int opaquePixels(const Picture& picture)
{
    int count = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            count += picture.isOpaque(x, y);
    }
    return count;
}

TEST(TextTemplate, theTextStaysVisibleInItsOwnColourWhenTheTopLeftColourIsTransparent)
{
    constexpr std::array colours{Rgb{0, 0, 0}, Rgb{255, 255, 255}, Rgb{255, 0, 0}, Rgb{10, 36, 106}};
    for (const Rgb colour : colours) {
        const Picture picture = textPicture(std::nullopt, colour);
        SCOPED_TRACE(testing::Message() << int(colour.red) << ", " << int(colour.green) << ", " << int(colour.blue));
        ASSERT_FALSE(picture.isEmpty());
        EXPECT_FALSE(picture.isOpaque(0, 0)) << "the background is the transparent colour";
        EXPECT_GT(opaquePixels(picture), 50) << "the text is gone";
        // Where the text covers a pixel fully, it shows the text's colour.
        const std::uint32_t solid = 0xff000000u | (std::uint32_t{colour.red} << 16) | (colour.green << 8) | colour.blue;
        int solidPixels = 0;
        for (const std::uint32_t pixel : picture.pixels()) {
            // Pixels with an alpha below 255 are skipped, since partly covered edges need not
            // carry the plain colour. For {10, 36, 106} the expected value is 0xff0a246a.
            if (pixel >> 24 == 255) {
                EXPECT_EQ(pixel, solid);
                ++solidPixels;
            }
        }
        // Without this count the loop above would also pass for a picture with no solid pixel.
        EXPECT_GT(solidPixels, 10);
    }
}

TEST(TextTemplate, theFontIsAFullDescriptionOfSizeWeightAndSlant)
{
    const Rgb black{0, 0, 0};
    const Picture plain = textPicture(FontDescription{.pointSize = 12}, black);
    const Picture large = textPicture(FontDescription{.pointSize = 24}, black);
    const Picture bold = textPicture(FontDescription{.pointSize = 12, .weight = 700}, black);
    const Picture italic = textPicture(FontDescription{.pointSize = 12, .italic = true}, black);
    ASSERT_FALSE(plain.isEmpty());
    // Twice the point size need only give more than one and a half times the height. The division
    // is in whole numbers, so a plain height of 21 asks for more than 31.
    EXPECT_GT(large.height(), plain.height() * 3 / 2);
    EXPECT_GT(large.width(), plain.width() * 3 / 2);
    // Bold must cover over a tenth more: 200 plain pixels ask for more than 220.
    EXPECT_GT(opaquePixels(bold), opaquePixels(plain) * 11 / 10) << "bold strokes are heavier";
    EXPECT_NE(italic, plain) << "the slant changes the picture";
    EXPECT_EQ(textPicture(std::nullopt, black), textPicture(FontDescription{}, black))
        << "a description that names nothing is the default user-interface font";
}

} // namespace
