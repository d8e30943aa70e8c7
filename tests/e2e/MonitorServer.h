#pragma once

#include "tests/e2e/Displays.h"
#include "tests/e2e/ProcessRunner.h"
#include "tests/e2e/XHarness.h"

#include <string>
#include <vector>

// Desktops with several monitors, which Xvfb cannot show: Xorg with its dummy video driver on a display of
// the test's own, with openbox on it, set up from a configuration file written for the layout.
namespace e2e {

struct MonitorSpec {
    Rect area;
    // What RandR reports as the primary monitor; Xinerama has no such notion and ignores it.
    bool primary = false;
};

class MonitorServer {
public:
    // How the server tells its clients about the monitors: as outputs of one screen through RandR, or as
    // screens of their own that Xinerama joins into one, with RandR gone.
    enum class Joining { RandR, Xinerama };

    // Starts the server and the window manager, and returns once the window manager has claimed the screen.
    // Throws std::runtime_error, with the server's complaint, when either does not start.
    MonitorServer(Joining joining, const std::vector<MonitorSpec>& monitors);
    MonitorServer(const MonitorServer&) = delete;
    MonitorServer& operator=(const MonitorServer&) = delete;
    ~MonitorServer();

    std::string name() const { return displayName(m_number); }
    // Divides the screen into the given monitors, as RandR 1.5 lets a user mark out parts of one wide
    // output (xrandr --setmonitor); the monitors the outputs made stand no more. Throws
    // std::runtime_error, with xrandr's complaint, when the server does not take them.
    void setLogicalMonitors(const std::vector<MonitorSpec>& monitors);

private:
    std::string failure(const std::string& what) const;

    int m_number;
    std::string m_folder;
    ProcessRunner m_processes;
    pid_t m_server = 0;
    pid_t m_windowManager = 0;
};

// A panel along the top edge of `monitor`, as a desktop's panel reserves it through _NET_WM_STRUT_PARTIAL;
// it lives as long as the harness's connection. Returns once the window manager has taken the panel's
// strip out of the work area, or false when it does not do so in time.
bool addTopPanel(XHarness& harness, const Rect& monitor, int height);

} // namespace e2e
