#include "tests/e2e/GameSession.h"

namespace e2e {
namespace {

constexpr const char* endHookLine = "zelvor-blocks: end hook ran\n";

using GameEndingTest = GameTest;

TEST_F(GameEndingTest, anotherProgramDestroyingTheWindowEndsWithStatusZeroAndTheEndHookOnce)
{
    // As another program may do it, without asking the game or the window manager; Esc, Alt+F4 and the
    // close box are cases of the desktops' table (CoreCasesTest.cpp).
    for (const bool underGameOverBox : {false, true}) {
        SCOPED_TRACE(underGameOverBox ? "under the game-over box" : "with the board ready");
        const Game game = startGame();
        ASSERT_NE(game.window, NoWindow);
        if (underGameOverBox) {
            ASSERT_TRUE(launchBall(game).has_value());
            ASSERT_NE(waitForMessageBox(game), NoWindow);
        }

        x().destroyWindow(game.window);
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
