#include "tests/e2e/GameSession.h"
#include "tests/e2e/GeneratedLocales.h"

#include <X11/keysym.h>
#include <algorithm>
#include <array>

namespace e2e {
namespace {

constexpr const char* title = "Zelvor打方块小游戏-小游戏交流地址zelvor.example";
// Below the field: the help line and the part of the link that shows.
constexpr Rect textStrip{0, 496, 689, 18};
// Desktops set to languages that write Han characters in other forms, or none, and one whose encoding is
// not UTF-8. The first is the one the others are compared with.
constexpr std::array locales{"C.UTF-8", "en_US.UTF-8", "zh_CN.UTF-8", "zh_CN.GB18030", "ja_JP.UTF-8"};

// Every text of the game as the player sees it, with the window manager's title bars.
struct Look {
    Image textStrip;
    Image titleBar;
    Image messageBox;
    Image messageBoxTitleBar;
};

int differingPixels(const Image& one, const Image& other)
{
    if (one.width != other.width || one.height != other.height)
        return -1;
    int count = 0;
    for (std::size_t i = 0; i < one.pixels.size(); ++i)
        count += one.pixels[i] != other.pixels[i];
    return count;
}

// A box that has not painted yet shows the field beneath it, and shows it steadily when the machine is busy;
// once painted, its rim is the dialog's own colour all round.
bool hasPainted(const Image& box)
{
    if (box.width == 0 || box.height == 0)
        return false;
    const std::uint32_t colour = box.at(0, 0);
    for (int x = 0; x < box.width; ++x) {
        if (box.at(x, 0) != colour || box.at(x, box.height - 1) != colour)
            return false;
    }
    for (int y = 0; y < box.height; ++y) {
        if (box.at(0, y) != colour || box.at(box.width - 1, y) != colour)
            return false;
    }
    return true;
}

class LocaleTest : public GameTest {
protected:
    // The window manager's title bar over a window, read from the screen.
    Image titleBar(Window window)
    {
        const Rect frame = x().frameRect(window);
        const Rect client = x().clientRect(window);
        return x().grab(x().root(), {frame.x, frame.y, frame.width, client.y - frame.y});
    }

    // What `read` gives once it gives the same twice in a row: the icon, for one, comes a little after
    // the window.
    Image settled(const std::function<Image()>& read)
    {
        Image last = read();
        XHarness::waitUntil(
            [&] {
                Image now = read();
                const bool same = now.pixels == last.pixels && now.width == last.width;
                last = std::move(now);
                return same;
            },
            patience, 200ms);
        return last;
    }
};

TEST_F(LocaleTest, theTextsAndTitlesLookTheSameWhateverTheDesktopsLanguage)
{
    const std::string folder = generatedLocales({locales.begin(), locales.end()});
    std::vector<Look> looks;
    for (const char* locale : locales) {
        SCOPED_TRACE(locale);
        const Game game = startGame({{"LOCPATH", folder}, {"LANG", locale}, {"LC_ALL", locale}, {"LANGUAGE", ""}});
        ASSERT_NE(game.window, NoWindow);
        // Both title properties: window managers that read only the older one show it too.
        EXPECT_EQ(x().title(game.window), title);
        EXPECT_EQ(x().legacyTitle(game.window), title);

        Look look;
        look.textStrip = settled([&] { return x().grab(game.window, textStrip); });
        look.titleBar = settled([&] { return titleBar(game.window); });
        ASSERT_TRUE(launchBall(game).has_value());
        const Window box = waitForMessageBox(game);
        ASSERT_NE(box, NoWindow) << "no game-over box";
        ASSERT_TRUE(XHarness::waitUntil([&] { return x().activeWindow() == box; }, patience));
        EXPECT_EQ(x().legacyTitle(box), gameOverTitle);
        ASSERT_TRUE(XHarness::waitUntil([&] { return hasPainted(x().grab(box)); }, patience))
            << "the game-over box shows no face of its own";
        look.messageBox = settled([&] { return x().grab(box); });
        look.messageBoxTitleBar = settled([&] { return titleBar(box); });
        looks.push_back(std::move(look));
        x().tapKey(XK_Return);
        ASSERT_TRUE(XHarness::waitUntil([&] { return x().activeWindow() == game.window; }, patience));
        x().tapKey(XK_Escape);
        EXPECT_EQ(exitStatus(game), 0);
    }

    const auto compare = [&](const char* what, Image Look::*part) {
        for (std::size_t i = 1; i < looks.size(); ++i) {
            const Image& reference = looks.front().*part;
            const Image& seen = looks[i].*part;
            const int differing = differingPixels(reference, seen);
            if (differing == 0)
                continue;
            const std::string name = std::string(what) + "-" + locales[i];
            reference.savePpm(temporaryPath(std::string(what) + "-" + locales.front() + ".ppm"));
            seen.savePpm(temporaryPath(name + ".ppm"));
            ADD_FAILURE() << "the " << what << " under " << locales[i] << " is not as under " << locales.front() << ": "
                          << (differing < 0 ? "its size differs" : std::to_string(differing) + " pixels differ") << " ("
                          << seen.width << " x " << seen.height << " against " << reference.width << " x "
                          << reference.height << "); both are in " << temporaryPath("");
        }
    };
    compare("help line and link", &Look::textStrip);
    compare("title bar", &Look::titleBar);
    compare("game-over box", &Look::messageBox);
    compare("game-over box's title bar", &Look::messageBoxTitleBar);
}

} // namespace
} // namespace e2e
