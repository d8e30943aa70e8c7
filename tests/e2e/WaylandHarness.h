#pragma once

#include "tests/e2e/ProcessRunner.h"
#include "tests/e2e/XHarness.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

// A window as the compositor lists it in its tree.
struct WaylandWindow {
    long id = 0;
    pid_t pid = 0;
    std::string appId;
    std::string title;
    // The window's own surface, without anything the compositor draws around it, in output coordinates.
    Rect content;
    bool focused = false;
};

// Drives real programs under a real Wayland compositor of its own, as XHarness does on an X server: a
// headless sway started for this harness alone and ended with it, by its process id. Windows are read
// from sway's tree (swaymsg), keys go in through the virtual-keyboard protocol (wtype) and pixels come
// back through screen copies (grim), so that the program cannot tell the test from a person at the
// keyboard. Run as root, sway runs as nobody in a folder of its own where the system lets nobody draw;
// the programs under test stay with the caller and reach its socket by path.
class WaylandHarness {
public:
    // Starts the compositor and waits until it answers. Throws std::runtime_error when it does not come up.
    WaylandHarness();
    WaylandHarness(const WaylandHarness&) = delete;
    WaylandHarness& operator=(const WaylandHarness&) = delete;
    ~WaylandHarness();

    static bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout,
                          std::chrono::milliseconds interval = std::chrono::milliseconds(10))
    {
        return XHarness::waitUntil(condition, timeout, interval);
    }

    // The screen's size: the one output the compositor has.
    static constexpr Rect screen{0, 0, 1280, 1024};

    // Starts a program as a Wayland client of this compositor: with no X display to fall back on and the
    // toolkit told to use its Wayland plugin.
    pid_t launch(const std::string& path, const std::vector<std::string>& args = {},
                 const ProcessRunner::Environment& extraEnv = {});
    std::string capturedStdout(pid_t pid) const { return m_processes.capturedStdout(pid); }
    std::string capturedStderr(pid_t pid) const { return m_processes.capturedStderr(pid); }
    std::optional<int> waitForExit(pid_t pid, std::chrono::milliseconds timeout,
                                   ProcessRunner::OnTimeout onTimeout = ProcessRunner::OnTimeout::Leave)
    {
        return m_processes.waitForExit(pid, timeout, onTimeout);
    }
    bool isRunning(pid_t pid) { return m_processes.isRunning(pid); }
    // A path in a folder that goes with the harness, for files the programs under test write.
    std::string scratchPath(const std::string& name) const { return m_folder.path + "/client/" + name; }
    // What the compositor has said so far, for a failing test to show.
    std::string compositorLog() const;

    // The windows of `pid` that the compositor shows, oldest first.
    std::vector<WaylandWindow> windows(pid_t pid);
    std::optional<WaylandWindow> window(long id);
    // Runs a sway command, such as "[con_id=4] kill"; throws when sway refuses it.
    void command(const std::string& swayCommand);

    // Keys are named as xkbcommon names them: "space", "Right", "Escape", "Return". Each call hands the
    // compositor a keyboard of its own, and its key map reaches the focused program only after a moment,
    // so a call first waits for that and then types; it returns once the key is released.
    void tapKey(const std::string& key);
    // Holds the key down for `duration`, from another process; gives its id, which exits once the key is
    // up again. A key `tappedFirst` is typed on the same keyboard just before, so that the held one goes
    // down straight after it rather than a key map's wait later.
    pid_t holdKey(const std::string& key, std::chrono::milliseconds duration, const std::string& tappedFirst = {});

    // 0xRRGGBB, as the screen shows them; the area is given in output coordinates. On an output scaled by
    // `scale` the picture has that many pixels for each unit of the area, as the output itself does.
    Image grab(const Rect& area, double scale = 1);

private:
    struct Finished {
        int status = -1;
        std::string output;
        std::string errors;
    };
    // Runs a helper to its end, with the compositor's sockets in its environment, and gives what it printed.
    Finished run(const std::vector<std::string>& command, std::chrono::milliseconds timeout = std::chrono::seconds(10));
    ProcessRunner::Environment clientEnvironment() const;
    std::string tree();

    // The compositor's runtime folder, removed with everything in it when the harness goes.
    struct Folder {
        std::string path;
        Folder();
        ~Folder();
    };

    // Members end in the opposite order: the programs under test first, then the compositor under them,
    // then its folder.
    Folder m_folder;
    ProcessRunner m_compositorRunner;
    ProcessRunner m_processes;
    std::string m_waylandSocket;
    std::string m_ipcSocket;
    pid_t m_compositor = 0;
};

} // namespace e2e
