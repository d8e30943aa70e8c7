#pragma once

#include "tests/e2e/ProcessRunner.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct _XDisplay;

namespace e2e {

// The X types are spelled out here rather than taken from Xlib.h, whose macros (None, Status, Bool and more)
// collide with GoogleTest and much else; they are the same types Xlib uses.
using Window = unsigned long;
using KeySym = unsigned long;
inline constexpr Window NoWindow = 0;

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool contains(const Rect& other) const
    {
        return other.x >= x && other.y >= y && other.x + other.width <= x + width &&
               other.y + other.height <= y + height;
    }
    bool operator==(const Rect&) const = default;
};

// Pixels row by row. Screen grabs hold 0xRRGGBB; window icons and cursor images hold 0xAARRGGBB.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    // Writes a binary PPM (alpha dropped) so that a failing test can leave a picture of what it saw.
    bool savePpm(const std::string& path) const;
};

struct CursorImage {
    // The theme name the cursor was loaded under, such as "left_ptr", or "pointer" for a pointing hand;
    // empty for a cursor made without one.
    std::string name;
    int xHot = 0;
    int yHot = 0;
    unsigned long serial = 0;
    Image image;
};

// Drives real programs on a real X server for end-to-end tests: starts them, finds their windows through
// the window manager's hints, reads window geometry and pixels, and sends input through XTest so that the
// program cannot tell it from a person at the keyboard. Calls that give input wait until the server has
// processed it; they do not wait for the program to react, which is what waitUntil() is for.
class XHarness {
public:
    // Opens `displayName`, or $DISPLAY when it is null. Throws std::runtime_error when the display cannot
    // be opened or lacks the XTest extension.
    explicit XHarness(const char* displayName = nullptr);
    XHarness(const XHarness&) = delete;
    XHarness& operator=(const XHarness&) = delete;
    ~XHarness();

    // Whether $DISPLAY is set at all; tests skip themselves when it is not.
    static bool displayAvailable();
    static bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout,
                          std::chrono::milliseconds interval = std::chrono::milliseconds(10));

    _XDisplay* display() const { return m_display; }
    Window root() const { return m_root; }
    Rect screenRect() const;

    // Programs start on this harness's display unless `extraEnv` says otherwise.
    pid_t launch(const std::string& path, const std::vector<std::string>& args = {},
                 const ProcessRunner::Environment& extraEnv = {});
    std::string capturedStdout(pid_t pid) const { return m_processes.capturedStdout(pid); }
    std::string capturedStderr(pid_t pid) const { return m_processes.capturedStderr(pid); }
    std::optional<int> waitForExit(pid_t pid, std::chrono::milliseconds timeout,
                                   ProcessRunner::OnTimeout onTimeout = ProcessRunner::OnTimeout::Leave)
    {
        return m_processes.waitForExit(pid, timeout, onTimeout);
    }
    int terminate(pid_t pid) { return m_processes.terminate(pid); }
    ProcessRunner& processes() { return m_processes; }

    // The managed top-level windows of `pid`, oldest first; hidden ones included.
    std::vector<Window> clientWindows(pid_t pid);
    // The first client window of `pid` that is viewable, or NoWindow when there is none within `timeout`.
    Window waitForClientWindow(pid_t pid, std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // _NET_WM_PID, or else the process behind the window's X connection as the server knows it.
    std::optional<pid_t> windowPid(Window window);
    bool isViewable(Window window);

    std::string title(Window window);
    // The older WM_NAME alone, as a window manager that reads no other title property shows it: decoded by
    // its type (STRING, COMPOUND_TEXT or UTF8_STRING) into UTF-8; empty when the window has none.
    std::string legacyTitle(Window window);
    // The client area, without decorations, in root coordinates.
    Rect clientRect(Window window);
    // The client area grown by the decorations the window manager reports in _NET_FRAME_EXTENTS.
    Rect frameRect(Window window);
    std::vector<std::string> atomList(Window window, const char* property);
    std::vector<std::string> allowedActions(Window window) { return atomList(window, "_NET_WM_ALLOWED_ACTIONS"); }
    std::vector<std::string> windowState(Window window) { return atomList(window, "_NET_WM_STATE"); }
    bool windowAllowsMaximize(Window window);
    bool windowAllowsResize(Window window);
    // The images in _NET_WM_ICON. Some window managers put a default icon there for windows without one.
    std::vector<Image> icons(Window window);
    bool hasIcon(Window window) { return !icons(window).empty(); }

    // Asks the window manager to raise and focus the window; true once it reports the window active.
    bool activate(Window window, std::chrono::milliseconds timeout = std::chrono::seconds(2));
    // Asks the window manager to close the window, as its close button would.
    void requestClose(Window window);
    // What another program may do to a window without asking its owner: destroy it outright, or ask for a
    // size, as xdotool's windowclose and windowsize do.
    void destroyWindow(Window window);
    void resizeWindow(Window window, int width, int height);
    Window activeWindow();
    // The window holding keyboard focus, or NoWindow when focus follows the pointer or nothing has it.
    Window focusedWindow();
    // Whether the window manager reports the window active and the keyboard focus is on it or inside it: a
    // key typed now reaches it. A manager may report a window active before its program has taken the
    // focus it was offered.
    bool takesKeys(Window window);

    void movePointer(int rootX, int rootY);
    void movePointerTo(Window window, int x, int y);
    std::pair<int, int> pointerPosition();
    void pressButton(unsigned int button = 1);
    void releaseButton(unsigned int button = 1);
    void click(unsigned int button = 1);
    void clickAt(Window window, int x, int y, unsigned int button = 1);
    // Keys are given as keysyms of the current keyboard map; throws when the map has no key for one.
    void keyDown(KeySym keysym);
    void keyUp(KeySym keysym);
    void tapKey(KeySym keysym);
    // Presses the keys in order and releases them in reverse, like a person pressing Alt+F4.
    void tapKeyCombo(std::initializer_list<KeySym> keysyms);
    // The cursor shown on screen now, through XFixes.
    CursorImage cursorImage();

    // 0xRRGGBB at client coordinates. The area must lie on screen; obscured parts read as undefined.
    std::uint32_t pixel(Window window, int x, int y);
    Image grab(Window window, const Rect& area);
    Image grab(Window window);
    // The items of a window property of 32-bit format, whatever its type; empty when it has none.
    std::vector<long> propertyItems(Window window, const char* property);

private:
    unsigned long atom(const char* name);
    std::optional<long> cardinalProperty(Window window, const char* property);
    std::optional<pid_t> connectionPid(Window window);
    void collectPidWindows(Window parent, pid_t pid, int depth, std::vector<Window>& found);
    void sendRootMessage(Window window, const char* type, std::initializer_list<long> data);
    void sync();

    _XDisplay* m_display = nullptr;
    Window m_root = NoWindow;
    bool m_hasXfixes = false;
    bool m_hasXres = false;
    ProcessRunner m_processes;
};

} // namespace e2e
