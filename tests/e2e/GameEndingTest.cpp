#include "tests/e2e/GameSession.h"

#include <X11/keysym.h>
#include <functional>

namespace e2e {
namespace {

constexpr const char* endHookLine = "zelvor-blocks: end hook ran\n";

using GameEndingTest = GameTest;

TEST_F(GameEndingTest, everyWayOfClosingEndsWithStatusZeroAndTheEndHookOnce)
{
    enum class Moment { BoardReady, BallInFlight, GameOverBoxOpen };
    struct Case {
        const char* how;
        Moment when;
        std::function<void(XHarness&, Window)> close;
    };
    const auto escape = [](XHarness& h, Window) { h.tapKey(XK_Escape); };
    const auto altF4 = [](XHarness& h, Window) { h.tapKeyCombo({XK_Alt_L, XK_F4}); };
    const auto closeBox = [](XHarness& h, Window w) { h.requestClose(w); };
    // As another program may do it, without asking the game or the window manager.
    const auto destroy = [](XHarness& h, Window w) { h.destroyWindow(w); };
    const std::vector<Case> cases{
        {"Esc", Moment::BoardReady, escape},
        {"Alt+F4", Moment::BoardReady, altF4},
        {"the close box", Moment::BoardReady, closeBox},
        {"Esc while the ball flies", Moment::BallInFlight, escape},
        {"Alt+F4 while the ball flies", Moment::BallInFlight, altF4},
        {"another program destroying the window", Moment::BoardReady, destroy},
        {"another program destroying the window under the game-over box", Moment::GameOverBoxOpen, destroy},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.how);
        const Game game = startGame();
        ASSERT_NE(game.window, NoWindow);
        if (test.when != Moment::BoardReady) {
            ASSERT_TRUE(launchBall(game).has_value());
        }
        if (test.when == Moment::GameOverBoxOpen) {
            ASSERT_NE(waitForMessageBox(game), NoWindow);
        }

        test.close(x(), game.window);
        EXPECT_EQ(exitStatus(game), 0);
        // Nothing but the traced end hook: a normal run prints nothing.
        EXPECT_EQ(x().capturedStderr(game.pid), endHookLine);
        EXPECT_EQ(x().capturedStdout(game.pid), "");
    }
}

// The line of `text` that holds `part`; empty when none does.
std::string lineWith(const std::string& text, const std::string& part)
{
    const std::size_t found = text.find(part);
    if (found == std::string::npos)
        return {};
    const std::size_t start = text.rfind('\n', found) + 1; // npos + 1 is the text's start.
    return text.substr(start, text.find('\n', found) - start);
}

TEST(GameWithoutDisplay, namesBothKindsOfDisplayInChineseAndEnglishAndEndsWithStatus255)
{
    ProcessRunner runner;
    const pid_t pid = runner.launch("env", {"-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "QT_QPA_PLATFORM",
                                            "SDL_AUDIODRIVER=dummy", ZELVOR_BINARY});

    EXPECT_EQ(runner.waitForExit(pid, std::chrono::seconds(10), ProcessRunner::OnTimeout::Terminate), 255);
    const std::string said = runner.capturedStderr(pid);
    EXPECT_NE(said.find("运行时出错!"), std::string::npos) << said;
    EXPECT_NE(said.find("错误信息：载入启动窗口失败"), std::string::npos) << said;
    for (const char* language : {"无法打开游戏窗口", "cannot open the game window"}) {
        SCOPED_TRACE(language);
        const std::string line = lineWith(said, language);
        EXPECT_NE(line.find(" DISPLAY "), std::string::npos) << said;
        EXPECT_NE(line.find("WAYLAND_DISPLAY "), std::string::npos) << said;
    }
    EXPECT_EQ(said.find("end hook"), std::string::npos) << "a fatal error must not run the end hook";
}

} // namespace
} // namespace e2e
