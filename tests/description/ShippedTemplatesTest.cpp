/*
 * Compares the window description's template table with a second, handwritten copy of the paddle,
 * block and ball templates. Each expected entry names its control, the test fetches the row for
 * that control, and pictures, sounds and settings are compared field by field or as a whole. A
 * deliberate change to a template therefore has to be made in both places.
 */
#include "WindowDescription.h"

#include <array>
#include <gtest/gtest.h>

namespace {

using WindowDescription::templateRow;

// One expected row. The string views point at literals, which live as long as the program, so
// nothing here owns its text.
struct ShippedTemplate {
    // The key for templateRow, so the order of the expected entries does not matter.
    Control control;
    std::string_view picture;
    std::string_view destroySound;
    TemplateSettings settings;
};

constexpr Rgb black{0, 0, 0};
constexpr Rgb white{255, 255, 255};

} // namespace

// Every setting of the three templates, spelled out in full rather than left to the defaults: a
// wrong RotateFollow or AutoGetTransColor would otherwise change how the game plays unnoticed.
TEST(ShippedTemplates, holdTheirPicturesSoundsAndEverySettingAsDesigned)
{
    // The entries differ in few settings: only the paddle has rotateFollow, only the block has
    // playGif off, and only the ball has autoGetTransColor on, a zoom of 400 and type 1. A setting
    // left out of a braced list would silently take its default, so one added to TemplateSettings
    // belongs in all three lists.
    const std::array expected{
        ShippedTemplate{Control::PaddleTemplate,
                        ":/assets/paddle.gif",
                        "",
                        {.text = "",
                         .font = std::nullopt,
                         .textColor = black,
                         .autoGetTransColor = false,
                         .transparentColor = std::nullopt,
                         .playGif = true,
                         .gifDelayMs = 0,
                         .gifAutoDestroy = 0,
                         .trendColor = white,
                         .trendDepth = 0,
                         .light = 0,
                         .alpha = 0,
                         .zoom = 1000,
                         .layer = 0,
                         .angle = 0,
                         .rotateFollow = true,
                         .turnType = Mirror::None,
                         .existTimeMs = 0,
                         .collideAllowed = true,
                         .type = 0}},
        ShippedTemplate{Control::BlockTemplate,
                        ":/assets/block.jpg",
                        ":/assets/knock.wav",
                        {.text = "",
                         .font = std::nullopt,
                         .textColor = black,
                         .autoGetTransColor = false,
                         .transparentColor = std::nullopt,
                         .playGif = false,
                         .gifDelayMs = 0,
                         .gifAutoDestroy = 0,
                         .trendColor = white,
                         .trendDepth = 0,
                         .light = 0,
                         .alpha = 0,
                         .zoom = 1000,
                         .layer = 0,
                         .angle = 0,
                         .rotateFollow = false,
                         .turnType = Mirror::None,
                         .existTimeMs = 0,
                         .collideAllowed = true,
                         .type = 0}},
        ShippedTemplate{Control::BallTemplate,
                        ":/assets/ball.gif",
                        "",
                        {.text = "",
                         .font = std::nullopt,
                         .textColor = black,
                         .autoGetTransColor = true,
                         .transparentColor = std::nullopt,
                         .playGif = true,
                         .gifDelayMs = 0,
                         .gifAutoDestroy = 0,
                         .trendColor = white,
                         .trendDepth = 0,
                         .light = 0,
                         .alpha = 0,
                         .zoom = 400,
                         .layer = 0,
                         .angle = 0,
                         .rotateFollow = false,
                         .turnType = Mirror::None,
                         .existTimeMs = 0,
                         .collideAllowed = true,
                         .type = 1}},
    };
    // The loop looks up only the controls listed above, so a fourth template would go unnoticed
    // without this count. It is an ASSERT because the comparisons mean little once the tables
    // differ in size.
    ASSERT_EQ(WindowDescription::templates.size(), expected.size());
    for (const ShippedTemplate& shipped : expected) {
        const WindowDescription::TemplateRow& row = templateRow(shipped.control);
        // Names the picture in each failure message, since the checks below are the same lines for
        // all the templates.
        SCOPED_TRACE(shipped.picture);
        EXPECT_EQ(row.picture, shipped.picture);
        // This sound and collidedSound are held to one value for all the templates, so
        // ShippedTemplate has no field for them. A template that needs its own value needs a field
        // there first.
        EXPECT_EQ(row.createSound, "");
        EXPECT_EQ(row.destroySound, shipped.destroySound);
        EXPECT_EQ(row.collidedSound, "");
        // Compares the whole struct at once, so every setting that takes part in its equality is
        // covered without being named here.
        EXPECT_EQ(row.settings, shipped.settings);
    }
}
