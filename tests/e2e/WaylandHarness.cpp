#include "tests/e2e/WaylandHarness.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The user the compositor runs as when the tests run as root: a compositor has no business with root's
// rights, and a test that passes as root should pass for a player too.
constexpr uid_t unprivilegedUser = 65534;
constexpr gid_t unprivilegedGroup = 65534;
constexpr auto compositorPatience = 10s;
// How long a new keyboard's key map takes to reach the focused program; a key pressed sooner may be lost.
constexpr auto keymapPause = 300ms;
// A person's key is down for a moment, not for no time at all.
constexpr auto keyTap = 30ms;

// No GPU and no input devices: everything is drawn in memory, and input comes only from the tests. Every
// window floats, standing at its own size in the middle of the output as on a desktop of free windows,
// with nothing drawn around it. No X server is offered: whatever shows here is drawn through Wayland.
constexpr const char* compositorConfig = R"(xwayland disable
output * mode 1280x1024 position 0 0
default_border none
default_floating_border none
for_window [app_id=".*"] floating enable
)";

// Run as root, the compositor runs as nobody: it refuses to run as root.
bool compositorDropsRoot()
{
    return ::geteuid() == 0;
}

// The compositor draws in shared memory. In a root that binds /dev without the mounts under it, /dev/shm is
// root's alone, and nobody could not draw: the compositor then gets a shared memory of its own, in a mount
// namespace of its own, so that nothing outside changes.
bool sharedMemoryIsRootsAlone()
{
    struct stat sharedMemory {};
    return ::stat("/dev/shm", &sharedMemory) == 0 && !(sharedMemory.st_mode & S_IWOTH);
}

// Run by a shell in the mount namespace that unshare made: /dev's mounts are made private there first, so
// that the new tmpfs reaches nothing outside (the root itself may be no mount point, whose propagation
// cannot be changed), then the compositor is started in the shell's place.
constexpr const char* sharedMemoryOfItsOwn =
    "mount --make-rprivate /dev && mount -t tmpfs -o mode=1777 tmpfs /dev/shm && exec \"$@\"";

std::string millisecondsOf(std::chrono::milliseconds duration)
{
    return std::to_string(duration.count());
}

std::vector<std::string> environmentWith(const ProcessRunner::Environment& overrides)
{
    std::vector<std::string> result;
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string variable = *entry;
        const std::string name = variable.substr(0, variable.find('='));
        if (std::ranges::none_of(overrides, [&](const auto& override) { return override.first == name; }))
            result.push_back(variable);
    }
    for (const auto& [name, value] : overrides)
        result.push_back(name + "=" + value);
    return result;
}

std::vector<char*> pointersTo(std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    for (std::string& text : strings)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// The later entries win over the earlier ones of the same name.
ProcessRunner::Environment overlaid(ProcessRunner::Environment base, const ProcessRunner::Environment& over)
{
    for (const auto& variable : over) {
        std::erase_if(base, [&](const auto& old) { return old.first == variable.first; });
        base.push_back(variable);
    }
    return base;
}

// A binary PPM as grim writes it: "P6", width, height and the largest value, then RGB bytes row by row.
Image fromPpm(const std::string& ppm)
{
    std::istringstream header(ppm);
    std::string magic;
    int width = 0;
    int height = 0;
    int maximum = 0;
    header >> magic >> width >> height >> maximum;
    const auto start = static_cast<std::size_t>(header.tellg()) + 1;
    const std::size_t size = static_cast<std::size_t>(width) * height;
    if (magic != "P6" || maximum != 255 || header.fail() || ppm.size() < start + 3 * size)
        throw std::runtime_error("WaylandHarness: grim gave no picture that could be read");
    Image image{width, height, {}};
    image.pixels.reserve(size);
    const auto* bytes = reinterpret_cast<const unsigned char*>(ppm.data() + start);
    for (std::size_t i = 0; i < size; ++i)
        image.pixels.push_back(std::uint32_t(bytes[3 * i]) << 16 | std::uint32_t(bytes[3 * i + 1]) << 8 |
                               bytes[3 * i + 2]);
    return image;
}

Rect rectOf(const QJsonValue& value)
{
    const QJsonObject rect = value.toObject();
    return {rect["x"].toInt(), rect["y"].toInt(), rect["width"].toInt(), rect["height"].toInt()};
}

// Every window in the tree below `node`: sway's views are the nodes that belong to a process.
void collectWindows(const QJsonObject& node, std::vector<WaylandWindow>& found)
{
    if (node["pid"].isDouble()) {
        const Rect outer = rectOf(node["rect"]);
        const Rect inner = rectOf(node["window_rect"]);
        const Rect surface = rectOf(node["geometry"]);
        found.push_back({static_cast<long>(node["id"].toDouble()), node["pid"].toInt(),
                         node["app_id"].toString().toStdString(), node["name"].toString().toStdString(),
                         Rect{outer.x + inner.x, outer.y + inner.y, surface.width, surface.height},
                         node["focused"].toBool()});
    }
    for (const char* children : {"nodes", "floating_nodes"}) {
        for (const QJsonValue child : node[children].toArray())
            collectWindows(child.toObject(), found);
    }
}

std::string socketIn(const std::string& folder, const std::string& prefix, const std::string& suffix)
{
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(prefix) && name.ends_with(suffix) && entry.is_socket(ignored))
            return entry.path().string();
    }
    return {};
}

} // namespace

WaylandHarness::Folder::Folder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "zelvor-wayland-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error(std::string("WaylandHarness: no runtime folder: ") + std::strerror(errno));
    path = pattern;
    // The compositor's runtime folder must be its own; the clients' one is the caller's.
    if (compositorDropsRoot() && ::chown(path.c_str(), unprivilegedUser, unprivilegedGroup) != 0)
        throw std::runtime_error(std::string("WaylandHarness: cannot hand the runtime folder over: ") +
                                 std::strerror(errno));
    std::filesystem::create_directory(path + "/client");
    std::filesystem::permissions(path + "/client", std::filesystem::perms::owner_all);
}

WaylandHarness::Folder::~Folder()
{
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

WaylandHarness::WaylandHarness()
{
    const std::string config = m_folder.path + "/sway.conf";
    std::ofstream(config) << compositorConfig;

    // env starts sway in its place, and so do unshare, the shell and setpriv: the id the runner knows is the
    // compositor's.
    std::vector<std::string> arguments{"-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "SWAYSOCK"};
    if (compositorDropsRoot()) {
        if (sharedMemoryIsRootsAlone()) {
            arguments.insert(arguments.end(), {"unshare", "--mount", "--propagation", "unchanged", "sh", "-c",
                                               sharedMemoryOfItsOwn, "sh"});
        }
        arguments.insert(arguments.end(), {"setpriv", "--reuid=" + std::to_string(unprivilegedUser),
                                           "--regid=" + std::to_string(unprivilegedGroup), "--clear-groups"});
    }
    arguments.insert(arguments.end(), {"sway", "--config", config});
    m_compositor = m_compositorRunner.launch("env", arguments,
                                             {{"XDG_RUNTIME_DIR", m_folder.path},
                                              {"HOME", m_folder.path},
                                              {"WLR_BACKENDS", "headless"},
                                              {"WLR_LIBINPUT_NO_DEVICES", "1"},
                                              {"WLR_RENDERER", "pixman"}});

    const auto deadline = Clock::now() + compositorPatience;
    bool answers = false;
    while (!answers && Clock::now() < deadline && m_compositorRunner.isRunning(m_compositor)) {
        std::this_thread::sleep_for(20ms);
        m_waylandSocket = socketIn(m_folder.path, "wayland-", "");
        m_ipcSocket = socketIn(m_folder.path, "sway-ipc.", ".sock");
        answers = !m_waylandSocket.empty() && !m_ipcSocket.empty() &&
                  run({"swaymsg", "-s", m_ipcSocket, "-t", "get_outputs"}).status == 0;
    }
    if (!answers) {
        m_compositorRunner.terminate(m_compositor);
        throw std::runtime_error("WaylandHarness: the compositor did not start; it said: " + compositorLog());
    }
}

WaylandHarness::~WaylandHarness() = default;

std::string WaylandHarness::compositorLog() const
{
    return m_compositorRunner.capturedStderr(m_compositor);
}

ProcessRunner::Environment WaylandHarness::clientEnvironment() const
{
    // A socket given by its path needs no runtime folder; the client still gets one of its own, as every
    // session has.
    return {{"WAYLAND_DISPLAY", m_waylandSocket},
            {"XDG_RUNTIME_DIR", m_folder.path + "/client"},
            {"SWAYSOCK", m_ipcSocket}};
}

pid_t WaylandHarness::launch(const std::string& path, const std::vector<std::string>& args,
                             const ProcessRunner::Environment& extraEnv)
{
    // env starts the program in its place, so its window carries the id the runner gives back.
    std::vector<std::string> arguments{"-u", "DISPLAY", path};
    arguments.insert(arguments.end(), args.begin(), args.end());
    const ProcessRunner::Environment environment =
        overlaid(overlaid(clientEnvironment(), {{"QT_QPA_PLATFORM", "wayland"}}), extraEnv);
    return m_processes.launch("env", arguments, environment);
}

WaylandHarness::Finished WaylandHarness::run(const std::vector<std::string>& command, std::chrono::milliseconds timeout)
{
    std::vector<std::string> argumentStrings = command;
    std::vector<std::string> environmentStrings = environmentWith(clientEnvironment());
    const std::vector<char*> argv = pointersTo(argumentStrings);
    const std::vector<char*> envp = pointersTo(environmentStrings);

    int output[2] = {-1, -1};
    int errors[2] = {-1, -1};
    if (::pipe2(output, O_CLOEXEC) != 0 || ::pipe2(errors, O_CLOEXEC) != 0)
        throw std::runtime_error(std::string("WaylandHarness: no pipe: ") + std::strerror(errno));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errors[1], STDERR_FILENO);
    pid_t pid = 0;
    const int spawnError = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(output[1]);
    ::close(errors[1]);
    if (spawnError != 0) {
        ::close(output[0]);
        ::close(errors[0]);
        throw std::runtime_error("WaylandHarness: cannot run " + command.front() + ": " + std::strerror(spawnError));
    }

    Finished finished;
    const auto deadline = Clock::now() + timeout;
    pollfd streams[2] = {{output[0], POLLIN, 0}, {errors[0], POLLIN, 0}};
    std::string* texts[2] = {&finished.output, &finished.errors};
    int open = 2;
    while (open > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            ::kill(pid, SIGKILL);
            break;
        }
        if (::poll(streams, 2, static_cast<int>(left)) < 0 && errno != EINTR)
            break;
        for (int i = 0; i < 2; ++i) {
            if (streams[i].fd < 0 || !(streams[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char buffer[65536];
            const ssize_t length = ::read(streams[i].fd, buffer, sizeof buffer);
            if (length > 0) {
                texts[i]->append(buffer, static_cast<std::size_t>(length));
            } else if (length == 0 || errno != EINTR) {
                ::close(streams[i].fd);
                streams[i].fd = -1;
                --open;
            }
        }
    }
    for (const pollfd& stream : streams) {
        if (stream.fd >= 0)
            ::close(stream.fd);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    finished.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return finished;
}

std::string WaylandHarness::tree()
{
    const Finished asked = run({"swaymsg", "-s", m_ipcSocket, "-r", "-t", "get_tree"});
    if (asked.status != 0)
        throw std::runtime_error("WaylandHarness: swaymsg gave no tree: " + asked.errors);
    return asked.output;
}

std::vector<WaylandWindow> WaylandHarness::windows(pid_t pid)
{
    std::vector<WaylandWindow> all;
    collectWindows(QJsonDocument::fromJson(QByteArray::fromStdString(tree())).object(), all);
    std::erase_if(all, [&](const WaylandWindow& window) { return window.pid != pid; });
    // Sway numbers its nodes as it makes them.
    std::ranges::sort(all, {}, &WaylandWindow::id);
    return all;
}

std::optional<WaylandWindow> WaylandHarness::window(long id)
{
    std::vector<WaylandWindow> all;
    collectWindows(QJsonDocument::fromJson(QByteArray::fromStdString(tree())).object(), all);
    const auto found = std::ranges::find(all, id, &WaylandWindow::id);
    return found == all.end() ? std::nullopt : std::optional(*found);
}

void WaylandHarness::command(const std::string& swayCommand)
{
    const Finished done = run({"swaymsg", "-s", m_ipcSocket, swayCommand});
    if (done.status != 0)
        throw std::runtime_error("WaylandHarness: sway refused '" + swayCommand + "': " + done.output + done.errors);
}

void WaylandHarness::tapKey(const std::string& key)
{
    const Finished done =
        run({"wtype", "-s", millisecondsOf(keymapPause), "-P", key, "-s", millisecondsOf(keyTap), "-p", key});
    if (done.status != 0)
        throw std::runtime_error("WaylandHarness: wtype could not type " + key + ": " + done.errors);
}

pid_t WaylandHarness::holdKey(const std::string& key, std::chrono::milliseconds duration,
                              const std::string& tappedFirst)
{
    std::vector<std::string> typed{"-s", millisecondsOf(keymapPause)};
    if (!tappedFirst.empty())
        typed.insert(typed.end(), {"-P", tappedFirst, "-s", millisecondsOf(keyTap), "-p", tappedFirst});
    typed.insert(typed.end(), {"-P", key, "-s", millisecondsOf(duration), "-p", key});
    return m_processes.launch("wtype", typed, clientEnvironment());
}

Image WaylandHarness::grab(const Rect& area, double scale)
{
    const std::string region = std::to_string(area.x) + "," + std::to_string(area.y) + " " +
                               std::to_string(area.width) + "x" + std::to_string(area.height);
    const Finished grabbed = run({"grim", "-t", "ppm", "-s", std::to_string(scale), "-g", region, "-"});
    if (grabbed.status != 0)
        throw std::runtime_error("WaylandHarness: grim could not copy the screen: " + grabbed.errors);
    Image image = fromPpm(grabbed.output);
    // At a fractional scale the last row and column may be cut or rounded up.
    const auto fits = [scale](int size, int asked) { return std::abs(size - asked * scale) < 1; };
    if (!fits(image.width, area.width) || !fits(image.height, area.height))
        throw std::runtime_error("WaylandHarness: grim gave a picture of another size than asked");
    return image;
}

} // namespace e2e
