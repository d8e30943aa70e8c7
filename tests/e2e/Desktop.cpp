#include "tests/e2e/Desktop.h"

#include "tests/e2e/BoardReading.h"
#include "tests/e2e/WaylandHarness.h"

#include <X11/keysym.h>
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <iostream>
#include <string_view>
#include <thread>

namespace e2e {

using namespace std::chrono_literals;

namespace {

// Where the pointer waits: on the bare desktop, far from where the game's window opens.
constexpr int parkedPointerX = 4;
constexpr int parkedPointerY = 4;
constexpr auto centringPatience = 3s;
constexpr auto closingPatience = 3s;

bool boardShows(const Image& field)
{
    return paddleLeft(field) == paddleStartLeft;
}

// The game on an X server: the Linux build itself, or the Windows build through Wine, whose windows are X
// windows too.
class X11Desktop : public Desktop {
public:
    X11Desktop() { m_x.movePointer(parkedPointerX, parkedPointerY); }

    DesktopTraits traits() const override { return {}; }

    bool startGame(bool sound, const Environment& extraEnv) override
    {
        m_pid = launch(sound, extraEnv);
        m_window = m_x.waitForClientWindow(m_pid, windowPatience());
        if (m_window == NoWindow) {
            ADD_FAILURE() << "the game showed no window; it said: " << m_x.capturedStderr(m_pid);
            return false;
        }
        const bool ready =
            XHarness::waitUntil([&] { return m_x.takesKeys(m_window) && boardShows(field()); }, patience);
        EXPECT_TRUE(ready) << "the game's window did not take the keyboard with its board drawn";
        // Pointer positions are given in client coordinates, which must not move under the test's feet.
        XHarness::waitUntil([&] { return offCentre() <= traits().centringSlack; }, centringPatience);
        return ready;
    }

    void launchAtDpi(int) override { ADD_FAILURE() << "this desktop takes no dpi of its own"; }

    std::string title() override { return m_x.title(m_window); }
    Rect clientRect() override { return m_x.clientRect(m_window); }
    Rect frameRect() override { return m_x.frameRect(m_window); }
    Rect screen() override { return m_x.screenRect(); }
    Image grab(const Rect& area) override { return m_x.grab(m_window, area); }

    void tapKey(Key key) override { m_x.tapKey(keysym(key)); }

    bool holdKey(Key key, std::chrono::milliseconds duration, const std::function<void()>& whileHeld) override
    {
        const auto until = std::chrono::steady_clock::now() + duration;
        m_x.keyDown(keysym(key));
        while (std::chrono::steady_clock::now() < until)
            whileHeld();
        m_x.keyUp(keysym(key));
        return true;
    }

    void click(int clientX, int clientY) override { m_x.clickAt(m_window, clientX, clientY); }
    bool isFocused() override { return m_x.takesKeys(m_window); }

    std::optional<std::string> waitForMessageBox() override
    {
        Window box = NoWindow;
        XHarness::waitUntil([&] { return (box = messageBox()) != NoWindow && m_x.takesKeys(box); }, patience);
        if (box == NoWindow || !m_x.takesKeys(box))
            return std::nullopt;
        return m_x.title(box);
    }
    bool messageBoxShows() override { return messageBox() != NoWindow; }

    void close(Closing how) override
    {
        switch (how) {
        case Closing::Escape: m_x.tapKey(XK_Escape); break;
        case Closing::AltF4: m_x.tapKeyCombo({XK_Alt_L, XK_F4}); break;
        case Closing::CloseBox: m_x.requestClose(m_window); break;
        }
    }

    std::optional<int> exitStatus() override
    {
        return m_x.waitForExit(m_pid, patience, ProcessRunner::OnTimeout::Terminate);
    }
    std::string errors() override { return m_x.capturedStderr(m_pid); }
    void endGame() override { m_x.terminate(m_pid); }
    ProcessRunner& processes() override { return m_x.processes(); }

protected:
    virtual pid_t launch(bool sound, const Environment& extraEnv)
    {
        Environment environment = extraEnv;
        environment.emplace_back("SDL_AUDIODRIVER", sound ? "" : "dummy");
        return m_x.launch(ZELVOR_BINARY, {}, environment);
    }
    // How long a game may take to show its window.
    virtual std::chrono::milliseconds windowPatience() const { return patience; }

    static KeySym keysym(Key key)
    {
        switch (key) {
        case Key::Space: return XK_space;
        case Key::Left: return XK_Left;
        case Key::Right: return XK_Right;
        case Key::Return: return XK_Return;
        case Key::Escape: return XK_Escape;
        case Key::IgnoredLetter: return XK_x;
        }
        return XK_x;
    }

    int offCentre()
    {
        const Rect screen = m_x.screenRect();
        const Rect frame = m_x.frameRect(m_window);
        return std::max(std::abs(frame.x - (screen.width - frame.width) / 2),
                        std::abs(frame.y - (screen.height - frame.height) / 2));
    }

    Window messageBox()
    {
        for (Window window : m_x.clientWindows(m_pid)) {
            if (window != m_window && m_x.isViewable(window))
                return window;
        }
        return NoWindow;
    }

    XHarness m_x;
    pid_t m_pid = 0;
    Window m_window = NoWindow;
};

// The Windows build under Wine, in the prefix that the caller set up and on the same X server. Wine plays
// through the PulseAudio service the prefix is pointed at; the test's sound server, under ./test.
class WineDesktop : public X11Desktop {
public:
    ~WineDesktop() override
    {
        closeGame();
        forgetDpi();
    }

    void endGame() override { closeGame(); }

    // Wine 8 may crash (SIGSEGV) in its sound driver at the very end of a process that played sound,
    // after the program has ended with its status, which a Windows parent would see. The game's test
    // build writes that status as it returns from main, so a crash after that line is told from the
    // game's own.
    std::optional<int> exitStatus() override
    {
        const std::optional<int> status = X11Desktop::exitStatus();
        if (status != -SIGSEGV)
            return status;
        const std::string said = X11Desktop::errors();
        const std::size_t at = said.rfind(statusLine);
        if (at == std::string::npos)
            return status;
        std::cerr << "Wine crashed after the game had ended; the game's own status is taken\n";
        return std::atoi(said.c_str() + at + statusLine.size());
    }
    // What the game said, without the status line that only the test build writes.
    std::string errors() override
    {
        std::string said = X11Desktop::errors();
        if (const std::size_t at = said.rfind(statusLine); at != std::string::npos)
            said.erase(at, said.find('\n', at) - at + 1);
        return said;
    }

    DesktopTraits traits() const override { return {.centringSlack = 6, .windowsBuild = true}; }

    void launchAtDpi(int dpi) override
    {
        setDpi(dpi);
        m_pid = launch(true, {});
        m_window = m_x.waitForClientWindow(m_pid, windowPatience());
        ASSERT_NE(m_window, NoWindow) << "the game showed no window; it said: " << m_x.capturedStderr(m_pid);
    }

protected:
    pid_t launch(bool, const Environment& extraEnv) override { return m_x.launch("wine", {windowsBinary()}, extraEnv); }
    // The first game of a Wine session takes seconds to show its window where those after it take a
    // fraction of one (3.6 s against 0.3 s under Wine 10 on a quiet machine), and longer on a busy one.
    std::chrono::milliseconds windowPatience() const override { return 3 * patience; }

private:
    static constexpr std::string_view statusLine = "zelvor-blocks: ends with status ";

    // The first program of a Wine session that shows a window starts the desktop's own process, in that
    // program's process group. Ending the game's whole group would end the desktop with it, and the next
    // game would wait seconds on a desktop that no longer answers. So the game is asked to close, as a
    // player would, and ended only if it does not.
    void closeGame()
    {
        if (m_pid == 0 || !m_x.processes().isRunning(m_pid))
            return;
        if (m_window != NoWindow)
            m_x.requestClose(m_window);
        m_x.waitForExit(m_pid, closingPatience, ProcessRunner::OnTimeout::Terminate);
    }

    static std::string windowsBinary()
    {
        const char* path = std::getenv("ZELVOR_WINDOWS_BINARY");
        return path ? path : "";
    }

    // The user's dpi. A program reads it as the system's dpi when it starts; Wine 10 gives it to the monitors
    // only as its session starts, so the session is started again around each change, with no game in it.
    void setDpi(int dpi)
    {
        closeGame();
        runReg({"add", "HKCU\\Control Panel\\Desktop", "/v", "LogPixels", "/t", "REG_DWORD", "/d", std::to_string(dpi),
                "/f"});
        m_dpiSet = true;
        restartSession();
    }
    void forgetDpi()
    {
        if (!std::exchange(m_dpiSet, false))
            return;
        runReg({"delete", "HKCU\\Control Panel\\Desktop", "/v", "LogPixels", "/f"});
        restartSession();
    }
    // Ends every program of the prefix with its server, and starts a server that stays up for the programs
    // that follow, as the test's own set-up does.
    static void restartSession()
    {
        ProcessRunner runner;
        for (const char* how : {"--kill", "--persistent"}) {
            const pid_t server = runner.launch("wineserver", {how});
            EXPECT_EQ(runner.waitForExit(server, 30s, ProcessRunner::OnTimeout::Terminate), 0)
                << "wineserver " << how << " failed: " << runner.capturedStderr(server);
        }
    }
    void runReg(std::vector<std::string> arguments)
    {
        arguments.insert(arguments.begin(), "reg");
        ProcessRunner runner;
        const pid_t reg = runner.launch("wine", arguments);
        EXPECT_EQ(runner.waitForExit(reg, 30s, ProcessRunner::OnTimeout::Terminate), 0)
            << "wine reg " << arguments[1] << " failed: " << runner.capturedStderr(reg);
    }

    bool m_dpiSet = false;
};

// The Linux build under a compositor of the test's own, which tiles its windows and binds no keys of its
// own; the harness has no pointer.
class WaylandDesktop : public Desktop {
public:
    DesktopTraits traits() const override
    {
        return {.programPlacesItsFrame = false, .altF4Closes = false, .pointer = false};
    }

    bool startGame(bool sound, const Environment& extraEnv) override
    {
        Environment environment = extraEnv;
        environment.emplace_back("SDL_AUDIODRIVER", sound ? "" : "dummy");
        m_pid = m_wayland.launch(ZELVOR_BINARY, {}, environment);
        const bool shown = WaylandHarness::waitUntil(
            [&] {
                const std::vector<WaylandWindow> windows = m_wayland.windows(m_pid);
                if (windows.empty() || !windows.front().focused)
                    return false;
                m_window = windows.front();
                return boardShows(field());
            },
            patience);
        EXPECT_TRUE(shown) << "the game showed no board in a window with the focus; it said: "
                           << m_wayland.capturedStderr(m_pid) << "\nthe compositor said: " << m_wayland.compositorLog();
        return shown;
    }

    void launchAtDpi(int) override { ADD_FAILURE() << "this desktop takes no dpi of its own"; }

    std::string title() override { return m_window.title; }
    Rect clientRect() override { return m_window.content; }
    Rect frameRect() override { return m_window.content; }
    Rect screen() override { return WaylandHarness::screen; }
    Image grab(const Rect& area) override
    {
        return m_wayland.grab({m_window.content.x + area.x, m_window.content.y + area.y, area.width, area.height});
    }

    void tapKey(Key key) override { m_wayland.tapKey(name(key)); }
    bool holdKey(Key key, std::chrono::milliseconds duration, const std::function<void()>& whileHeld) override
    {
        return keepHolding(m_wayland.holdKey(name(key), duration), duration, whileHeld);
    }
    // Both on one keyboard: another would first wait for its key map to arrive.
    bool launchBallAndHoldKey(Key key, std::chrono::milliseconds duration,
                              const std::function<void()>& whileHeld) override
    {
        return keepHolding(m_wayland.holdKey(name(key), duration, name(Key::Space)), duration, whileHeld);
    }
    void click(int, int) override { ADD_FAILURE() << "this desktop has no pointer"; }
    bool isFocused() override
    {
        const std::optional<WaylandWindow> now = m_wayland.window(m_window.id);
        return now && now->focused;
    }

    std::optional<std::string> waitForMessageBox() override
    {
        std::optional<WaylandWindow> box;
        WaylandHarness::waitUntil(
            [&] {
                const std::vector<WaylandWindow> windows = m_wayland.windows(m_pid);
                if (windows.size() > 1 && windows.back().focused)
                    box = windows.back();
                return box.has_value();
            },
            patience);
        if (!box)
            return std::nullopt;
        return box->title;
    }
    bool messageBoxShows() override { return m_wayland.windows(m_pid).size() > 1; }

    void close(Closing how) override
    {
        if (how == Closing::CloseBox)
            m_wayland.command("[con_id=" + std::to_string(m_window.id) + "] kill");
        else if (how == Closing::Escape)
            m_wayland.tapKey("Escape");
        else
            ADD_FAILURE() << "nothing here closes a window on Alt+F4";
    }
    std::optional<int> exitStatus() override
    {
        return m_wayland.waitForExit(m_pid, patience, ProcessRunner::OnTimeout::Terminate);
    }
    std::string errors() override { return m_wayland.capturedStderr(m_pid); }
    void endGame() override { m_wayland.waitForExit(m_pid, 0ms, ProcessRunner::OnTimeout::Terminate); }
    ProcessRunner& processes() override { return m_processes; }

private:
    static std::string name(Key key)
    {
        switch (key) {
        case Key::Space: return "space";
        case Key::Left: return "Left";
        case Key::Right: return "Right";
        case Key::Return: return "Return";
        case Key::Escape: return "Escape";
        case Key::IgnoredLetter: return "x";
        }
        return "x";
    }
    // Calls `whileHeld` until the process holding a key for `duration` is done; false when it failed.
    bool keepHolding(pid_t holder, std::chrono::milliseconds duration, const std::function<void()>& whileHeld)
    {
        const auto deadline = std::chrono::steady_clock::now() + duration + patience;
        while (m_wayland.isRunning(holder) && std::chrono::steady_clock::now() < deadline)
            whileHeld();
        return m_wayland.waitForExit(holder, patience, ProcessRunner::OnTimeout::Terminate) == 0;
    }

    WaylandHarness m_wayland;
    ProcessRunner m_processes;
    pid_t m_pid = 0;
    WaylandWindow m_window;
};

} // namespace

Image Desktop::field()
{
    return grab(canvasArea);
}

bool Desktop::launchBall()
{
    tapKey(Key::Space);
    return XHarness::waitUntil([&] { return ballCentre(field()).has_value(); }, patience, 2ms);
}

bool Desktop::launchBallAndHoldKey(Key key, std::chrono::milliseconds duration, const std::function<void()>& whileHeld)
{
    tapKey(Key::Space);
    return holdKey(key, duration, whileHeld);
}

std::unique_ptr<Desktop> linuxOnX11()
{
    return std::make_unique<X11Desktop>();
}

std::unique_ptr<Desktop> linuxOnWayland()
{
    return std::make_unique<WaylandDesktop>();
}

std::unique_ptr<Desktop> windowsUnderWine()
{
    return std::make_unique<WineDesktop>();
}

} // namespace e2e
