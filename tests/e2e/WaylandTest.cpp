// What only a Wayland compositor shows of the game: the app id that names its desktop entry, held keys that
// come with the focus, and an output scaled by a fraction. The core cases run here too, in the table of
// CoreCasesTest.cpp.
#include "tests/e2e/BoardReading.h"
#include "tests/e2e/WaylandHarness.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <iostream>
#include <thread>

namespace e2e {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto patience = 10s;

std::string temporaryTrailPath(const std::string& name)
{
    return (std::filesystem::temp_directory_path() / ("zelvor-wayland-trail-" + name + ".ppm")).string();
}

struct Game {
    pid_t pid = 0;
    WaylandWindow window;
};

class WaylandGameTest : public ::testing::Test {
protected:
    void SetUp() override { m_harness.emplace(); }

    void TearDown() override
    {
        // A failed test leaves a picture of the last game's field.
        if (!HasFailure() || !m_harness || m_lastGame.pid == 0)
            return;
        const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
        const auto path = std::filesystem::temp_directory_path() /
                          ("zelvor-wayland-" + std::string(test->test_suite_name()) + "." + test->name() + ".ppm");
        try {
            if (canvas(m_lastGame).savePpm(path.string()))
                std::cerr << "the game's field at the end of the test: " << path.string() << "\n";
        } catch (const std::exception&) {
            // Nothing is on the screen any more to keep.
        }
        std::cerr << "the compositor said: " << wayland().compositorLog() << "\n";
    }

    WaylandHarness& wayland() { return *m_harness; }

    // Starts the game, silent unless `extraEnv` says otherwise, and waits until its window has the focus
    // and shows the board.
    Game startGame(const ProcessRunner::Environment& extraEnv = {})
    {
        ProcessRunner::Environment environment{{"SDL_AUDIODRIVER", "dummy"}};
        environment.insert(environment.end(), extraEnv.begin(), extraEnv.end());
        Game game;
        game.pid = wayland().launch(ZELVOR_BINARY, {}, environment);
        m_lastGame = game;
        const bool shown = WaylandHarness::waitUntil(
            [&] {
                const std::vector<WaylandWindow> windows = wayland().windows(game.pid);
                if (windows.empty() || !windows.front().focused)
                    return false;
                game.window = windows.front();
                return paddleLeft(canvas(game)) == paddleStartLeft;
            },
            patience);
        m_lastGame = game;
        EXPECT_TRUE(shown) << "the game showed no board in a window with the focus; it said: "
                           << wayland().capturedStderr(game.pid);
        return game;
    }

    Image canvas(const Game& game)
    {
        const Rect& content = game.window.content;
        return wayland().grab({content.x, content.y, canvasArea.width, canvasArea.height});
    }

    std::optional<int> paddleNow(const Game& game)
    {
        const Rect& content = game.window.content;
        return paddleLeft(wayland().grab({content.x, content.y + paddleMiddleRow, canvasArea.width, 1}), 0);
    }

    std::optional<Point> launchBall(const Game& game)
    {
        wayland().tapKey("space");
        std::optional<Point> seen;
        WaylandHarness::waitUntil([&] { return (seen = ballCentre(canvas(game))).has_value(); }, patience);
        return seen;
    }

    // The game's second window: the message box, once the compositor shows it.
    std::optional<WaylandWindow> waitForMessageBox(const Game& game)
    {
        std::optional<WaylandWindow> box;
        WaylandHarness::waitUntil(
            [&] {
                const std::vector<WaylandWindow> windows = wayland().windows(game.pid);
                if (windows.size() > 1)
                    box = windows.back();
                return box.has_value();
            },
            patience);
        return box;
    }

private:
    std::optional<WaylandHarness> m_harness;
    Game m_lastGame;
};

TEST_F(WaylandGameTest, theWindowAndItsGameOverBoxCarryTheDesktopEntryAsTheirAppId)
{
    const Game game = startGame();
    ASSERT_NE(game.window.id, 0);
    // The desktop finds the entry, and with it the icon, by the app id; the entry's name is a setting of
    // the program, not the name its binary happens to have (this one is the traced build's).
    const std::filesystem::path entry =
        std::filesystem::path(ZELVOR_DESKTOP_ENTRIES) / (game.window.appId + ".desktop.in");
    EXPECT_TRUE(std::filesystem::exists(entry))
        << "no desktop entry is named by the app id \"" << game.window.appId << "\"";

    ASSERT_TRUE(launchBall(game).has_value());
    const std::optional<WaylandWindow> box = waitForMessageBox(game);
    ASSERT_TRUE(box.has_value()) << "no game-over box";
    EXPECT_EQ(box->appId, game.window.appId) << "the box belongs to another desktop entry than the game";
}

TEST_F(WaylandGameTest, arrowPressedElsewhereAndStillHeldWhenTheWindowHasTheFocusAgainMovesThePaddle)
{
    const Game game = startGame();
    ASSERT_NE(game.window.id, 0);
    const auto gameFocused = [&](bool focused) {
        return WaylandHarness::waitUntil(
            [&] {
                const std::optional<WaylandWindow> now = wayland().window(game.window.id);
                return now && now->focused == focused;
            },
            patience);
    };

    // The focus goes to an empty workspace, the arrow goes down there, and the focus comes back with it
    // still held: no key event tells the game of it, only the list of held keys that comes with the focus.
    // The arrows steer once a ball is in play, so the ball is launched then, with the arrow still down:
    // however fast the ball, it is in play as long as the test looks.
    wayland().command("workspace 2");
    ASSERT_TRUE(gameFocused(false));
    const pid_t holder = wayland().holdKey("Right", 2500ms);
    std::this_thread::sleep_for(500ms); // wtype's keyboard is in place and the key is down
    wayland().command("workspace 1");
    const bool focusedAgain = gameFocused(true);
    EXPECT_TRUE(launchBall(game).has_value());
    const bool moved =
        WaylandHarness::waitUntil([&] { return paddleNow(game).value_or(0) > paddleStartLeft; }, 700ms, 1ms);
    EXPECT_EQ(wayland().waitForExit(holder, patience, ProcessRunner::OnTimeout::Terminate), 0)
        << "wtype could not hold the key";

    ASSERT_TRUE(focusedAgain);
    EXPECT_TRUE(moved) << "the paddle stayed at " << paddleNow(game).value_or(-1)
                       << "; the game said: " << wayland().capturedStderr(game.pid);
}

TEST_F(WaylandGameTest, theFlyingBallLeavesNoTrailOnAnOutputScaledByAQuarter)
{
    constexpr double scale = 1.25;
    wayland().command("output * scale 1.25");
    const pid_t game = wayland().launch(ZELVOR_BINARY, {}, {{"SDL_AUDIODRIVER", "dummy"}});
    std::optional<WaylandWindow> window;
    ASSERT_TRUE(WaylandHarness::waitUntil(
        [&] {
            const std::vector<WaylandWindow> windows = wayland().windows(game);
            if (!windows.empty() && windows.front().focused)
                window = windows.front();
            return window.has_value();
        },
        patience));
    // Floating where its edges fall inside output pixels, as a window a player moved may.
    wayland().command("[con_id=" + std::to_string(window->id) + "] floating enable, move position 3 3");
    std::this_thread::sleep_for(500ms); // the board is drawn
    window = wayland().window(window->id);
    ASSERT_TRUE(window.has_value());
    const Rect field{window->content.x, window->content.y, canvasArea.width, canvasArea.height};

    // Now and then in the ball's flight the game stands still: the screen as the compositor kept it,
    // redrawing only what the game said had changed, against the screen redrawn whole from the game's
    // last picture.
    wayland().tapKey("space");
    for (int look = 0; look < 10; ++look) {
        std::this_thread::sleep_for(90ms);
        kill(game, SIGSTOP);
        const Image kept = wayland().grab(field, scale);
        // Moved away and back, the window is drawn afresh, all of it.
        wayland().command("[con_id=" + std::to_string(window->id) + "] move position 4 4");
        std::this_thread::sleep_for(50ms);
        wayland().command("[con_id=" + std::to_string(window->id) + "] move position 3 3");
        std::this_thread::sleep_for(100ms);
        const Image redrawn = wayland().grab(field, scale);
        kill(game, SIGCONT);

        ASSERT_EQ(kept.pixels.size(), redrawn.pixels.size());
        int stale = 0;
        for (std::size_t i = 0; i < kept.pixels.size(); ++i)
            stale += kept.pixels[i] != redrawn.pixels[i];
        EXPECT_EQ(stale, 0) << "pixels of the ball's path left on the screen at look " << look;
        if (stale > 0) {
            kept.savePpm(temporaryTrailPath("kept"));
            redrawn.savePpm(temporaryTrailPath("redrawn"));
        }
    }
}

} // namespace
} // namespace e2e
