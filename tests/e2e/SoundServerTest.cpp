// The game on the sound server a player's desktop has, the suite's, whose sink's monitor is recorded; a hung
// server is its services stopped.
#include "tests/e2e/GameSession.h"
#include "tests/e2e/HungServer.h"
#include "tests/e2e/MonitorRecording.h"
#include "tests/e2e/RestartableSoundServer.h"
#include "tests/e2e/SoundServers.h"

#include <X11/keysym.h>
#include <algorithm>
#include <functional>
#include <thread>

namespace e2e {
namespace {

using Clock = MonitorRecording::Clock;

constexpr int monitorRate = MonitorRecording::rate;
constexpr auto heardWithin = 50ms;

// A frame that showed after the look that did not see it yet, and by the look that saw it.
struct Sighting {
    Clock::time_point notYet;
    Clock::time_point seen;
};

// How far a sound is from a frame: nothing while the frame may have shown, less than nothing before.
std::chrono::milliseconds apart(Clock::time_point onset, const Sighting& frame)
{
    const auto outside = onset < frame.notYet ? onset - frame.notYet
                         : onset > frame.seen ? onset - frame.seen
                                              : Clock::duration::zero();
    return std::chrono::duration_cast<std::chrono::milliseconds>(outside);
}

class SoundServerTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        if (IsSkipped())
            return;
        m_pids = soundServerPids();
        const std::optional<std::string> sink = soundServerSink();
        if (m_pids.empty() || !sink)
            GTEST_SKIP() << "no sound server: ./test starts one with tools/sound-server.sh";
        m_sink = *sink;
    }

    // The game's stream as the PulseAudio service lists it, once it is there. The game is the only program
    // that plays, and each test's game has ended before the next one starts.
    std::optional<std::string> gameStream(std::chrono::milliseconds patience,
                                          const ProcessRunner::Environment& server = {})
    {
        return playingStreams(x().processes(), patience, server);
    }

    // Starts the game on the sound server through the given sound driver, the one the sound library picks
    // when none is named, opens its device with a key the game ignores, and waits until its stream is there.
    Game startGameWithSound(const std::string& driver = "")
    {
        const Game game = startGame({{"SDL_AUDIODRIVER", driver}});
        if (game.window != NoWindow) {
            x().tapKey(XK_x);
            EXPECT_TRUE(gameStream(patience).has_value()) << "the game's stream never showed";
        }
        return game;
    }

    // When the field first shows as many blocks standing as `wanted` accepts: after the last grab that did
    // not show it was asked for, and by the time the first that did was asked for. On a busy machine one
    // grab can take tens of milliseconds.
    std::optional<Sighting> seeBlocks(const Game& game, const std::function<bool(int)>& wanted)
    {
        Sighting sighting{Clock::now(), {}};
        bool seen = false;
        XHarness::waitUntil(
            [&] {
                const auto asked = Clock::now();
                seen = wanted(standingBlocks(canvas(game)));
                (seen ? sighting.seen : sighting.notYet) = asked;
                return seen;
            },
            patience, 1ms);
        return seen ? std::optional(sighting) : std::nullopt;
    }

    std::vector<pid_t> m_pids;
    std::string m_sink;
};

TEST_F(SoundServerTest, everyBlockThatVanishesIsHeardWithinFiftyMilliseconds)
{
    MonitorRecording monitor(x().processes(), m_sink, temporaryPath("monitor.raw"));
    const Game game = startGameWithSound();
    ASSERT_NE(game.window, NoWindow);
    ASSERT_TRUE(XHarness::waitUntil([&] { return monitor.frames() > monitorRate / 10; }, patience))
        << "the monitor is not being recorded";

    // The first ball knocks out one block and falls; the board rebuilt takes out the other forty-nine at once.
    x().tapKey(XK_space);
    std::vector<Sighting> vanished;
    const auto hit = seeBlocks(game, [](int standing) { return standing < blocksOnBoard; });
    ASSERT_TRUE(hit.has_value()) << "no block was hit";
    vanished.push_back(*hit);
    const Window box = waitForMessageBox(game);
    ASSERT_NE(box, NoWindow);
    ASSERT_TRUE(XHarness::waitUntil([&] { return x().activeWindow() == box; }, patience));
    x().tapKey(XK_Return);
    const auto rebuilt = seeBlocks(game, [](int standing) { return standing == blocksOnBoard; });
    ASSERT_TRUE(rebuilt.has_value()) << "the board was not rebuilt";
    vanished.push_back(*rebuilt);
    std::this_thread::sleep_for(300ms);

    const std::vector<Clock::time_point> heard = monitor.onsets();
    ASSERT_FALSE(heard.empty()) << "nothing was heard";
    for (std::size_t i = 0; i < vanished.size(); ++i) {
        const auto nearest = std::ranges::min(
            heard, {}, [&](Clock::time_point onset) { return std::chrono::abs(apart(onset, vanished[i])); });
        const auto gap = apart(nearest, vanished[i]);
        EXPECT_LE(std::chrono::abs(gap), heardWithin)
            << "vanishing " << i << ": the nearest knock is " << gap.count() << " ms from the frame";
    }
    EXPECT_GE(apart(heard.front(), vanished.front()), -heardWithin) << "a sound before the first block was hit";
    x().tapKey(XK_Escape);
    EXPECT_EQ(exitStatus(game), 0);
}

TEST_F(SoundServerTest, theStreamCarriesTheGamesNameUnderEitherDriver)
{
    for (const char* driver : {"pulseaudio", "pipewire"}) {
        SCOPED_TRACE(driver);
        const Game game = startGame({{"SDL_AUDIODRIVER", driver}});
        ASSERT_NE(game.window, NoWindow);
        // A key the game ignores: the device opens by the first key at the latest.
        x().tapKey(XK_x);
        const std::optional<std::string> stream = gameStream(patience);
        ASSERT_TRUE(stream.has_value()) << "the game's stream never showed";
        EXPECT_NE(stream->find("application.name = \"Zelvor Blocks\""), std::string::npos) << *stream;
        x().tapKey(XK_Escape);
        EXPECT_EQ(exitStatus(game), 0);
    }
}

TEST_F(SoundServerTest, aServerHungFromTheStartCostsTheKnocksAndNothingElse)
{
    HungServer hung(m_pids);
    const Game game = startGame({{"SDL_AUDIODRIVER", ""}});
    ASSERT_NE(game.window, NoWindow);
    ASSERT_TRUE(launchBall(game).has_value()) << "space did not launch the ball";
    ASSERT_TRUE(XHarness::waitUntil([&] { return standingBlocks(canvas(game)) < blocksOnBoard; }, patience));

    // The knock asked for while the device could not open is dropped: once the server answers again and
    // the device opens, nothing plays late.
    const Window box = waitForMessageBox(game);
    ASSERT_NE(box, NoWindow) << "the ball did not fly on to the bottom";
    MonitorRecording monitor(x().processes(), m_sink, temporaryPath("late.raw"));
    hung.resume();
    ASSERT_TRUE(gameStream(patience).has_value()) << "the device did not open once the server answered";
    std::this_thread::sleep_for(500ms);
    EXPECT_GT(monitor.frames(), monitorRate / 4u) << "the monitor is not being recorded";
    EXPECT_TRUE(monitor.onsets().empty()) << "a knock asked for before the device opened played late";

    x().tapKey(XK_Return);
    ASSERT_TRUE(XHarness::waitUntil([&] { return x().activeWindow() == game.window; }, patience));
    x().tapKey(XK_Escape);
    EXPECT_EQ(exitStatus(game), 0);
}

TEST_F(SoundServerTest, aServerRestartedDuringAGameIsPlayedOnAgainWithinASecondOfItsReturn)
{
    for (const char* driver : {"pulseaudio", "pipewire"}) {
        SCOPED_TRACE(driver);
        RestartableSoundServer server(x().processes());
        ASSERT_TRUE(server.ready()) << server.log();
        ProcessRunner::Environment environment = server.environment();
        environment.emplace_back("SDL_AUDIODRIVER", driver);
        const Game game = startGame(environment);
        ASSERT_NE(game.window, NoWindow);
        x().tapKey(XK_x); // a key the game ignores opens the device
        ASSERT_TRUE(gameStream(patience, server.environment()).has_value()) << "the game's stream never showed";

        // The server goes, as an update or a crash takes it, and comes back.
        ASSERT_TRUE(server.restart()) << server.log();
        EXPECT_TRUE(gameStream(1s, server.environment()).has_value())
            << "the game did not open its device again within a second of the server's return";
        MonitorRecording monitor(x().processes(), server.sink(), temporaryPath("restarted.raw"), server.environment());
        ASSERT_TRUE(XHarness::waitUntil([&] { return monitor.frames() > monitorRate / 10; }, patience))
            << "the monitor is not being recorded";

        // The first block the ball knocks out is heard.
        x().tapKey(XK_space);
        const auto hit = seeBlocks(game, [](int standing) { return standing < blocksOnBoard; });
        ASSERT_TRUE(hit.has_value()) << "no block was hit";
        std::this_thread::sleep_for(300ms);
        const std::vector<Clock::time_point> heard = monitor.onsets();
        ASSERT_FALSE(heard.empty()) << "the knock was not heard";
        const auto gap = apart(heard.front(), *hit);
        EXPECT_LE(std::chrono::abs(gap), heardWithin) << "the knock is " << gap.count() << " ms from the frame";
        // Esc ends the game from its window. A ball that has fallen meanwhile put its game-over box in front,
        // which Return or Esc takes away first.
        for (int tries = 0; tries < 4 && x().processes().isRunning(game.pid); ++tries) {
            x().tapKey(x().activeWindow() == game.window ? XK_Escape : XK_Return);
            XHarness::waitUntil([&] { return !x().processes().isRunning(game.pid); }, 2s);
        }
        EXPECT_EQ(exitStatus(game), 0);
    }
}

TEST_F(SoundServerTest, aServerThatHangsDuringAGameLetsItPlayOnAndEnd)
{
    struct Case {
        const char* how;
        bool byCloseBox;
    };
    for (const Case& test : {Case{"Esc", false}, Case{"the close box", true}}) {
        SCOPED_TRACE(test.how);
        const Game game = startGameWithSound();
        ASSERT_NE(game.window, NoWindow);
        ASSERT_TRUE(launchBall(game).has_value());
        HungServer hung(m_pids);
        ASSERT_TRUE(XHarness::waitUntil([&] { return standingBlocks(canvas(game)) < blocksOnBoard; }, patience));
        const Window box = waitForMessageBox(game);
        ASSERT_NE(box, NoWindow) << "the ball did not fly on to the bottom";
        x().tapKey(XK_Return);
        ASSERT_TRUE(XHarness::waitUntil([&] { return standingBlocks(canvas(game)) == blocksOnBoard; }, patience))
            << "the board was not rebuilt";
        ASSERT_TRUE(XHarness::waitUntil([&] { return x().activeWindow() == game.window; }, patience));

        if (test.byCloseBox)
            x().requestClose(game.window);
        else
            x().tapKey(XK_Escape);
        EXPECT_EQ(exitStatus(game), 0);
    }
}

} // namespace
} // namespace e2e
