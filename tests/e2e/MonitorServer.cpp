#include "tests/e2e/MonitorServer.h"

#include "tests/e2e/GameSession.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace e2e {
namespace {

constexpr auto startPatience = std::chrono::seconds(15);
// Whom the server runs as when the tests run as root: a server of root's would take a virtual console
// and could switch a real screen away from the desktop.
constexpr uid_t nobody = 65534;
// Each server's files have a folder of their own, numbered in the order the servers start.
int serversStarted = 0;

std::string modeName(const Rect& area)
{
    return std::to_string(area.width) + "x" + std::to_string(area.height);
}

// A mode of the monitor's own size at 60 frames a second, with blanking that suits the driver's clock.
std::string modeline(const Rect& area)
{
    const int totalWidth = area.width + 160;
    const int totalHeight = area.height + 30;
    const double clockMHz = totalWidth * static_cast<double>(totalHeight) * 60 / 1e6;
    std::ostringstream line;
    line << "    Modeline \"" << modeName(area) << "\" " << clockMHz << " " << area.width << " " << area.width + 48
         << " " << area.width + 80 << " " << totalWidth << " " << area.height << " " << area.height + 3 << " "
         << area.height + 6 << " " << totalHeight << " +hsync +vsync\n";
    return line.str();
}

// Enough for one frame buffer of the size, in kibibytes, with room to spare.
int videoMemory(int width, int height)
{
    return width * height * 4 / 1024 + 4096;
}

std::string monitorSection(int index, const Rect& area)
{
    return "Section \"Monitor\"\n    Identifier \"monitor" + std::to_string(index) +
           "\"\n    HorizSync 5.0 - 1000.0\n    VertRefresh 5.0 - 200.0\n" + modeline(area);
}

// A screen of the given size on the card; with a mode named, the screen shows that mode.
std::string screenSection(const std::string& identifier, const std::string& card, const std::string& monitor, int width,
                          int height, const std::string& mode = {})
{
    std::string section = "Section \"Screen\"\n    Identifier \"" + identifier + "\"\n    Device \"" + card +
                          "\"\n    Monitor \"" + monitor +
                          "\"\n    DefaultDepth 24\n    SubSection \"Display\"\n        Depth 24\n        Virtual " +
                          std::to_string(width) + " " + std::to_string(height) + "\n";
    if (!mode.empty())
        section += "        Modes \"" + mode + "\"\n";
    return section + "    EndSubSection\nEndSection\n";
}

// One screen whose RandR outputs show the monitors where they stand.
std::string randrConfiguration(const std::vector<MonitorSpec>& monitors)
{
    std::string config = "Section \"ServerFlags\"\n    Option \"AutoAddDevices\" \"false\"\n"
                         "    Option \"AutoAddGPU\" \"false\"\nEndSection\n";
    int width = 0;
    int height = 0;
    std::string outputs;
    for (std::size_t index = 0; index < monitors.size(); ++index) {
        const Rect& area = monitors[index].area;
        width = std::max(width, area.x + area.width);
        height = std::max(height, area.y + area.height);
        config += monitorSection(static_cast<int>(index), area) + "    Option \"PreferredMode\" \"" + modeName(area) +
                  "\"\n    Option \"Position\" \"" + std::to_string(area.x) + " " + std::to_string(area.y) +
                  "\"\n    Option \"Enable\" \"true\"\n    Option \"Primary\" \"" +
                  (monitors[index].primary ? "true" : "false") + "\"\nEndSection\n";
        outputs +=
            "    Option \"Monitor-DUMMY" + std::to_string(index) + "\" \"monitor" + std::to_string(index) + "\"\n";
    }
    config += "Section \"Device\"\n    Identifier \"card\"\n    Driver \"dummy\"\n    VideoRam " +
              std::to_string(videoMemory(width, height)) + "\n" + outputs + "EndSection\n";
    config += screenSection("screen", "card", "monitor0", width, height);
    return config;
}

// A screen for each monitor, each on a card of its own, joined by Xinerama in the order given.
std::string xineramaConfiguration(const std::vector<MonitorSpec>& monitors)
{
    std::string config = "Section \"ServerFlags\"\n    Option \"AutoAddDevices\" \"false\"\n"
                         "    Option \"AutoAddGPU\" \"false\"\n    Option \"Xinerama\" \"true\"\nEndSection\n";
    std::string layout = "Section \"ServerLayout\"\n    Identifier \"layout\"\n";
    for (std::size_t index = 0; index < monitors.size(); ++index) {
        const Rect& area = monitors[index].area;
        const std::string number = std::to_string(index);
        config += monitorSection(static_cast<int>(index), area) + "EndSection\n";
        config += "Section \"Device\"\n    Identifier \"card" + number + "\"\n    Driver \"dummy\"\n    VideoRam " +
                  std::to_string(videoMemory(area.width, area.height)) + "\nEndSection\n";
        config += screenSection("screen" + number, "card" + number, "monitor" + number, area.width, area.height,
                                modeName(area));
        layout += "    Screen " + number + " \"screen" + number + "\" " + std::to_string(area.x) + " " +
                  std::to_string(area.y) + "\n";
    }
    return config + layout + "EndSection\n";
}

// Lets the server, running as nobody, write its log beside its configuration.
void handOverToNobody(const std::filesystem::path& path)
{
    [[maybe_unused]] const int status = ::chown(path.c_str(), nobody, nobody);
}

bool takesConnections(const std::string& display)
{
    try {
        XHarness there(display.c_str());
        return true;
    } catch (const std::runtime_error&) {
        return false;
    }
}

// Openbox claims the screen a moment before it takes in new windows: one mapped in between is never
// managed. A window that it has framed shows that it is running.
bool windowManagerReady(const std::string& display)
{
    try {
        XHarness there(display.c_str());
        if (there.propertyItems(there.root(), "_NET_SUPPORTING_WM_CHECK").empty())
            return false;
        Display* connection = there.display();
        const Window probe = XCreateSimpleWindow(connection, there.root(), 0, 0, 16, 16, 0, 0, 0);
        XMapWindow(connection, probe);
        XSync(connection, False);
        const bool framed = XHarness::waitUntil(
            [&] { return !there.propertyItems(probe, "_NET_FRAME_EXTENTS").empty(); }, std::chrono::milliseconds(200));
        XDestroyWindow(connection, probe);
        XSync(connection, False);
        return framed;
    } catch (const std::runtime_error&) {
        return false; // The server does not take connections yet.
    }
}

} // namespace

MonitorServer::MonitorServer(Joining joining, const std::vector<MonitorSpec>& monitors)
    : m_number(unusedDisplayNumber())
    , m_folder(temporaryPath("xorg-" + std::to_string(++serversStarted)))
{
    // The configuration and the server's log, which stays after a failure.
    std::filesystem::create_directories(m_folder);
    std::ofstream(m_folder + "/xorg.conf")
        << (joining == Joining::RandR ? randrConfiguration(monitors) : xineramaConfiguration(monitors));
    // The server makes its socket where every server does; the folder is everyone's, as on any desktop.
    const std::filesystem::path socketFolder = std::filesystem::path(socketPath(m_number)).parent_path();
    if (!std::filesystem::exists(socketFolder)) {
        std::filesystem::create_directories(socketFolder);
        std::filesystem::permissions(socketFolder, std::filesystem::perms::all | std::filesystem::perms::sticky_bit);
    }

    std::vector<std::string> command{
        "-config", m_folder + "/xorg.conf", "-logfile", m_folder + "/xorg.log", "-noreset", "-nolisten", "tcp", name()};
    std::string program = "Xorg";
    if (::geteuid() == 0) {
        handOverToNobody(m_folder);
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_folder))
            handOverToNobody(entry.path());
        command.insert(command.begin(), {"--reuid=" + std::to_string(nobody), "--regid=" + std::to_string(nobody),
                                         "--clear-groups", "Xorg"});
        program = "setpriv";
    }
    m_server = m_processes.launch(program, command);
    if (!XHarness::waitUntil([&] { return !m_processes.isRunning(m_server) || takesConnections(name()); },
                             startPatience) ||
        !m_processes.isRunning(m_server))
        throw std::runtime_error(failure("Xorg did not start on " + name()));
    // A server that lacks a monitor, or shows one at another size, would make every test on it prove nothing.
    Rect desktop;
    for (const MonitorSpec& monitor : monitors) {
        desktop.width = std::max(desktop.width, monitor.area.x + monitor.area.width);
        desktop.height = std::max(desktop.height, monitor.area.y + monitor.area.height);
    }
    const Rect shown = XHarness(name().c_str()).screenRect();
    if (shown != desktop)
        throw std::runtime_error(failure("Xorg shows a desktop of " + std::to_string(shown.width) + " x " +
                                         std::to_string(shown.height) + ", not the " + std::to_string(desktop.width) +
                                         " x " + std::to_string(desktop.height) + " asked for"));

    m_windowManager = m_processes.launch("openbox", {}, {{"DISPLAY", name()}});
    if (!XHarness::waitUntil([&] { return !m_processes.isRunning(m_windowManager) || windowManagerReady(name()); },
                             startPatience) ||
        !m_processes.isRunning(m_windowManager))
        throw std::runtime_error(failure("openbox did not start on " + name()));
}

MonitorServer::~MonitorServer()
{
    // The window manager first, so that it does not complain of a lost server.
    m_processes.terminate(m_windowManager);
    m_processes.terminate(m_server);
}

void MonitorServer::setLogicalMonitors(const std::vector<MonitorSpec>& monitors)
{
    const auto run = [&](const std::vector<std::string>& arguments) {
        const pid_t pid = m_processes.launch("xrandr", arguments, {{"DISPLAY", name()}});
        if (m_processes.waitForExit(pid, startPatience, ProcessRunner::OnTimeout::Terminate) != 0)
            throw std::runtime_error("xrandr " + arguments.front() + " failed on " + name() + ": " +
                                     m_processes.capturedStderr(pid));
        return m_processes.capturedStdout(pid);
    };
    // Each output stands for a monitor of its own until a monitor is marked out on it; the first new
    // monitor takes the outputs, the others none. A name starting with '*' marks the primary monitor.
    for (std::size_t index = 0; index < monitors.size(); ++index) {
        const Rect& area = monitors[index].area;
        // Width/millimetres x height/millimetres + x + y, at about 96 pixels to the inch.
        const std::string geometry = std::to_string(area.width) + "/" + std::to_string(area.width * 254 / 960) + "x" +
                                     std::to_string(area.height) + "/" + std::to_string(area.height * 254 / 960) + "+" +
                                     std::to_string(area.x) + "+" + std::to_string(area.y);
        const std::string monitorName =
            std::string(monitors[index].primary ? "*" : "") + "part" + std::to_string(index);
        run({"--setmonitor", monitorName, geometry, index == 0 ? "DUMMY0" : "none"});
    }
    const std::string listed = run({"--listmonitors"});
    if (listed.find("Monitors: " + std::to_string(monitors.size())) == std::string::npos)
        throw std::runtime_error("the server on " + name() + " lists other monitors than those set:\n" + listed);
}

std::string MonitorServer::failure(const std::string& what) const
{
    // The server's errors from its log, or all it said when it could not even write that.
    std::string message = what + ".";
    std::ifstream log(m_folder + "/xorg.log");
    if (!log)
        message += "\nXorg said: " + m_processes.capturedStderr(m_server);
    for (std::string line; std::getline(log, line);) {
        if (line.find("(EE)") != std::string::npos)
            message += "\n" + line;
    }
    if (m_windowManager != 0)
        message += "\nopenbox said: " + m_processes.capturedStderr(m_windowManager);
    return message;
}

bool addTopPanel(XHarness& harness, const Rect& monitor, int height)
{
    Display* display = harness.display();
    const Window panel =
        XCreateSimpleWindow(display, harness.root(), monitor.x, monitor.y, monitor.width, height, 0, 0, 0);
    const Atom dock = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DOCK", False);
    XChangeProperty(display, panel, XInternAtom(display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&dock), 1);
    // Left, right, top and bottom widths, then where along each edge the strip lies.
    const long strut[12] = {0, 0, height, 0, 0, 0, 0, 0, monitor.x, monitor.x + monitor.width - 1, 0, 0};
    XChangeProperty(display, panel, XInternAtom(display, "_NET_WM_STRUT_PARTIAL", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(strut), 12);
    XChangeProperty(display, panel, XInternAtom(display, "_NET_WM_STRUT", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(strut), 4);
    XMapWindow(display, panel);
    XSync(display, False);
    // The work area of the first desktop: x, y, width and height.
    return XHarness::waitUntil(
        [&] {
            const std::vector<long> workArea = harness.propertyItems(harness.root(), "_NET_WORKAREA");
            return workArea.size() >= 4 && workArea[1] == monitor.y + height;
        },
        std::chrono::seconds(5));
}

} // namespace e2e
