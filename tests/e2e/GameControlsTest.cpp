#include "tests/e2e/GameSession.h"

#include <QImage>
#include <X11/keysym.h>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace e2e {
namespace {

constexpr Rect labelBox{5, 498, 312, 16};
// The link's box reaches past the client area's right edge at 689; this is the part of it that shows.
constexpr Rect visibleLinkBox{435, 498, 254, 16};
constexpr Colour black{0, 0, 0};
constexpr Colour hoverColour{10, 36, 106};
constexpr int handHotX = 6;
constexpr int handHotY = 1;

int countOf(const Image& image, const Colour& colour)
{
    return static_cast<int>(
        std::ranges::count_if(image.pixels, [&](std::uint32_t pixel) { return Colour::of(pixel) == colour; }));
}

// The canvas's sky blue, streaks and all: blue well above red, as nothing else under the canvas is.
bool looksLikeSky(std::uint32_t pixel)
{
    const Colour colour = Colour::of(pixel);
    return colour.blue > 200 && colour.blue - colour.red > 60;
}

// The cursor as the game ships it, premultiplied as the X server keeps cursor images.
Image shippedHandCursor()
{
    const QImage image =
        QImage(QStringLiteral(ZELVOR_ASSETS "/hand-cursor.png")).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    Image cursor{image.width(), image.height(), {}};
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
        cursor.pixels.insert(cursor.pixels.end(), row, row + image.width());
    }
    return cursor;
}

std::vector<std::string> linesOf(const std::string& path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// A stand-in for the desktop's opener, first on PATH: it writes each call's arguments, bracketed, as one line,
// the toolkit settings it inherited that the game makes for itself alone, and the descriptors it inherited.
struct FakeOpener {
    static inline int made = 0;
    std::string folder = temporaryPath("opener-" + std::to_string(++made));
    std::string log = folder + "/calls";
    std::string settingsLog = folder + "/settings";
    std::string descriptorLog = folder + "/descriptors";

    FakeOpener()
    {
        std::filesystem::create_directories(folder);
        const std::string script = folder + "/xdg-open";
        // ls lists what it was started with, and the folder it reads them from.
        std::ofstream(script) << "#!/bin/sh\nls -l /proc/self/fd > '" << descriptorLog
                              << "'\nenv | grep -E '^(QT_NO_GLIB|QT_XCB_NO_MITSHM|FC_LANG)=' >> '" << settingsLog
                              << "'\nfor argument in \"$@\"; do printf '[%s]' \"$argument\"; done >> '" << log
                              << "'\necho >> '" << log << "'\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    }
    ProcessRunner::Environment environment() const
    {
        const char* path = std::getenv("PATH");
        return {{"PATH", folder + ":" + (path ? path : "/usr/bin:/bin")}};
    }
    std::vector<std::string> calls() const { return linesOf(log); }
    std::vector<std::string> inheritedSettings() const { return linesOf(settingsLog); }
    // The descriptors the last call inherited beyond the standard streams, each as "number -> what".
    std::vector<std::string> inheritedDescriptors() const
    {
        static const std::regex listFolder("/proc/[0-9]+/fd");
        std::vector<std::string> found;
        for (const std::string& line : linesOf(descriptorLog)) {
            const std::size_t arrow = line.find(" -> ");
            if (arrow == std::string::npos)
                continue;
            const std::size_t start = line.rfind(' ', arrow - 1) + 1;
            const int number = std::stoi(line.substr(start, arrow - start));
            if (number > 2 && !std::regex_match(line.substr(arrow + 4), listFolder))
                found.push_back(line.substr(start));
        }
        return found;
    }
};

using GameControlsTest = GameTest;

TEST_F(GameControlsTest, drawsTheKeyHelpLineInDarkTextBesideThePlayField)
{
    const Game game = startGame();
    ASSERT_NE(game.window, NoWindow);

    const Image label = x().grab(game.window, labelBox);
    int darkLeft = 0;
    int darkRight = 0;
    for (int y = 0; y < label.height; ++y) {
        for (int x = 0; x < label.width; ++x) {
            const Colour colour = Colour::of(label.at(x, y));
            if (std::max({colour.red, colour.green, colour.blue}) < 96)
                ++(x < label.width / 2 ? darkLeft : darkRight);
        }
    }
    // Both halves of the line: the launch key on the left, the arrows after the wide gap on the right.
    EXPECT_GT(darkLeft, 50);
    EXPECT_GT(darkRight, 50);
    EXPECT_EQ(std::ranges::count_if(label.pixels, looksLikeSky), 0) << "the play field shows under the label";
}

TEST_F(GameControlsTest, theHelpLineShowsWholeInALargerInterfaceFont)
{
    // An 11-point interface font, as desktops commonly set it, through the toolkit's own option.
    const std::string styleSheet = temporaryPath("larger-font.qss");
    std::ofstream(styleSheet) << "QWidget { font-size: 11pt; }\n";
    const Game game = startGame({}, {}, {"-stylesheet", styleSheet});
    ASSERT_NE(game.window, NoWindow);

    // The whole line from the label's left to the link's box: the text runs on past the label's box at
    // 317, and ends before the link.
    const Image line = x().grab(game.window, {0, labelBox.y, visibleLinkBox.x, labelBox.height});
    std::vector<int> darkColumns;
    for (int x = 0; x < line.width; ++x) {
        for (int y = 0; y < line.height; ++y) {
            const Colour colour = Colour::of(line.at(x, y));
            if (std::max({colour.red, colour.green, colour.blue}) < 96) {
                darkColumns.push_back(x);
                break;
            }
        }
    }
    ASSERT_FALSE(darkColumns.empty());
    EXPECT_GT(darkColumns.back(), labelBox.x + labelBox.width + 20) << "the text is cut off at the label's box";
    EXPECT_LT(darkColumns.back(), visibleLinkBox.x - 4);
}

TEST_F(GameControlsTest, theLinkAnswersWhereALargerFontRunsTheHelpLineOverIt)
{
    // A 15-point interface font runs the help line on past the link's left edge at 435.
    const FakeOpener opener;
    const std::string styleSheet = temporaryPath("large-font.qss");
    std::ofstream(styleSheet) << "QWidget { font-size: 15pt; }\n";
    const Game game = startGame(opener.environment(), {}, {"-stylesheet", styleSheet});
    ASSERT_NE(game.window, NoWindow);
    const Rect line{0, visibleLinkBox.y, visibleLinkBox.x + visibleLinkBox.width, visibleLinkBox.height};
    // The columns with dark text: black, not the link's dark blue.
    const auto darkColumns = [&] {
        const Image shown = x().grab(game.window, line);
        std::vector<int> columns;
        for (int x = 0; x < shown.width; ++x) {
            for (int y = 0; y < shown.height; ++y) {
                const Colour colour = Colour::of(shown.at(x, y));
                if (std::max({colour.red, colour.green, colour.blue}) < 96) {
                    columns.push_back(x);
                    break;
                }
            }
        }
        return columns;
    };
    const Image hand = shippedHandCursor();
    const auto handShows = [&] {
        const CursorImage cursor = x().cursorImage();
        return cursor.xHot == handHotX && cursor.yHot == handHotY && cursor.image.pixels == hand.pixels;
    };

    // Onto the link's box where the help line lies over it, coming from the play field.
    x().movePointerTo(game.window, 300, 300);
    x().movePointerTo(game.window, visibleLinkBox.x + 2, visibleLinkBox.y + 8);
    const bool hovered =
        XHarness::waitUntil([&] { return countOf(x().grab(game.window, visibleLinkBox), hoverColour) > 0; }, patience);
    const bool pointing = XHarness::waitUntil(handShows, patience);
    // The link's text is dark blue now: what is still dark is the help line's, and it runs on into the
    // link's box, drawn whole over the link's background.
    const std::vector<int> helpLine = darkColumns();
    x().pressButton();
    const bool opened = XHarness::waitUntil([&] { return !opener.calls().empty(); }, patience);
    x().releaseButton();

    ASSERT_FALSE(helpLine.empty());
    EXPECT_GT(helpLine.back(), visibleLinkBox.x + 2) << "the help line does not reach into the link's box";
    EXPECT_TRUE(hovered) << "the link did not turn to its hover colour";
    EXPECT_TRUE(pointing) << "no hand cursor over the link";
    EXPECT_TRUE(opened) << "a press on the link opened nothing";
}

TEST_F(GameControlsTest, linkTurnsDarkBlueWhileThePointerIsOverIt)
{
    const Game game = startGame();
    ASSERT_NE(game.window, NoWindow);
    const auto link = [&] { return x().grab(game.window, visibleLinkBox); };
    EXPECT_GT(countOf(link(), black), 0);
    EXPECT_EQ(countOf(link(), hoverColour), 0);

    // Into the box from the play field, left of the text, then back out.
    x().movePointerTo(game.window, 300, 300);
    x().movePointerTo(game.window, visibleLinkBox.x + 3, visibleLinkBox.y + 8);
    EXPECT_TRUE(XHarness::waitUntil([&] { return countOf(link(), hoverColour) > 0; }, patience));
    EXPECT_EQ(countOf(link(), black), 0);

    x().movePointerTo(game.window, 300, 300);
    EXPECT_TRUE(XHarness::waitUntil([&] { return countOf(link(), hoverColour) == 0; }, patience));
    EXPECT_GT(countOf(link(), black), 0);
}

TEST_F(GameControlsTest, showsTheHandCursorOverTheLinkOnly)
{
    const Game game = startGame();
    ASSERT_NE(game.window, NoWindow);
    const Image hand = shippedHandCursor();
    const auto isHand = [&](const CursorImage& cursor) {
        return cursor.xHot == handHotX && cursor.yHot == handHotY && cursor.image.pixels == hand.pixels;
    };

    x().movePointerTo(game.window, 300, 300);
    const CursorImage overCanvas = x().cursorImage();
    x().movePointerTo(game.window, visibleLinkBox.x + 3, visibleLinkBox.y + 8);
    CursorImage overLink;
    XHarness::waitUntil([&] { return isHand(overLink = x().cursorImage()); }, patience);

    EXPECT_EQ(overLink.image.width, 32);
    EXPECT_EQ(overLink.image.height, 32);
    EXPECT_EQ(overLink.xHot, handHotX);
    EXPECT_EQ(overLink.yHot, handHotY);
    EXPECT_TRUE(isHand(overLink)) << "the cursor over the link is not the shipped hand";
    EXPECT_FALSE(isHand(overCanvas)) << "the play field shows the hand too";
}

TEST_F(GameControlsTest, leftPressAnywhereOnTheLinkOpensTheHomePage)
{
    const FakeOpener opener;
    const Game game = startGame(opener.environment());
    ASSERT_NE(game.window, NoWindow);

    // A press opens the page before the button comes up: on the text, then right of it near the client edge.
    const std::vector<std::pair<int, int>> places{{visibleLinkBox.x + 164, visibleLinkBox.y + 8},
                                                  {visibleLinkBox.x + visibleLinkBox.width - 3, visibleLinkBox.y + 3}};
    std::size_t opened = 0;
    for (const auto& [px, py] : places) {
        SCOPED_TRACE(px);
        x().movePointerTo(game.window, px, py);
        x().pressButton();
        ++opened;
        EXPECT_TRUE(XHarness::waitUntil([&] { return opener.calls().size() >= opened; }, patience));
        x().releaseButton();
    }
    EXPECT_EQ(opener.calls(), std::vector<std::string>(places.size(), "[http://zelvor.example]"));
    EXPECT_EQ(opener.inheritedSettings(), std::vector<std::string>{})
        << "the browser would start with the game's settings";

    // Another button opens nothing.
    x().click(3);
    x().click(2);
    x().movePointerTo(game.window, 300, 300);
    x().tapKey(XK_Escape);
    EXPECT_EQ(exitStatus(game), 0);
    EXPECT_EQ(opener.calls().size(), places.size());
}

TEST_F(GameControlsTest, theBrowserInheritsNoDescriptorButTheStandardStreams)
{
    const FakeOpener opener;
    const std::string recording = temporaryPath("link-sound.raw");
    ProcessRunner::Environment environment = opener.environment();
    environment.insert(environment.end(), {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", recording}});
    const Game game = startGame(environment);
    ASSERT_NE(game.window, NoWindow);
    // The first key opens the sound device, which writes to its file through a descriptor of its own.
    x().tapKey(XK_x);
    ASSERT_TRUE(XHarness::waitUntil([&] { return std::filesystem::exists(recording); }, patience));

    x().clickAt(game.window, visibleLinkBox.x + 164, visibleLinkBox.y + 8);
    ASSERT_TRUE(XHarness::waitUntil([&] { return !opener.calls().empty(); }, patience)) << "the link opened nothing";
    EXPECT_EQ(opener.inheritedDescriptors(), std::vector<std::string>{});
}

TEST_F(GameControlsTest, clickOnTheHelpLineLeavesTheFocusOnThePlayField)
{
    const Game game = startGame();
    ASSERT_NE(game.window, NoWindow);

    x().clickAt(game.window, labelBox.x + 40, labelBox.y + 8);
    EXPECT_EQ(x().activeWindow(), game.window);
    EXPECT_TRUE(launchBall(game).has_value()) << "a space after the click did not launch the ball";
}

} // namespace
} // namespace e2e
