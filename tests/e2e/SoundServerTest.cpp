// The game on the sound server a player's desktop has: PipeWire with its PulseAudio service and a null sink.
// ./test starts it (tools/sound-server.sh) and names its services' process ids in SOUND_SERVER_PIDS and its
// sink in SOUND_SERVER_SINK. The sink's monitor is recorded with parec; a hung server is the services
// stopped with SIGSTOP.
#include "tests/e2e/GameSession.h"

#include <X11/keysym.h>
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int monitorRate = 48000;
// Well above the null sink's silence, well below a knock's attack.
constexpr int knockThreshold = 2000;
constexpr auto heardWithin = 50ms;
constexpr auto silenceBeforeOnset = 30ms;

std::vector<pid_t> soundServerPids()
{
    std::vector<pid_t> pids;
    if (const char* listed = std::getenv("SOUND_SERVER_PIDS")) {
        std::istringstream in(listed);
        for (pid_t pid; in >> pid;)
            pids.push_back(pid);
    }
    return pids;
}

// The sound server stopped as a hung one is, for as long as this lives.
class HungServer {
public:
    explicit HungServer(std::vector<pid_t> pids)
        : m_pids(std::move(pids))
    {
        for (pid_t pid : m_pids)
            kill(pid, SIGSTOP);
    }
    HungServer(const HungServer&) = delete;
    HungServer& operator=(const HungServer&) = delete;
    ~HungServer() { resume(); }

    void resume()
    {
        for (pid_t pid : m_pids)
            kill(pid, SIGCONT);
        m_pids.clear();
    }

private:
    std::vector<pid_t> m_pids;
};

// What the sink plays, as 16-bit mono samples at 48 kHz, with a clock to place each sample in time. parec
// writes the samples to a file as they come; a thread looks at the file's length every millisecond. A sample
// can only be in the file after it was played, so the earliest moment that any look allows for the first
// sample is the closest bound on when it was played; it errs late by the recorder's own small latency.
class MonitorRecording {
public:
    MonitorRecording(ProcessRunner& processes, const std::string& sink, const std::string& path,
                     const ProcessRunner::Environment& server = {})
        : m_path(removed(path))
        , m_pid(processes.launch("parec",
                                 {"--device=" + sink + ".monitor", "--raw", "--format=s16le",
                                  "--rate=" + std::to_string(monitorRate), "--channels=1", "--latency-msec=5", path},
                                 server))
        , m_processes(processes)
        , m_watch([this](std::stop_token stop) { watch(stop); })
    {
    }
    ~MonitorRecording()
    {
        m_watch.request_stop();
        m_watch.join();
        m_processes.terminate(m_pid);
    }

    std::size_t frames() const { return framesIn(m_path); }
    bool running() { return m_processes.isRunning(m_pid); }

    // Each place where a sound rises out of at least 30 ms of silence, as the moment it was played.
    std::vector<Clock::time_point> onsets() const
    {
        std::ifstream in(m_path, std::ios::binary);
        std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::size_t quiet = silenceBeforeOnset.count() * monitorRate / 1000;
        std::vector<Clock::time_point> found;
        std::size_t lastLoud = 0;
        bool anyLoud = false;
        for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
            const int sample = static_cast<std::int16_t>(bytes[i] | bytes[i + 1] << 8);
            if (std::abs(sample) < knockThreshold)
                continue;
            const std::size_t frame = i / 2;
            if (!anyLoud || frame - lastLoud > quiet)
                found.push_back(timeOf(frame));
            anyLoud = true;
            lastLoud = frame;
        }
        return found;
    }

private:
    // A recording left by an earlier run must not be taken for the start of this one.
    static std::string removed(const std::string& path)
    {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
        return path;
    }

    static std::size_t framesIn(const std::string& path)
    {
        std::error_code error;
        const auto size = std::filesystem::file_size(path, error);
        return error ? 0 : static_cast<std::size_t>(size) / sizeof(std::int16_t);
    }

    void watch(std::stop_token stop)
    {
        while (!stop.stop_requested()) {
            const auto now = Clock::now();
            const std::size_t frames = framesIn(m_path);
            if (frames > 0) {
                const Clock::time_point start = now - rateDuration(frames);
                std::scoped_lock lock(m_mutex);
                m_firstFrame = m_firstFrame ? std::min(*m_firstFrame, start) : start;
            }
            std::this_thread::sleep_for(1ms);
        }
    }

    static Clock::duration rateDuration(std::size_t frames)
    {
        return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(double(frames) / monitorRate));
    }

    Clock::time_point timeOf(std::size_t frame) const
    {
        std::scoped_lock lock(m_mutex);
        return m_firstFrame.value_or(Clock::time_point{}) + rateDuration(frame);
    }

    std::string m_path;
    pid_t m_pid;
    ProcessRunner& m_processes;
    mutable std::mutex m_mutex;
    std::optional<Clock::time_point> m_firstFrame;
    std::jthread m_watch;
};

// A sound server of the test's own that it can restart while the game plays on it: the suite's server
// goes on for the other tests. Ended by its process id with everything it started.
class RestartableSoundServer {
public:
    explicit RestartableSoundServer(ProcessRunner& processes)
        : m_processes(processes)
        , m_pid(processes.launch(RESTARTABLE_SOUND_SERVER))
    {
        m_ready = XHarness::waitUntil([&] { return said("ready") > 0 || !m_processes.isRunning(m_pid); }, 20s) &&
                  said("ready") > 0;
        std::istringstream lines(m_processes.capturedStdout(m_pid));
        for (std::string line; std::getline(lines, line);) {
            if (const std::size_t equals = line.find('='); equals != std::string::npos)
                m_environment.emplace_back(line.substr(0, equals), line.substr(equals + 1));
        }
    }
    RestartableSoundServer(const RestartableSoundServer&) = delete;
    RestartableSoundServer& operator=(const RestartableSoundServer&) = delete;
    ~RestartableSoundServer() { m_processes.terminate(m_pid); }

    bool ready() const { return m_ready; }
    std::string log() const { return m_processes.capturedStdout(m_pid) + m_processes.capturedStderr(m_pid); }
    // What a client needs to reach it, the sink's name among it.
    const ProcessRunner::Environment& environment() const { return m_environment; }
    std::string sink() const
    {
        const auto found =
            std::ranges::find(m_environment, "SOUND_SERVER_SINK", &ProcessRunner::Environment::value_type::first);
        return found == m_environment.end() ? "" : found->second;
    }

    // Stops its services and starts them again; returns once the server answers again.
    bool restart()
    {
        const std::size_t before = said("restarted");
        kill(m_pid, SIGUSR1);
        return XHarness::waitUntil([&] { return said("restarted") > before; }, 20s);
    }

private:
    std::size_t said(const std::string& word) const
    {
        std::istringstream lines(m_processes.capturedStdout(m_pid));
        std::size_t count = 0;
        for (std::string line; std::getline(lines, line);)
            count += line == word;
        return count;
    }

    ProcessRunner& m_processes;
    pid_t m_pid;
    bool m_ready = false;
    ProcessRunner::Environment m_environment;
};

class SoundServerTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        if (IsSkipped())
            return;
        m_pids = soundServerPids();
        const char* sink = std::getenv("SOUND_SERVER_SINK");
        if (m_pids.empty() || !sink)
            GTEST_SKIP() << "no sound server: ./test starts one with tools/sound-server.sh";
        m_sink = sink;
    }

    // The game's stream as the PulseAudio service lists it, once it is there: its properties, one a line. The
    // game is the only program that plays, and each test's game has ended before the next one starts.
    std::optional<std::string> gameStream(std::chrono::milliseconds patience,
                                          const ProcessRunner::Environment& server = {})
    {
        std::optional<std::string> stream;
        XHarness::waitUntil(
            [&] {
                const pid_t lister = x().processes().launch("pactl", {"list", "sink-inputs"}, server);
                x().processes().waitForExit(lister, 5s, ProcessRunner::OnTimeout::Terminate);
                const std::string listing = x().processes().capturedStdout(lister);
                if (listing.find("Sink Input #") != std::string::npos)
                    stream = listing;
                return stream.has_value();
            },
            patience, 50ms);
        return stream;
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

    // The moment the test first sees the field with as many blocks standing as `wanted` accepts: the grab
    // that shows it was asked for then.
    std::optional<Clock::time_point> seeBlocks(const Game& game, const std::function<bool(int)>& wanted)
    {
        std::optional<Clock::time_point> seen;
        XHarness::waitUntil(
            [&] {
                const auto asked = Clock::now();
                if (wanted(standingBlocks(canvas(game))))
                    seen = asked;
                return seen.has_value();
            },
            patience, 1ms);
        return seen;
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
    std::vector<Clock::time_point> vanished;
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
        const auto nearest = std::ranges::min(heard, {}, [&](Clock::time_point onset) {
            return onset > vanished[i] ? onset - vanished[i] : vanished[i] - onset;
        });
        const auto apart = std::chrono::duration_cast<std::chrono::milliseconds>(nearest - vanished[i]);
        EXPECT_LE(std::chrono::abs(apart), heardWithin)
            << "vanishing " << i << ": the nearest knock is " << apart.count() << " ms from the frame";
    }
    EXPECT_GE(heard.front(), vanished.front() - heardWithin) << "a sound before the first block was hit";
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
        const auto apart = std::chrono::duration_cast<std::chrono::milliseconds>(heard.front() - *hit);
        EXPECT_LE(std::chrono::abs(apart), heardWithin) << "the knock is " << apart.count() << " ms from the frame";
        x().tapKey(XK_Escape);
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
