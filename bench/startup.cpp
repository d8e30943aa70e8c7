// Measures how long windowed programs take from exec until their first top-level window is mapped, and how
// much memory they hold once shown, on the X display in $DISPLAY:
//
//     startup_bench [--runs N] [--warmup N] [--settle-ms MS] [--timeout-ms MS] [--text-at X,Y,W,H]
//                   [--dump-frames DIR] [--show-output] COMMAND...
//
// Each COMMAND is one argument holding a program and its arguments separated by spaces, so that one run can
// compare several programs, e.g. `startup_bench ./zelvor-blocks ./bare_qt_window`. A program is recognised
// by the _NET_WM_PID of its window, so it must not hand its window over to another process.
//
// With --text-at X,Y,W,H it also measures how long until that rectangle of the window (client coordinates)
// shows its text as the player sees it once it is there: dark glyphs on the light face colour, in the
// picture that then stays (for the settle time). That is the first frame with the finished help line, for
// a program whose help line stands there. A rectangle compared only with its own commonest colour would
// count a frame painted in part, the face beside the black of a window not painted yet, as text. With
// --dump-frames DIR each picture the rectangle showed on the way is written there, a folder per start.

#include "tests/e2e/WindowProperty.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <poll.h>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

struct Options {
    int runs = 10;
    int warmup = 1;
    milliseconds settle{300};
    milliseconds timeout{10000};
    bool showOutput = false;
    std::optional<XRectangle> textAt;
    std::string dumpFolder;
    std::vector<std::string> commands;
};

struct Run {
    double mapMs = 0;
    double frameMs = 0;
    double rssMiB = 0;
};

// Windows may be destroyed between the event that names them and the request about them; that is no reason
// to stop measuring.
int ignoreXError(Display*, XErrorEvent*)
{
    return 0;
}

std::vector<std::string> splitWords(const std::string& command)
{
    std::istringstream stream(command);
    std::vector<std::string> words;
    for (std::string word; stream >> word;) {
        words.push_back(word);
    }
    return words;
}

std::optional<pid_t> windowPid(Display* display, Window window)
{
    const e2e::WindowProperty pid(display, window, XInternAtom(display, "_NET_WM_PID", False), 1, XA_CARDINAL);
    if (pid.longCount() != 1) {
        return std::nullopt;
    }
    return static_cast<pid_t>(pid.longs()[0]);
}

// Whether a window just mapped on the root belongs to `pid`: it is the program's own window when no window
// manager runs, or a frame that holds it when one does.
bool belongsTo(Display* display, Window window, pid_t pid, int depth = 0)
{
    if (windowPid(display, window) == pid) {
        return true;
    }
    if (depth == 2) {
        return false;
    }
    Window root = None;
    Window parent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count)) {
        return false;
    }
    bool found = false;
    for (unsigned int i = 0; i < count && !found; ++i) {
        found = belongsTo(display, children[i], pid, depth + 1);
    }
    if (children) {
        XFree(children);
    }
    return found;
}

pid_t spawn(const std::vector<std::string>& words, bool showOutput)
{
    std::vector<char*> argv;
    for (const std::string& word : words) {
        argv.push_back(const_cast<char*>(word.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        int devNull = open("/dev/null", O_RDWR);
        dup2(devNull, STDIN_FILENO);
        if (!showOutput) {
            dup2(devNull, STDOUT_FILENO);
            dup2(devNull, STDERR_FILENO);
        }
        execvp(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

// Reaps the child when it has ended; asking again afterwards still says it has.
bool exited(pid_t pid)
{
    int status = 0;
    pid_t result = waitpid(pid, &status, WNOHANG);
    return result == pid || (result < 0 && errno == ECHILD);
}

void stop(pid_t pid)
{
    kill(-pid, SIGTERM);
    const auto deadline = Clock::now() + milliseconds(3000);
    while (Clock::now() < deadline) {
        if (exited(pid)) {
            kill(-pid, SIGKILL);
            return;
        }
        std::this_thread::sleep_for(milliseconds(5));
    }
    kill(-pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
}

double residentMiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmRSS:")) {
            return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
        }
    }
    return 0;
}

// The program's own window: the one mapped, or inside the frame a window manager put it in.
Window clientWindow(Display* display, Window window, pid_t pid, int depth = 0)
{
    if (windowPid(display, window) == pid || depth == 2) {
        return window;
    }
    Window root = None;
    Window parent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    Window found = None;
    if (XQueryTree(display, window, &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count && found == None; ++i) {
            if (belongsTo(display, children[i], pid, depth + 1)) {
                found = clientWindow(display, children[i], pid, depth + 1);
            }
        }
    }
    if (children) {
        XFree(children);
    }
    return found == None ? window : found;
}

// The rectangle of the window as the screen shows it, one 0xRRGGBB value a pixel; empty when it cannot be read.
std::vector<std::uint32_t> grabArea(Display* display, Window window, const XRectangle& area)
{
    XImage* image = XGetImage(display, window, area.x, area.y, area.width, area.height, AllPlanes, ZPixmap);
    std::vector<std::uint32_t> pixels;
    if (!image) {
        return pixels;
    }
    pixels.reserve(std::size_t{area.width} * area.height);
    for (int y = 0; y < area.height; ++y) {
        for (int x = 0; x < area.width; ++x) {
            pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y) & 0xffffff));
        }
    }
    XDestroyImage(image);
    return pixels;
}

// Whether the pixels show a line of dark text on a light face: the commonest colour is light, and enough
// pixels are dark to be glyphs. A window that is not painted yet is black all over on Xvfb, and one that
// is painted in part holds black and the face colour side by side without a glyph; neither settles so.
bool showsTextOnAFace(const std::vector<std::uint32_t>& pixels)
{
    if (pixels.empty()) {
        return false;
    }
    std::vector<std::uint32_t> sorted = pixels;
    std::ranges::sort(sorted);
    std::uint32_t commonest = 0;
    std::size_t most = 0;
    for (std::size_t i = 0; i < sorted.size();) {
        std::size_t j = i;
        while (j < sorted.size() && sorted[j] == sorted[i]) {
            ++j;
        }
        if (j - i > most) {
            most = j - i;
            commonest = sorted[i];
        }
        i = j;
    }
    const auto channels = [](std::uint32_t pixel) {
        return std::array{pixel >> 16 & 0xff, pixel >> 8 & 0xff, pixel & 0xff};
    };
    const auto light = [&](std::uint32_t pixel) { return std::ranges::min(channels(pixel)) >= 0xb0; };
    // Glyphs smoothed in grey, as the Windows build's are under Wine, have few pixels near black.
    const auto dark = [&](std::uint32_t pixel) { return std::ranges::max(channels(pixel)) <= 0x60; };
    return light(commonest) && std::ranges::count_if(pixels, dark) > 40;
}

// Polls the rectangle of the window until it shows text on the face colour and then stays as it is for
// `settle`: the help line as the player sees it, finished. Gives when that picture first showed, and writes
// each picture the rectangle showed on the way into `dumpFolder` when one is given, named by the
// milliseconds since `start`.
std::optional<Clock::time_point> waitForFinishedText(Display* display, Window window, const XRectangle& area,
                                                     Clock::time_point start, Clock::time_point deadline,
                                                     milliseconds settle, const std::string& dumpFolder)
{
    std::vector<std::uint32_t> shown;
    Clock::time_point shownSince = Clock::now();
    while (Clock::now() < deadline) {
        std::vector<std::uint32_t> now = grabArea(display, window, area);
        const Clock::time_point at = Clock::now();
        if (now != shown) {
            shown = std::move(now);
            shownSince = at;
            if (!dumpFolder.empty()) {
                const double ms = std::chrono::duration<double, std::milli>(at - start).count();
                char name[64];
                std::snprintf(name, sizeof name, "/%08.3f.ppm", ms);
                std::ofstream out(dumpFolder + name, std::ios::binary);
                out << "P6\n" << area.width << ' ' << area.height << "\n255\n";
                for (std::uint32_t pixel : shown) {
                    const char rgb[3] = {char(pixel >> 16), char(pixel >> 8), char(pixel)};
                    out.write(rgb, 3);
                }
            }
        } else if (at - shownSince >= settle && showsTextOnAFace(shown)) {
            return shownSince;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return std::nullopt;
}

// Waits for the MapNotify that shows the program's first top-level window. The window manager reparents a
// client into its frame before it maps the frame, so a reparent tells which frame to wait for.
std::optional<std::pair<Clock::time_point, Window>> waitForMap(Display* display, pid_t pid, Clock::time_point deadline)
{
    const Window root = DefaultRootWindow(display);
    std::set<Window> frames;
    while (Clock::now() < deadline) {
        if (XPending(display) == 0) {
            // Short waits so that a program dying before it shows anything is noticed.
            pollfd connection{ConnectionNumber(display), POLLIN, 0};
            poll(&connection, 1, 50);
            if (XPending(display) == 0 && exited(pid)) {
                return std::nullopt;
            }
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == ReparentNotify && windowPid(display, event.xreparent.window) == pid) {
            frames.insert(event.xreparent.parent);
        } else if (event.type == MapNotify && event.xmap.event == root) {
            const Clock::time_point mapped = Clock::now();
            if (frames.contains(event.xmap.window) || belongsTo(display, event.xmap.window, pid)) {
                return std::pair{mapped, event.xmap.window};
            }
        }
    }
    return std::nullopt;
}

std::optional<Run> measureOnce(Display* display, const std::vector<std::string>& words, const Options& options)
{
    // Events left over from earlier runs must not be mistaken for this one's.
    XSync(display, True);
    const Clock::time_point start = Clock::now();
    pid_t pid = spawn(words, options.showOutput);
    if (pid < 0) {
        std::perror("fork");
        return std::nullopt;
    }
    const auto mapped = waitForMap(display, pid, start + options.timeout);
    std::optional<Run> run;
    const auto sinceStart = [&](Clock::time_point time) {
        return std::chrono::duration<double, std::milli>(time - start).count();
    };
    if (mapped) {
        run = Run{sinceStart(mapped->first)};
        if (options.textAt) {
            const Window client = clientWindow(display, mapped->second, pid);
            std::string dumpFolder;
            if (!options.dumpFolder.empty()) {
                dumpFolder = options.dumpFolder + "/" + std::to_string(pid);
                std::filesystem::create_directories(dumpFolder);
            }
            const auto shown = waitForFinishedText(display, client, *options.textAt, start, start + options.timeout,
                                                   options.settle, dumpFolder);
            if (!shown) {
                run.reset();
            } else {
                run->frameMs = sinceStart(*shown);
            }
        }
    }
    if (run) {
        std::this_thread::sleep_for(options.settle);
        run->rssMiB = residentMiB(pid);
    }
    stop(pid);
    return run;
}

double median(std::vector<double> values)
{
    std::ranges::sort(values);
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

bool parse(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const bool hasValue = i + 1 < argc;
        if (argument == "--runs" && hasValue) {
            options.runs = std::max(1, std::atoi(argv[++i]));
        } else if (argument == "--warmup" && hasValue) {
            options.warmup = std::max(0, std::atoi(argv[++i]));
        } else if (argument == "--settle-ms" && hasValue) {
            options.settle = milliseconds(std::atoi(argv[++i]));
        } else if (argument == "--timeout-ms" && hasValue) {
            options.timeout = milliseconds(std::atoi(argv[++i]));
        } else if (argument == "--text-at" && hasValue) {
            int x = 0;
            int y = 0;
            int width = 0;
            int height = 0;
            if (std::sscanf(argv[++i], "%d,%d,%d,%d", &x, &y, &width, &height) != 4 || width <= 0 || height <= 0) {
                return false;
            }
            options.textAt = XRectangle{static_cast<short>(x), static_cast<short>(y),
                                        static_cast<unsigned short>(width), static_cast<unsigned short>(height)};
        } else if (argument == "--dump-frames" && hasValue) {
            options.dumpFolder = argv[++i];
        } else if (argument == "--show-output") {
            options.showOutput = true;
        } else if (argument.starts_with("--")) {
            return false;
        } else {
            options.commands.push_back(argument);
        }
    }
    return !options.commands.empty();
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: %s [--runs N] [--warmup N] [--settle-ms MS] [--timeout-ms MS] [--text-at X,Y,W,H] "
                     "[--dump-frames DIR] [--show-output] COMMAND...\n",
                     argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "cannot open the X display '%s'\n", std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "");
        return 1;
    }
    XSetErrorHandler(ignoreXError);
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);

    std::size_t width = 7;
    for (const std::string& command : options.commands) {
        width = std::max(width, command.size());
    }
    const bool frames = options.textAt.has_value();
    std::printf("%-*s %9s %10s %9s %9s", static_cast<int>(width), "program", "runs", "median ms", "min ms", "max ms");
    if (frames) {
        std::printf(" %15s %12s", "frame median ms", "frame max ms");
    }
    std::printf(" %9s\n", "RSS MiB");
    // The programs take turns, so that whatever else the machine does falls on all of them alike.
    std::vector<std::vector<Run>> runs(options.commands.size());
    for (int i = -options.warmup; i < options.runs; ++i) {
        for (std::size_t c = 0; c < options.commands.size(); ++c) {
            // The first starts pay for cold caches, which says little about the program itself.
            std::optional<Run> run = measureOnce(display, splitWords(options.commands[c]), options);
            if (run && i >= 0) {
                runs[c].push_back(*run);
            }
        }
    }
    int failures = 0;
    for (std::size_t c = 0; c < options.commands.size(); ++c) {
        const std::string& command = options.commands[c];
        const std::string count = std::to_string(runs[c].size()) + "/" + std::to_string(options.runs);
        if (runs[c].empty()) {
            std::printf("%-*s %9s %10s\n", static_cast<int>(width), command.c_str(), count.c_str(), "no window");
            ++failures;
            continue;
        }
        const auto all = [&](double Run::*field) {
            std::vector<double> values;
            for (const Run& run : runs[c]) {
                values.push_back(run.*field);
            }
            return values;
        };
        const std::vector<double> mapMs = all(&Run::mapMs);
        std::printf("%-*s %9s %10.1f %9.1f %9.1f", static_cast<int>(width), command.c_str(), count.c_str(),
                    median(mapMs), *std::ranges::min_element(mapMs), *std::ranges::max_element(mapMs));
        if (frames) {
            const std::vector<double> frameMs = all(&Run::frameMs);
            std::printf(" %15.1f %12.1f", median(frameMs), *std::ranges::max_element(frameMs));
        }
        std::printf(" %9.1f\n", median(all(&Run::rssMiB)));
        std::fflush(stdout);
        failures += runs[c].size() < static_cast<std::size_t>(options.runs);
    }
    XCloseDisplay(display);
    return failures == 0 ? 0 : 1;
}
