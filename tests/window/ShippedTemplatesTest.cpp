/*
 * Compares the paddle, block and ball templates the window ships with against a table of their
 * designed settings. Each row of the table pairs a function that reads one setting as text with
 * the three expected texts, so that settings of different types share one comparison and one form
 * of failure message. A separate death test checks that asking for the row of a control that is no
 * template ends the program.
 */
#include "tests/support/FatalExit.h"
#include "window/WindowDescription.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

using namespace zelvor;

namespace {

using WindowDescription::TemplateRow;

std::string onOff(bool on)
{
    return on ? "on" : "off";
}

// Names just the two colours the design uses. A third one reads as "other", which matches no
// expected value and so fails the comparison.
std::string colourName(Rgb colour)
{
    if (colour == Rgb{0, 0, 0})
        return "black";
    if (colour == Rgb{255, 255, 255})
        return "white";
    return "other";
}

std::string resource(std::string_view path)
{
    // Writes a missing picture or sound as "none", so that it stands out in the table and in a
    // failure message.
    return path.empty() ? "none" : std::string(path);
}

// One setting as the design's table lists it: how to read it off a shipped row, and its value for
// the paddle, the block and the ball.
struct Setting {
    const char* name;
    std::function<std::string(const TemplateRow&)> read;
    // In the order paddle, block, ball, the same as the list of controls in the test below;
    // changing one order means changing the other.
    std::array<std::string, 3> designed;
};

} // namespace

// Every setting of the three templates, spelled out rather than left to the defaults: a wrong
// RotateFollow or AutoGetTransColor would otherwise change how the game plays unnoticed.
TEST(ShippedTemplates, holdTheirPicturesSoundsAndEverySettingAsDesigned)
{
    using R = const TemplateRow&;
    // A row's position has no meaning here, so new settings can go anywhere. Optional settings
    // such as the font and TransparentColor are read as "set" or "none", which is enough because
    // no template has one. TurnType is an enumeration and is compared by its number. Of the three,
    // the ball alone has AutoGetTransColor on, a zoom of 400 and type 1.
    const std::array settings{
        Setting{"picture",
                [](R r) { return resource(r.picture); },
                {":/assets/paddle.gif", ":/assets/block.jpg", ":/assets/ball.gif"}},
        Setting{"text", [](R r) { return r.settings.text; }, {"", "", ""}},
        Setting{"font", [](R r) { return r.settings.font ? "set" : "none"; }, {"none", "none", "none"}},
        Setting{"TextColor", [](R r) { return colourName(r.settings.textColor); }, {"black", "black", "black"}},
        Setting{"AutoGetTransColor", [](R r) { return onOff(r.settings.autoGetTransColor); }, {"off", "off", "on"}},
        Setting{"TransparentColor",
                [](R r) { return r.settings.transparentColor ? "set" : "none"; },
                {"none", "none", "none"}},
        Setting{"PlayGIF", [](R r) { return onOff(r.settings.playGif); }, {"on", "off", "on"}},
        Setting{"GIFDelay", [](R r) { return std::to_string(r.settings.gifDelayMs); }, {"0", "0", "0"}},
        Setting{"GIFAutoDestroy", [](R r) { return std::to_string(r.settings.gifAutoDestroy); }, {"0", "0", "0"}},
        Setting{"TrendColor", [](R r) { return colourName(r.settings.trendColor); }, {"white", "white", "white"}},
        Setting{"TrendDepth", [](R r) { return std::to_string(r.settings.trendDepth); }, {"0", "0", "0"}},
        Setting{"light", [](R r) { return std::to_string(r.settings.light); }, {"0", "0", "0"}},
        Setting{"alpha", [](R r) { return std::to_string(r.settings.alpha); }, {"0", "0", "0"}},
        Setting{"zoom", [](R r) { return std::to_string(r.settings.zoom); }, {"1000", "1000", "400"}},
        Setting{"layer", [](R r) { return std::to_string(r.settings.layer); }, {"0", "0", "0"}},
        Setting{"angle", [](R r) { return std::to_string(r.settings.angle); }, {"0", "0", "0"}},
        Setting{"RotateFollow", [](R r) { return onOff(r.settings.rotateFollow); }, {"on", "off", "off"}},
        Setting{"TurnType", [](R r) { return std::to_string(static_cast<int>(r.settings.turnType)); }, {"0", "0", "0"}},
        Setting{"ExistTime", [](R r) { return std::to_string(r.settings.existTimeMs); }, {"0", "0", "0"}},
        Setting{"CreateSound", [](R r) { return resource(r.createSound); }, {"none", "none", "none"}},
        Setting{"DestroySound", [](R r) { return resource(r.destroySound); }, {"none", ":/assets/knock.wav", "none"}},
        Setting{"CollideAllowed", [](R r) { return onOff(r.settings.collideAllowed); }, {"on", "on", "on"}},
        Setting{"CollidedSound", [](R r) { return resource(r.collidedSound); }, {"none", "none", "none"}},
        Setting{"type", [](R r) { return std::to_string(r.settings.type); }, {"0", "0", "1"}},
    };
    constexpr std::array controls{Control::PaddleTemplate, Control::BlockTemplate, Control::BallTemplate};
    // A template added to the window without a column in this table stops the test here instead of
    // going unchecked.
    ASSERT_EQ(WindowDescription::templates.size(), controls.size());
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const TemplateRow& row = WindowDescription::templateRow(controls[i]);
        // EXPECT lets the loop go on after a mismatch, so one run lists all the settings that
        // differ. The message gives the setting's name and the template's index: 0 paddle, 1
        // block, 2 ball.
        for (const Setting& setting : settings)
            EXPECT_EQ(setting.read(row), setting.designed[i]) << setting.name << " of template " << i;
    }
}

TEST(ShippedTemplatesDeathTest, askingForTheRowOfAControlThatIsNoTemplateEndsOnTheFatalPath)
{
    // gtest runs the call in a child process and checks both its exit status and its error output.
    // The pattern expects this test's own file name, so the message must point at the caller and
    // not at the place inside templateRow where the check is made. Brackets and dots are escaped
    // because the text is a regular expression.
    EXPECT_EXIT((void)WindowDescription::templateRow(Control::Canvas), testing::ExitedWithCode(fatalExitStatus),
                "assumed a sprite template control \\(window/ShippedTemplatesTest\\.cpp:");
}
