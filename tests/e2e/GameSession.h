#pragma once

#include "tests/e2e/BoardReading.h"
#include "tests/e2e/XHarness.h"

#include <chrono>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

// The real game on the test's X server: each test starts its own copy, silent unless it asks for sound, and
// finds it by its process id. Whatever a test leaves running is ended with the harness. The copy is built
// with its end hook traced (TracedMain.cpp): it says on standard error when the hook has run.
namespace e2e {

using namespace std::chrono_literals;

struct Game {
    pid_t pid = 0;
    Window window = NoWindow;
};

class GameTest : public ::testing::Test {
protected:
    static constexpr auto patience = std::chrono::seconds(10);

    void SetUp() override;
    void TearDown() override;

    XHarness& x() { return *m_harness; }

    // Starts the game with no sound device unless `extraEnv` says otherwise, and with `arguments` on its
    // command line, which only the toolkit reads. With `shellCommand` bash starts it, the game's path
    // standing in for $0 and the arguments for "$@": `exec "$0" "$@" 2>&-` starts it with standard error
    // closed. Gives its process id without waiting for anything.
    pid_t launchGame(const ProcessRunner::Environment& extraEnv = {}, const std::string& shellCommand = {},
                     const std::vector<std::string>& arguments = {});
    // Launches the game and waits until its window is active and shows the board, and for a little while
    // until the window has centred itself on its frame (whether it does is a test of its own).
    Game startGame(const ProcessRunner::Environment& extraEnv = {}, const std::string& shellCommand = {},
                   const std::vector<std::string>& arguments = {});
    // A window of another program, in the screen's top-left corner, to take the focus from the game.
    Window startAnotherProgramsWindow();
    // How far the window's frame lies from the middle of the screen, in the worse direction.
    int offCentre(const Game& game);
    Image canvas(const Game& game) { return x().grab(game.window, canvasArea); }
    // Types a space and waits until the ball shows; gives where it was first seen.
    std::optional<Point> launchBall(const Game& game);
    // The second managed window of the game: the message box, once it is on the screen.
    Window waitForMessageBox(const Game& game);
    // Waits for the exit and gives the status; after `patience` the game is made to end and nothing is given.
    std::optional<int> exitStatus(const Game& game);

private:
    std::optional<XHarness> m_harness;
    Game m_lastGame;
};

// A path in a folder of this run of the tests under the system's temporary folder; failure pictures stay there.
std::string temporaryPath(const std::string& name);

} // namespace e2e
