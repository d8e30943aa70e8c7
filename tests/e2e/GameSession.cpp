#include "tests/e2e/GameSession.h"

#include <X11/keysym.h>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <unistd.h>

namespace e2e {
namespace {

// Where the pointer waits between tests: on the bare desktop, far from where the game's window opens.
constexpr int parkedPointerX = 4;
constexpr int parkedPointerY = 4;
constexpr auto centringPatience = std::chrono::seconds(3);

bool hasVariable(const ProcessRunner::Environment& environment, const std::string& name)
{
    return std::ranges::any_of(environment, [&](const auto& variable) { return variable.first == name; });
}

} // namespace

void GameTest::SetUp()
{
    if (!XHarness::displayAvailable())
        GTEST_SKIP() << "DISPLAY is not set; the end-to-end tests need an X server";
    m_harness.emplace();
    x().movePointer(parkedPointerX, parkedPointerY);
}

pid_t GameTest::launchGame(const ProcessRunner::Environment& extraEnv, const std::string& shellCommand,
                           const std::vector<std::string>& arguments)
{
    ProcessRunner::Environment environment = extraEnv;
    if (!hasVariable(environment, "SDL_AUDIODRIVER"))
        environment.emplace_back("SDL_AUDIODRIVER", "dummy");
    if (shellCommand.empty())
        return x().launch(ZELVOR_BINARY, arguments, environment);
    // The commands end in exec, which keeps the process id: the window still carries the id the test knows.
    std::vector<std::string> shellArguments{"-c", shellCommand, ZELVOR_BINARY};
    shellArguments.insert(shellArguments.end(), arguments.begin(), arguments.end());
    return x().launch("bash", shellArguments, environment);
}

Game GameTest::startGame(const ProcessRunner::Environment& extraEnv, const std::string& shellCommand,
                         const std::vector<std::string>& arguments)
{
    Game game;
    game.pid = launchGame(extraEnv, shellCommand, arguments);
    game.window = x().waitForClientWindow(game.pid, patience);
    m_lastGame = game;
    if (game.window == NoWindow) {
        const std::optional<int> status = x().waitForExit(game.pid, std::chrono::milliseconds(0));
        ADD_FAILURE() << "the game showed no window"
                      << (status ? "; it ended with status " + std::to_string(*status) : std::string())
                      << "; it said: " << x().capturedStderr(game.pid);
        return game;
    }
    const bool ready = XHarness::waitUntil(
        [&] { return x().activeWindow() == game.window && paddleLeft(canvas(game)) == paddleStartLeft; }, patience);
    EXPECT_TRUE(ready) << "the game's window did not become active with its board drawn";
    // Pointer positions are given in client coordinates, which must not move under the test's feet.
    XHarness::waitUntil([&] { return offCentre(game) <= 1; }, centringPatience);
    return game;
}

Window GameTest::startAnotherProgramsWindow()
{
    const pid_t other = x().launch("xmessage", {"-geometry", "+0+0", "-title", "somebody else", "hello"});
    return x().waitForClientWindow(other, patience);
}

int GameTest::offCentre(const Game& game)
{
    const Rect screen = x().screenRect();
    const Rect frame = x().frameRect(game.window);
    return std::max(std::abs(frame.x - (screen.width - frame.width) / 2),
                    std::abs(frame.y - (screen.height - frame.height) / 2));
}

std::optional<Point> GameTest::launchBall(const Game& game)
{
    x().tapKey(XK_space);
    std::optional<Point> seen;
    XHarness::waitUntil([&] { return (seen = ballCentre(canvas(game))).has_value(); }, patience, 2ms);
    return seen;
}

Window GameTest::waitForMessageBox(const Game& game)
{
    Window box = NoWindow;
    XHarness::waitUntil(
        [&] {
            for (Window window : x().clientWindows(game.pid)) {
                if (window != game.window && x().isViewable(window)) {
                    box = window;
                    return true;
                }
            }
            return false;
        },
        patience);
    return box;
}

std::optional<int> GameTest::exitStatus(const Game& game)
{
    return x().waitForExit(game.pid, patience, ProcessRunner::OnTimeout::Terminate);
}

void GameTest::TearDown()
{
    // A failed test leaves a picture of the last game's field, if its window is still there.
    if (!HasFailure() || !m_harness || m_lastGame.window == NoWindow || !x().isViewable(m_lastGame.window))
        return;
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    const std::string path = temporaryPath(std::string(test->test_suite_name()) + "." + test->name() + ".ppm");
    try {
        if (canvas(m_lastGame).savePpm(path))
            std::cerr << "the game's field at the end of the test: " << path << "\n";
    } catch (const std::exception&) {
        // The window went away after all; there is nothing to keep.
    }
}

std::string temporaryPath(const std::string& name)
{
    // Recordings and fake programs go once the tests have passed; after a failure they stay to be looked at.
    struct Folder {
        std::filesystem::path path =
            std::filesystem::temp_directory_path() / ("zelvor-e2e-" + std::to_string(::getpid()));
        Folder() { std::filesystem::create_directories(path); }
        ~Folder()
        {
            std::error_code ignored;
            if (!testing::UnitTest::GetInstance()->Failed())
                std::filesystem::remove_all(path, ignored);
        }
    };
    static const Folder folder;
    return (folder.path / name).string();
}

} // namespace e2e
