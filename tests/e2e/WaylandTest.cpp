// The game's core cases once more, native under a Wayland compositor rather than on an X server: the window
// and its title, the launch, the paddle, a knock, the game-over box and Esc.
#include "tests/e2e/BoardReading.h"
#include "tests/e2e/Recording.h"
#include "tests/e2e/WaylandHarness.h"

#include <algorithm>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <iostream>
#include <numbers>
#include <set>
#include <thread>

namespace e2e {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto patience = 10s;
constexpr const char* title = "Zelvor打方块小游戏-小游戏交流地址zelvor.example";
constexpr const char* endHookLine = "zelvor-blocks: end hook ran\n";
constexpr int clientWidth = 689;
constexpr int clientHeight = 514;
constexpr int paddleStartLeft = 308;
constexpr int paddleStep = 8;
// The game's beat is 5 ms; a held arrow steps the paddle on every third.
constexpr auto paddleStepInterval = 15ms;
// How late a busy machine may let the paddle's first step be.
constexpr auto firstStepLateness = 60ms;
constexpr Point ballStartCentre{338, 442};
// The first launch of every run flies at 332 degrees and knocks out the second block of the lowest row.
constexpr int firstLaunchHeading = 332 - 360;
constexpr int firstHitRow = 9;
constexpr int firstHitColumn = 1;

std::string temporaryTrailPath(const std::string& name)
{
    return (std::filesystem::temp_directory_path() / ("zelvor-wayland-trail-" + name + ".ppm")).string();
}

struct Game {
    pid_t pid = 0;
    WaylandWindow window;
};

double headingBetween(const Point& from, const Point& to)
{
    return std::atan2(to.x - from.x, from.y - to.y) * 180 / std::numbers::pi;
}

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

    std::optional<int> exitStatus(const Game& game)
    {
        return wayland().waitForExit(game.pid, patience, ProcessRunner::OnTimeout::Terminate);
    }

private:
    std::optional<WaylandHarness> m_harness;
    Game m_lastGame;
};

TEST_F(WaylandGameTest, opensItsWindowWithItsTitleAndTheDesktopEntryAsItsAppId)
{
    const Game game = startGame();
    ASSERT_NE(game.window.id, 0);

    EXPECT_EQ(game.window.title, title);
    EXPECT_EQ(game.window.content.width, clientWidth);
    EXPECT_EQ(game.window.content.height, clientHeight);
    EXPECT_EQ(standingBlocks(canvas(game)), blockColumns * blockRows);
    // The desktop finds the entry, and with it the icon, by the app id; the entry's name is a setting of
    // the program, not the name its binary happens to have (this one is the traced build's).
    const std::filesystem::path entry =
        std::filesystem::path(ZELVOR_DESKTOP_ENTRIES) / (game.window.appId + ".desktop.in");
    EXPECT_TRUE(std::filesystem::exists(entry))
        << "no desktop entry is named by the app id \"" << game.window.appId << "\"";
}

TEST_F(WaylandGameTest, spaceLaunchesTheBallUpAndALittleToTheLeft)
{
    const Game game = startGame();
    ASSERT_NE(game.window.id, 0);

    const std::optional<Point> first = launchBall(game);
    ASSERT_TRUE(first.has_value()) << "no ball after a space";
    std::optional<Point> later;
    ASSERT_TRUE(WaylandHarness::waitUntil(
        [&] {
            later = ballCentre(canvas(game));
            return later && std::hypot(later->x - first->x, later->y - first->y) >= 60;
        },
        patience));
    EXPECT_NEAR(headingBetween(*first, *later), firstLaunchHeading, 2.5);
    EXPECT_NEAR(headingBetween(ballStartCentre, *later), firstLaunchHeading, 2.5) << "the ball starts elsewhere";
}

TEST_F(WaylandGameTest, heldArrowStepsThePaddleByEightEveryThirdBeatUpToTheEdge)
{
    struct Case {
        const char* key;
        int edgeLeft;
    };
    for (const Case& test : {Case{"Right", 612}, Case{"Left", 4}}) {
        SCOPED_TRACE(test.key);
        const Game game = startGame();
        ASSERT_NE(game.window.id, 0);
        // The arrows steer once a ball is in play.
        ASSERT_TRUE(launchBall(game).has_value());

        // Long enough to cross the field and lean on the edge for a while, and short enough to be over
        // before the ball falls and the game-over box takes the focus.
        const pid_t holder = wayland().holdKey(test.key, 900ms);
        struct Sighting {
            Clock::time_point when;
            int left;
        };
        std::vector<Sighting> seen{{Clock::now(), paddleStartLeft}};
        auto lastLook = Clock::now();
        auto longestGap = Clock::duration::zero();
        const auto deadline = lastLook + patience;
        while (wayland().isRunning(holder) && Clock::now() < deadline) {
            const std::optional<int> left = paddleNow(game);
            const auto now = Clock::now();
            longestGap = std::max(longestGap, now - lastLook);
            lastLook = now;
            if (left && *left != seen.back().left)
                seen.push_back({now, *left});
        }
        ASSERT_EQ(wayland().waitForExit(holder, patience, ProcessRunner::OnTimeout::Terminate), 0)
            << "wtype could not hold the key";

        EXPECT_EQ(seen.back().left, test.edgeLeft) << "the paddle did not end at the edge";
        // Held on against the edge, it goes no further: the edge is the last place it was seen, and the
        // first time it was seen there.
        const auto atEdge = std::ranges::find(seen, test.edgeLeft, &Sighting::left);
        EXPECT_EQ(atEdge, seen.end() - 1) << "the paddle left the edge again";
        std::set<int> steps;
        for (std::size_t i = 1; i < seen.size(); ++i) {
            EXPECT_EQ((seen[i].left - paddleStartLeft) % paddleStep, 0) << "at " << seen[i].left;
            steps.insert(std::abs(seen[i].left - seen[i - 1].left));
        }
        EXPECT_TRUE(steps.contains(paddleStep)) << "no single step of 8 seen among " << seen.size() << " places";
        // It cannot cross faster than one step every third beat. Each sighting comes at most one look after
        // the step it shows, so the time between the first step seen and the edge is short of the true one
        // by no more than the longest look; and a first step that came late is followed by steps on time,
        // which shortens it by that lateness. A paddle that stepped every second beat would still be far
        // quicker than this allows.
        if (seen.size() > 2 && atEdge != seen.end()) {
            const int stepsAfterFirst = std::abs(test.edgeLeft - seen[1].left) / paddleStep;
            EXPECT_GE(atEdge->when - seen[1].when + longestGap + firstStepLateness,
                      stepsAfterFirst * paddleStepInterval)
                << stepsAfterFirst << " steps in "
                << std::chrono::duration_cast<std::chrono::milliseconds>(atEdge->when - seen[1].when).count() << " ms";
        }
    }
}

TEST_F(WaylandGameTest, arrowPressedElsewhereAndStillHeldWhenTheWindowHasTheFocusAgainMovesThePaddle)
{
    const Game game = startGame();
    ASSERT_NE(game.window.id, 0);
    ASSERT_TRUE(launchBall(game).has_value());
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
    wayland().command("workspace 2");
    ASSERT_TRUE(gameFocused(false));
    const pid_t holder = wayland().holdKey("Right", 1500ms);
    std::this_thread::sleep_for(500ms); // wtype's keyboard is in place and the key is down
    wayland().command("workspace 1");
    const bool focusedAgain = gameFocused(true);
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

TEST_F(WaylandGameTest, knockedOutBlockVanishesWithItsKnock)
{
    const std::string recordingPath = wayland().scratchPath("knock.raw");
    const Game game = startGame({{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", recordingPath}});
    ASSERT_NE(game.window.id, 0);
    const auto recorded = [&] { return Recording::framesIn(recordingPath); };
    // The sound device opens at the player's first key; a key the game ignores opens it here, so that the
    // recording runs before the launch.
    wayland().tapKey("x");
    ASSERT_TRUE(WaylandHarness::waitUntil([&] { return recorded() >= Recording::frames(0.1); }, patience))
        << "nothing is being recorded";

    const std::size_t atLaunch = recorded();
    ASSERT_TRUE(launchBall(game).has_value());
    ASSERT_TRUE(WaylandHarness::waitUntil([&] { return standingBlocks(canvas(game)) < 50; }, patience));
    const std::size_t atHit = recorded();
    const Image afterHit = canvas(game);
    EXPECT_EQ(standingBlocks(afterHit), 49);
    EXPECT_FALSE(blockStands(afterHit, firstHitRow, firstHitColumn));
    ASSERT_TRUE(WaylandHarness::waitUntil([&] { return recorded() >= atHit + Recording::frames(0.5); }, patience));

    const Recording sound(recordingPath);
    // The driver hands the mix over in small blocks, so a sound lands in the file a little after it started.
    const std::size_t latency = Recording::frames(0.25);
    EXPECT_EQ(sound.peak(0, atLaunch), 0) << "sound before anything was hit";
    const std::optional<std::size_t> knock = sound.firstSoundAfter(atLaunch);
    ASSERT_TRUE(knock.has_value()) << "the hit made no sound";
    EXPECT_LE(*knock, atHit + latency) << "the knock came long after the block vanished";
    EXPECT_GT(sound.peak(*knock, *knock + Recording::frames(0.15)), 8000);
}

TEST_F(WaylandGameTest, ballThatFallsPastThePaddleOpensTheGameOverBoxWhoseButtonRebuildsTheBoard)
{
    const Game game = startGame();
    ASSERT_NE(game.window.id, 0);
    ASSERT_TRUE(launchBall(game).has_value());

    // The first ball comes down far left of the paddle, which stays where it is.
    const std::optional<WaylandWindow> box = waitForMessageBox(game);
    ASSERT_TRUE(box.has_value()) << "no game-over box";
    EXPECT_EQ(box->title, "提示：");
    EXPECT_EQ(box->appId, game.window.appId) << "the box belongs to another desktop entry than the game";
    ASSERT_TRUE(WaylandHarness::waitUntil(
        [&] {
            const std::optional<WaylandWindow> now = wayland().window(box->id);
            return now && now->focused;
        },
        patience))
        << "the box did not get the focus";

    // Its one button is the default one.
    wayland().tapKey("Return");
    EXPECT_TRUE(WaylandHarness::waitUntil([&] { return !wayland().window(box->id); }, patience))
        << "the box stayed open";
    EXPECT_TRUE(WaylandHarness::waitUntil(
        [&] {
            const Image field = canvas(game);
            return paddleLeft(field) == paddleStartLeft && standingBlocks(field) == 50 && ballPixelCount(field) == 0;
        },
        patience))
        << "the board was not rebuilt";
    EXPECT_TRUE(WaylandHarness::waitUntil(
        [&] {
            const std::optional<WaylandWindow> now = wayland().window(game.window.id);
            return now && now->focused;
        },
        patience));
    EXPECT_TRUE(launchBall(game).has_value()) << "the next space did not start a new game";
}

TEST_F(WaylandGameTest, escAndTheCompositorsCloseEndWithStatusZeroAndTheEndHookOnce)
{
    struct Case {
        const char* how;
        bool ballInFlight;
        bool byCompositor;
    };
    const std::vector<Case> cases{{"Esc", false, false},
                                  {"Esc while the ball flies", true, false},
                                  {"the compositor closing the window", false, true}};
    // The toolkit's Wayland plugin could hang in its teardown now and then, whichever way the window was
    // closed: each way is tried a few times.
    constexpr int rounds = 4;
    for (int round = 1; round <= rounds; ++round) {
        for (const Case& test : cases) {
            SCOPED_TRACE(std::string(test.how) + ", round " + std::to_string(round));
            const Game game = startGame();
            ASSERT_NE(game.window.id, 0);
            if (test.ballInFlight) {
                ASSERT_TRUE(launchBall(game).has_value());
            }

            if (test.byCompositor)
                wayland().command("[con_id=" + std::to_string(game.window.id) + "] kill");
            else
                wayland().tapKey("Escape");
            EXPECT_EQ(exitStatus(game), 0);
            // Nothing but the traced end hook: a normal run prints nothing, under Wayland as under X.
            EXPECT_EQ(wayland().capturedStderr(game.pid), endHookLine);
            EXPECT_EQ(wayland().capturedStdout(game.pid), "");
        }
    }
}

} // namespace
} // namespace e2e
