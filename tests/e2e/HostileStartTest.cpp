#include "tests/e2e/Displays.h"
#include "tests/e2e/GameSession.h"

#include <X11/keysym.h>
#include <csignal>
#include <sys/resource.h>
#include <variant>
#include <vector>

namespace e2e {
namespace {

constexpr const char* endHookLine = "zelvor-blocks: end hook ran\n";
constexpr const char* noDisplaySaid = "no display is available";
// However the display fails to answer, the program gives up on it within this time.
constexpr auto noAnswerLimit = std::chrono::seconds(10);

// Where the game is started: on the tests' own display, on a socket that never answers or answers garbage,
// or on an X server of this test's own that is killed once the window is up.
enum class Where { TestDisplay, SilentDisplay, GarbageDisplay, DisplayThatDies };

// The game plays a whole game: a launch, the game-over box, Return, and Esc ending it with 0.
struct PlaysAGame {};

// The game ends with this status, within `limit` of its start or of what was done to it.
struct Ends {
    int status;
    std::chrono::seconds limit = std::chrono::seconds(5);
};

// One way of starting the game in a hostile world, and what must come of it.
struct HostileStart {
    const char* name;
    ProcessRunner::Environment environment = {};
    // How bash starts the game, $0 standing for it; started directly when empty.
    std::string shell = {};
    Where where = Where::TestDisplay;
    // Sent to the game once its window is up, before anything else is done.
    int signal = 0;
    // The game starts with these signals blocked, as a parent may leave them.
    std::vector<int> blocked = {};
    std::variant<PlaysAGame, Ends> outcome = PlaysAGame{};
    // On standard error, and not there.
    std::string said = {};
    std::string notSaid = {};
};

void PrintTo(const HostileStart& start, std::ostream* out)
{
    *out << start.name;
}

const HostileStart hostileStarts[] = {
    // The sound device's complaint at the first key must not go into whatever took closed standard
    // error's number, nor end the game when standard error is a pipe that nobody reads any more.
    {.name = "standardErrorClosedAndNoSoundDevice",
     .environment = {{"SDL_AUDIODRIVER", "nosuch"}},
     .shell = "exec \"$0\" 2>&-"},
    {.name = "standardErrorUnreadAndNoSoundDevice",
     .environment = {{"SDL_AUDIODRIVER", "nosuch"}},
     .shell = "exec \"$0\" 2> >(exit 0)"},
    // Scale settings the toolkit cannot draw at are ignored with a line naming them.
    {.name = "scaleFactorBelowZero", .environment = {{"QT_SCALE_FACTOR", "-1"}}, .said = "QT_SCALE_FACTOR"},
    {.name = "scaleFactorZero", .environment = {{"QT_SCALE_FACTOR", "0"}}, .said = "QT_SCALE_FACTOR"},
    {.name = "scaleFactorNotANumber", .environment = {{"QT_SCALE_FACTOR", "nan"}}, .said = "QT_SCALE_FACTOR"},
    {.name = "scaleFactorHuge", .environment = {{"QT_SCALE_FACTOR", "1e308"}}, .said = "QT_SCALE_FACTOR"},
    {.name = "screenScaleFactorHuge",
     .environment = {{"QT_SCREEN_SCALE_FACTORS", "1e308"}},
     .said = "QT_SCREEN_SCALE_FACTORS"},
    {.name = "fontDpiHuge", .environment = {{"QT_FONT_DPI", "100000"}}, .said = "QT_FONT_DPI"},
    // The display goes wrong.
    {.name = "displayServerKilled",
     .where = Where::DisplayThatDies,
     .outcome = Ends{1},
     .said = "display connection was lost"},
    {.name = "displayNeverAnswers",
     .where = Where::SilentDisplay,
     .outcome = Ends{255, noAnswerLimit},
     .said = noDisplaySaid},
    {.name = "displayAnswersGarbage",
     .where = Where::GarbageDisplay,
     .outcome = Ends{255, noAnswerLimit},
     .said = noDisplaySaid},
    {.name = "platformPluginMissing",
     .environment = {{"QT_QPA_PLATFORM", "bogus"}},
     .outcome = Ends{255},
     .said = "Qt platform plugin \"bogus\" could not be loaded",
     .notSaid = "DISPLAY"},
    // Signals: a closed terminal ends the game as cleanly as a request to end, unless the game was started
    // to outlive it; SIGQUIT keeps its default.
    {.name = "hangup", .signal = SIGHUP, .outcome = Ends{0}, .said = endHookLine},
    {.name = "hangupUnderNohup", .shell = "exec nohup \"$0\"", .signal = SIGHUP},
    {.name = "terminate", .signal = SIGTERM, .outcome = Ends{0}, .said = endHookLine},
    {.name = "interrupt", .signal = SIGINT, .outcome = Ends{0}, .said = endHookLine},
    {.name = "quit", .signal = SIGQUIT, .outcome = Ends{-SIGQUIT}, .notSaid = endHookLine},
    {.name = "terminateWithSignalsBlocked",
     .signal = SIGTERM,
     .blocked = {SIGTERM, SIGINT, SIGHUP},
     .outcome = Ends{0},
     .said = endHookLine},
    // Too few files may be open: the toolkit cannot make its pipes, and the game says so rather than
    // stopping in a library's trap. A few more are enough for the game, fonts and all.
    {.name = "tooFewFileDescriptors",
     .shell = "ulimit -n 8 && exec \"$0\"",
     .outcome = Ends{255},
     .said = "too few files may be open"},
    // Descriptors that the tests themselves hold are closed first, as a player's shell holds none.
    {.name = "fewFileDescriptors",
     .shell = "ulimit -n 10 && exec 3>&- 4>&- 5>&- 6>&- 7>&- 8>&- 9>&- && exec \"$0\"",
     .notSaid = "Fontconfig error"},
};

class HostileStartTest : public GameTest, public ::testing::WithParamInterface<HostileStart> {
protected:
    void playAGame(const Game& game)
    {
        ASSERT_NE(game.window, NoWindow);
        ASSERT_TRUE(launchBall(game).has_value()) << "no ball after a space";
        const Window box = waitForMessageBox(game);
        ASSERT_NE(box, NoWindow) << "no game-over box";
        ASSERT_TRUE(XHarness::waitUntil([&] { return x().activeWindow() == box; }, patience));
        x().tapKey(XK_Return);
        ASSERT_TRUE(XHarness::waitUntil([&] { return !x().isViewable(box); }, patience)) << "the box stayed open";
        ASSERT_TRUE(XHarness::waitUntil([&] { return x().activeWindow() == game.window; }, patience));
        x().tapKey(XK_Escape);
        EXPECT_EQ(exitStatus(game), 0);
    }

    // Starts the game on its own X server and waits for its window there, which only a harness of that
    // server can see; the harness goes before the server does.
    pid_t startOn(const PrivateXServer& server, const ProcessRunner::Environment& environment)
    {
        ProcessRunner::Environment onServer = environment;
        onServer.emplace_back("DISPLAY", server.name());
        const pid_t pid = launchGame(onServer);
        XHarness there(server.name().c_str());
        EXPECT_NE(there.waitForClientWindow(pid, patience), NoWindow) << x().capturedStderr(pid);
        return pid;
    }
};

TEST_P(HostileStartTest, survivesOrEndsAsItShould)
{
    const HostileStart& start = GetParam();
    std::optional<FakeDisplay> fake;
    std::optional<PrivateXServer> server;
    ProcessRunner::Environment environment = start.environment;
    if (start.where == Where::SilentDisplay || start.where == Where::GarbageDisplay) {
        fake.emplace(start.where == Where::SilentDisplay ? FakeDisplay::Answer::Nothing : FakeDisplay::Answer::Garbage);
        environment.emplace_back("DISPLAY", fake->name());
    }
    if (start.signal == SIGQUIT) {
        // The game gets the signal's default, whatever this test was started with, and leaves no core file.
        std::signal(SIGQUIT, SIG_DFL);
        const rlimit noCoreDump{0, 0};
        setrlimit(RLIMIT_CORE, &noCoreDump);
    }

    x().processes().setBlockedSignals(start.blocked);
    pid_t pid = 0;
    if (std::holds_alternative<PlaysAGame>(start.outcome)) {
        const Game game = startGame(environment, start.shell);
        pid = game.pid;
        if (start.signal != 0)
            ::kill(pid, start.signal);
        playAGame(game);
    } else if (start.where == Where::DisplayThatDies) {
        server.emplace();
        pid = startOn(*server, environment);
        server->kill();
    } else {
        pid = launchGame(environment, start.shell);
        if (start.signal != 0) {
            ASSERT_NE(x().waitForClientWindow(pid, patience), NoWindow) << x().capturedStderr(pid);
            ::kill(pid, start.signal);
        }
    }
    if (const Ends* ends = std::get_if<Ends>(&start.outcome)) {
        EXPECT_EQ(x().waitForExit(pid, ends->limit, ProcessRunner::OnTimeout::Terminate), ends->status)
            << "within " << ends->limit.count() << " s";
    }

    const std::string said = x().capturedStderr(pid);
    if (!start.said.empty()) {
        EXPECT_NE(said.find(start.said), std::string::npos) << said;
    }
    if (!start.notSaid.empty()) {
        EXPECT_EQ(said.find(start.notSaid), std::string::npos) << said;
    }
}

INSTANTIATE_TEST_SUITE_P(HostileStarts, HostileStartTest, ::testing::ValuesIn(hostileStarts),
                         [](const ::testing::TestParamInfo<HostileStart>& info) { return info.param.name; });

} // namespace
} // namespace e2e
