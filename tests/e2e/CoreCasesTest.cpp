// The game's core cases, one table run against each desktop it plays on: the Linux build on an X server and
// under a Wayland compositor, and the Windows build under Wine. Where a case cannot apply to a desktop, the
// desktop's traits say why and the case skips itself there:
//
//   case                                   X11   Wayland                          Wine
//   window, title, centred frame           yes   the compositor places it          yes
//   the field at start                     yes   yes                               yes, and equal to Linux's
//   space launches                         yes   yes                               yes
//   a held arrow steers                    yes   yes                               yes
//   a knock is heard                       yes   yes                               yes
//   game-over box rebuilds the board       yes   yes                               yes
//   Esc, Alt+F4, close box end with 0      yes   no Alt+F4 in the compositor       yes
//   no trail at 120 and 192 dpi            -     (its own scaled-output case)      yes
//   the link reaches the browser           yes   the harness has no pointer        yes
//
// Every case starts a game of its own; the Wine rows run in the prefix that ./test makes for the Windows
// suites, with the Windows build named in ZELVOR_WINDOWS_BINARY.
#include "canvas/TimerBeat.h"
#include "core/Random.h"
#include "tests/e2e/BoardReading.h"
#include "tests/e2e/Desktop.h"
#include "tests/e2e/Recording.h"
#include "tests/e2e/ScaledField.h"
#include "tests/e2e/SoundServers.h"
#include "window/WindowDescription.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iostream>
#include <numbers>
#include <set>
#include <thread>
#include <unistd.h>

using namespace zelvor;

namespace e2e {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto patience = Desktop::patience;
constexpr const char* title = "Zelvor打方块小游戏-小游戏交流地址zelvor.example";
constexpr const char* endHookLine = "zelvor-blocks: end hook ran\n";
constexpr int clientWidth = 689;
constexpr int clientHeight = 514;
// A held arrow steps the paddle on the first beat past its interval.
constexpr auto paddleStepInterval = std::chrono::milliseconds(TimerBeat::rhythmOf(paddleIntervalMs));
// How late a busy machine may let the paddle's first step be.
constexpr auto firstStepLateness = 60ms;
constexpr int ballSize = 20;
// The ball appears with its corner where the window description places the ball's template.
constexpr Point ballStartCentre{WindowDescription::designedPlace(Control::BallTemplate).left + ballSize / 2,
                                WindowDescription::designedPlace(Control::BallTemplate).top + ballSize / 2};
// The heading at which the first launch of every run flies: that of the generator's first draw.
int firstLaunchHeadingOfARun()
{
    RandomGenerator random;
    return static_cast<int>(randomInt(random, 1, launchDraws) + launchHeadingBase);
}
const int firstLaunchHeading = firstLaunchHeadingOfARun();
// A press on the link's text, in the help line under the field.
constexpr int linkX = 599;
constexpr int linkY = 506;

double headingBetween(const Point& from, const Point& to)
{
    return std::atan2(to.x - from.x, from.y - to.y) * 180 / std::numbers::pi;
}

std::filesystem::path scratchFolder()
{
    static const std::filesystem::path folder = [] {
        const auto path = std::filesystem::temp_directory_path() / ("zelvor-core-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        return path;
    }();
    return folder;
}

struct DesktopRow {
    const char* name;
    std::unique_ptr<Desktop> (*make)();
};

void PrintTo(const DesktopRow& row, std::ostream* out)
{
    *out << row.name;
}

// What the sink of the test's sound server plays, written by parec as Recording reads it.
class SinkRecording {
public:
    SinkRecording(ProcessRunner& processes, const std::string& path)
        : m_path(path)
        , m_processes(processes)
    {
        std::filesystem::remove(path);
        m_pid = recordSinkMonitor(processes, soundServerSink().value_or(""), path, Recording::rate, 2);
    }
    SinkRecording(const SinkRecording&) = delete;
    SinkRecording& operator=(const SinkRecording&) = delete;
    ~SinkRecording() { m_processes.terminate(m_pid); }

    std::size_t frames() const { return Recording::framesIn(m_path); }
    Recording recording() const { return Recording(m_path); }

private:
    std::string m_path;
    ProcessRunner& m_processes;
    pid_t m_pid = 0;
};

// A stand-in for the desktop's opener, first on PATH: it writes each call's arguments, bracketed, as a line.
// Wine's shell hands web addresses on to it too, through its own browser launcher.
class FakeOpener {
public:
    FakeOpener()
    {
        std::filesystem::create_directories(m_folder);
        const std::string script = m_folder + "/xdg-open";
        std::ofstream(script) << "#!/bin/sh\nfor argument in \"$@\"; do printf '[%s]' \"$argument\"; done >> '" << m_log
                              << "'\necho >> '" << m_log << "'\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    }
    Desktop::Environment environment() const
    {
        const char* path = std::getenv("PATH");
        return {{"PATH", m_folder + ":" + (path ? path : "/usr/bin:/bin")}};
    }
    std::vector<std::string> calls() const
    {
        std::vector<std::string> lines;
        std::ifstream in(m_log);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

private:
    std::string m_folder = (scratchFolder() / "opener").string();
    std::string m_log = m_folder + "/calls";
};

class CoreCases : public ::testing::TestWithParam<DesktopRow> {
protected:
    void SetUp() override
    {
        const bool wine = std::string_view(GetParam().name) == "WindowsUnderWine";
        if (!std::getenv("DISPLAY") && GetParam().make != linuxOnWayland)
            GTEST_SKIP() << "DISPLAY is not set; this desktop needs an X server";
        if (wine && (!std::getenv("WINEPREFIX") || !std::getenv("ZELVOR_WINDOWS_BINARY")))
            GTEST_SKIP() << "the Windows build runs in the Windows tree's suites, where Wine is set up";
        m_desktop = GetParam().make();
    }

    void TearDown() override
    {
        if (!HasFailure() || !m_desktop)
            return;
        const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(test->name()) + ".ppm";
        std::ranges::replace(name, '/', '.');
        try {
            const std::string path = (scratchFolder() / name).string();
            if (m_desktop->field().savePpm(path))
                std::cerr << "the game's field at the end of the test: " << path << "\n";
        } catch (const std::exception&) {
            // Nothing is on the screen any more to keep.
        }
        std::cerr << "the game said: " << m_desktop->errors() << "\n";
    }

    Desktop& desktop() { return *m_desktop; }
    DesktopTraits traits() const { return m_desktop->traits(); }

    // Only the paddle's middle row: quick enough to see every step of the paddle.
    std::optional<int> paddleNow() { return paddleLeft(desktop().grab({0, paddleMiddleRow, canvasArea.width, 1}), 0); }

private:
    std::unique_ptr<Desktop> m_desktop;
};

TEST_P(CoreCases, opensItsWindowWithItsTitleAndClientAreaCentredOnTheScreen)
{
    ASSERT_TRUE(desktop().startGame());

    EXPECT_EQ(desktop().title(), title);
    const Rect client = desktop().clientRect();
    EXPECT_EQ(client.width, clientWidth);
    EXPECT_EQ(client.height, clientHeight);
    if (!traits().programPlacesItsFrame)
        return;
    const Rect screen = desktop().screen();
    const Rect frame = desktop().frameRect();
    const int slack = traits().centringSlack;
    EXPECT_NEAR(frame.x, (screen.width - frame.width) / 2, slack) << "frame " << frame.width << "x" << frame.height;
    EXPECT_NEAR(frame.y, (screen.height - frame.height) / 2, slack) << "frame " << frame.width << "x" << frame.height;
}

TEST_P(CoreCases, showsTheWholeBoardAtStartAsTheLinuxBuildDrawsIt)
{
    Image linuxField;
    if (traits().windowsBuild) {
        // The Linux build's field, drawn on the same X server, before the Windows build takes the screen.
        std::unique_ptr<Desktop> linux = linuxOnX11();
        ASSERT_TRUE(linux->startGame());
        linuxField = linux->field();
        linux->close(Closing::Escape);
        ASSERT_EQ(linux->exitStatus(), 0);
    }
    ASSERT_TRUE(desktop().startGame());

    const Image field = desktop().field();
    EXPECT_EQ(standingBlocks(field), boardColumns * boardRows);
    EXPECT_EQ(paddleLeft(field), paddleStartLeft);
    EXPECT_EQ(ballPixelCount(field), 0);
    if (traits().windowsBuild) {
        ASSERT_EQ(field.pixels.size(), linuxField.pixels.size());
        int differing = 0;
        for (std::size_t i = 0; i < field.pixels.size(); ++i)
            differing += field.pixels[i] != linuxField.pixels[i];
        EXPECT_EQ(differing, 0) << "pixels of the field differ from the Linux build's";
        if (differing > 0)
            linuxField.savePpm((scratchFolder() / "linux-field.ppm").string());
    }
}

TEST_P(CoreCases, spaceLaunchesTheBallUpAndALittleToTheLeft)
{
    ASSERT_TRUE(desktop().startGame());

    desktop().tapKey(Key::Space);
    std::optional<Point> first;
    ASSERT_TRUE(XHarness::waitUntil([&] { return (first = ballCentre(desktop().field())).has_value(); }, patience, 2ms))
        << "no ball after a space";
    std::optional<Point> later;
    ASSERT_TRUE(XHarness::waitUntil(
        [&] {
            later = ballCentre(desktop().field());
            return later && std::hypot(later->x - first->x, later->y - first->y) >= 60;
        },
        patience, 2ms));
    EXPECT_NEAR(headingBetween(*first, *later), firstLaunchHeading, 2.5);
    EXPECT_NEAR(headingBetween(ballStartCentre, *later), firstLaunchHeading, 2.5) << "the ball starts elsewhere";
}

TEST_P(CoreCases, heldArrowStepsThePaddleOneStepEveryThirdBeatUpToTheEdge)
{
    struct Case {
        Key key;
        int edgeLeft;
    };
    // The paddle steps from its start on a lattice of its step, as far as it stays whole inside the field.
    constexpr int leftmost = paddleStartLeft % paddleStep;
    constexpr int rightmost =
        paddleStartLeft + (canvasArea.width - paddleWidth - paddleStartLeft) / paddleStep * paddleStep;
    for (const Case& test : {Case{Key::Right, rightmost}, Case{Key::Left, leftmost}}) {
        SCOPED_TRACE(test.key == Key::Right ? "right" : "left");
        if (test.key == Key::Left)
            desktop().endGame(); // before its ball falls and its game-over box takes the focus
        ASSERT_TRUE(desktop().startGame());

        // The arrows steer while a ball is in play, so the key goes down with the launch: the paddle has the
        // ball's whole flight to cross the field. The hold is long enough to cross and lean on the edge for
        // a while; a ball that falls before the key is up opens the game-over box, which stops the paddle
        // where it stands.
        struct Sighting {
            Clock::time_point when;
            int left;
        };
        std::vector<Sighting> seen{{Clock::now(), paddleStartLeft}};
        auto lastLook = Clock::now();
        auto longestGap = Clock::duration::zero();
        int looks = 0;
        constexpr auto holding = 900ms;
        const bool held = desktop().launchBallAndHoldKey(test.key, holding, [&] {
            const std::optional<int> left = paddleNow();
            const auto now = Clock::now();
            ++looks;
            longestGap = std::max(longestGap, now - lastLook);
            lastLook = now;
            if (left && *left != seen.back().left)
                seen.push_back({now, *left});
        });
        ASSERT_TRUE(held) << "the key could not be held";

        // Held on against the edge, it goes no further: the edge is the last place it was seen, and the
        // first time it was seen there. A ball that fell while the paddle was still on its way stopped it
        // short of the edge, with the game-over box; its steps up to there are still checked.
        const auto atEdge = std::ranges::find(seen, test.edgeLeft, &Sighting::left);
        const auto boxShows = [&] { return desktop().messageBoxShows(); };
        if (seen.back().left != test.edgeLeft && XHarness::waitUntil(boxShows, 1s)) {
            std::cerr << "the ball fell before the paddle reached the edge, at " << seen.back().left << '\n';
        } else {
            EXPECT_EQ(seen.back().left, test.edgeLeft) << "the paddle did not end at the edge";
            EXPECT_EQ(atEdge, seen.end() - 1) << "the paddle left the edge again";
        }
        std::set<int> steps;
        for (std::size_t i = 1; i < seen.size(); ++i) {
            EXPECT_EQ((seen[i].left - paddleStartLeft) % paddleStep, 0) << "at " << seen[i].left;
            steps.insert(std::abs(seen[i].left - seen[i - 1].left));
        }
        // Single steps are seen only by looks that come oftener than the steps; a busy desktop that takes
        // longer over each look sees every place on the grid above, and its pace below, but not one step.
        if (looks > 0 && holding / looks < paddleStepInterval) {
            EXPECT_TRUE(steps.contains(paddleStep))
                << "no single step of " << paddleStep << " seen among " << seen.size() << " places";
        }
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

TEST_P(CoreCases, knockedOutBlockVanishesWithItsKnock)
{
    if (!soundServerSink())
        GTEST_SKIP() << "no sound server: ./test starts one with tools/sound-server.sh";
    const SinkRecording sink(desktop().processes(), (scratchFolder() / "knock.raw").string());
    ASSERT_TRUE(XHarness::waitUntil([&] { return sink.frames() >= Recording::frames(0.1); }, patience))
        << "nothing is being recorded";
    ASSERT_TRUE(desktop().startGame(true));
    // The sound device opens at the player's first key; a key the game ignores opens it here, so that the
    // game's stream runs before the launch.
    desktop().tapKey(Key::IgnoredLetter);
    std::this_thread::sleep_for(500ms);

    const std::size_t atLaunch = sink.frames();
    ASSERT_TRUE(desktop().launchBall());
    ASSERT_TRUE(XHarness::waitUntil([&] { return standingBlocks(desktop().field()) < blocksOnBoard; }, patience, 2ms));
    const std::size_t atHit = sink.frames();
    const Image afterHit = desktop().field();
    EXPECT_EQ(standingBlocks(afterHit), blocksOnBoard - 1);
    EXPECT_FALSE(blockStands(afterHit, firstHitRow, firstHitColumn));
    ASSERT_TRUE(XHarness::waitUntil([&] { return sink.frames() >= atHit + Recording::frames(0.5); }, patience));

    const Recording sound = sink.recording();
    // The server hands the mix on in blocks, so a sound lands in the file a little after it was played.
    const std::size_t latency = Recording::frames(0.25);
    EXPECT_EQ(sound.peak(0, atLaunch), 0) << "sound before anything was hit";
    const std::optional<std::size_t> knock = sound.firstSoundAfter(atLaunch);
    ASSERT_TRUE(knock.has_value()) << "the hit made no sound";
    EXPECT_LE(*knock, atHit + latency) << "the knock came long after the block vanished";
    EXPECT_GT(sound.peak(*knock, *knock + Recording::frames(0.15)), 8000);
}

TEST_P(CoreCases, ballThatFallsPastThePaddleOpensTheGameOverBoxWhoseButtonRebuildsTheBoard)
{
    ASSERT_TRUE(desktop().startGame());
    ASSERT_TRUE(desktop().launchBall());

    // The first ball comes down far left of the paddle, which stays where it is.
    const std::optional<std::string> boxTitle = desktop().waitForMessageBox();
    ASSERT_TRUE(boxTitle.has_value()) << "no game-over box with the focus";
    EXPECT_EQ(*boxTitle, gameOverTitle);

    desktop().pressMessageBoxButton();
    EXPECT_TRUE(XHarness::waitUntil([&] { return !desktop().messageBoxShows(); }, patience)) << "the box stayed open";
    EXPECT_TRUE(XHarness::waitUntil(
        [&] {
            const Image field = desktop().field();
            return paddleLeft(field) == paddleStartLeft && standingBlocks(field) == blocksOnBoard &&
                   ballPixelCount(field) == 0;
        },
        patience))
        << "the board was not rebuilt";
    EXPECT_TRUE(XHarness::waitUntil([&] { return desktop().isFocused(); }, patience));
    EXPECT_TRUE(desktop().launchBall()) << "the next space did not start a new game";
    // The keys that only the focused window hears reach it again too.
    desktop().close(Closing::Escape);
    EXPECT_EQ(desktop().exitStatus(), 0) << "Esc did not end the second game";
}

TEST_P(CoreCases, escAltF4AndTheCloseBoxEndWithStatusZeroAndTheEndHookOnce)
{
    struct Case {
        const char* how;
        Closing closing;
        bool ballInFlight;
    };
    const Case cases[] = {{"Esc", Closing::Escape, false},
                          {"Esc while the ball flies", Closing::Escape, true},
                          {"Alt+F4", Closing::AltF4, false},
                          {"Alt+F4 while the ball flies", Closing::AltF4, true},
                          {"the close box", Closing::CloseBox, false}};
    for (const Case& test : cases) {
        if (test.closing == Closing::AltF4 && !traits().altF4Closes)
            continue;
        SCOPED_TRACE(test.how);
        ASSERT_TRUE(desktop().startGame());
        if (test.ballInFlight) {
            ASSERT_TRUE(desktop().launchBall());
        }

        desktop().close(test.closing);
        EXPECT_EQ(desktop().exitStatus(), 0);
        // Nothing but the traced end hook: a normal run prints nothing.
        EXPECT_EQ(desktop().errors(), endHookLine);
    }
}

ScaledField scaledField(Desktop& desktop, double scale)
{
    const Rect client = desktop.clientRect();
    const Rect screen = desktop.screen();
    const int left = std::max(0, -client.x);
    const int top = std::max(0, -client.y);
    const int right = std::min({static_cast<int>(canvasArea.width * scale), screen.width - client.x, client.width});
    const int bottom = std::min({static_cast<int>(canvasArea.height * scale), screen.height - client.y, client.height});
    return {desktop.grab({left, top, right - left, bottom - top}), left, top};
}

TEST_P(CoreCases, theFlyingBallLeavesNoTrailAtAHundredAndTwentyAndAHundredAndNinetyTwoDpi)
{
    if (!traits().windowsBuild)
        GTEST_SKIP() << "the Linux build's scales have cases of their own on each desktop";
    for (const int dpi : {120, 192}) {
        SCOPED_TRACE(std::to_string(dpi) + " dpi");
        const double scale = dpi / 96.0;
        desktop().launchAtDpi(dpi);
        ScaledField fresh;
        ASSERT_TRUE(XHarness::waitUntil(
            [&] {
                fresh = scaledField(desktop(), scale);
                return desktop().isFocused() && paddleLeft(fresh.logical(scale)) == paddleStartLeft;
            },
            patience))
            << "the board did not show";
        std::this_thread::sleep_for(300ms); // the window settles on its frame
        fresh = scaledField(desktop(), scale);
        ASSERT_EQ(standingBlocks(fresh.logical(scale)), boardRows * boardColumns);

        // Now and then in the ball's flight, everything on the field but the ball and the blocks it took out
        // is as it was before the launch.
        desktop().tapKey(Key::Space);
        int looks = 0;
        for (const auto launched = Clock::now(); Clock::now() - launched < 1s;) {
            std::this_thread::sleep_for(50ms);
            const ScaledField now = scaledField(desktop(), scale);
            if (desktop().messageBoxShows())
                break;
            const Image board = now.logical(scale);
            const std::optional<Point> ball = ballCentre(board);
            if (!ball)
                continue;
            ASSERT_EQ(now.device.pixels.size(), fresh.device.pixels.size());
            ++looks;
            // The ball may have taken a few steps between two paints: this much around it is the ball's.
            constexpr double ballReach = ballSize / 2 + 12;
            const auto isSprite = [&](int dx, int dy) {
                const double x = (dx + now.left) / scale;
                const double y = (dy + now.top) / scale;
                if (std::abs(x - ball->x) <= ballReach + 1 && std::abs(y - ball->y) <= ballReach + 1)
                    return true;
                const int column = static_cast<int>(std::floor((x - firstBlock.x) / firstBlock.width));
                const int row = static_cast<int>(std::floor((y - firstBlock.y) / firstBlock.height));
                const auto near = [](double at, double edge) { return std::abs(at - edge) <= 1; };
                const bool onGrid = column >= 0 && column < boardColumns && row >= 0 && row < boardRows;
                const bool onEdge = near(x, firstBlock.x + column * firstBlock.width) ||
                                    near(y, firstBlock.y + row * firstBlock.height);
                return onGrid && (!blockStands(board, row, column) || onEdge);
            };
            int stale = 0;
            for (int dy = 0; dy < now.device.height; ++dy) {
                for (int dx = 0; dx < now.device.width; ++dx)
                    stale += now.device.at(dx, dy) != fresh.device.at(dx, dy) && !isSprite(dx, dy);
            }
            EXPECT_EQ(stale, 0) << "pixels of the ball's path left on the field at look " << looks;
            if (stale > 0) {
                now.device.savePpm((scratchFolder() / ("trail-" + std::to_string(dpi) + ".ppm")).string());
                break;
            }
        }
        EXPECT_GE(looks, 5) << "the ball was seen too seldom to tell";
        // A ball that fell put its game-over box in front of the window: the box goes first.
        if (desktop().messageBoxShows()) {
            desktop().pressMessageBoxButton();
            ASSERT_TRUE(XHarness::waitUntil([&] { return desktop().isFocused(); }, patience));
        }
        desktop().close(Closing::Escape);
        EXPECT_EQ(desktop().exitStatus(), 0);
    }
}

TEST_P(CoreCases, pressOnTheLinkHandsTheHomePageToTheBrowser)
{
    if (!traits().pointer)
        GTEST_SKIP() << "this desktop's harness has no pointer";
    const FakeOpener opener;
    ASSERT_TRUE(desktop().startGame(false, opener.environment()));

    desktop().click(linkX, linkY);
    EXPECT_TRUE(XHarness::waitUntil([&] { return !opener.calls().empty(); }, patience)) << "no browser was asked";
    // Wine's launcher hands the address on in its canonical form, with the root path's slash.
    const std::vector<std::string> calls = opener.calls();
    const char* handed = traits().windowsBuild ? "[http://zelvor.example/]" : "[http://zelvor.example]";
    EXPECT_EQ(calls, std::vector<std::string>{handed});
}

const DesktopRow desktops[] = {
    {"LinuxOnX11", linuxOnX11},
    {"LinuxOnWayland", linuxOnWayland},
    {"WindowsUnderWine", windowsUnderWine},
};

INSTANTIATE_TEST_SUITE_P(Desktops, CoreCases, ::testing::ValuesIn(desktops),
                         [](const testing::TestParamInfo<DesktopRow>& row) { return std::string(row.param.name); });

} // namespace
} // namespace e2e
