/*
 * Works one X connection for the tests: it starts programs on that display, finds their windows by
 * process id, reads what those windows announce and sends requests to the window manager. Most
 * reading goes through propertyItems, which gives an empty list where there is nothing to read, so
 * callers treat a vanished window like a missing property. Requests that need the window manager
 * go as messages to the root window, and their effect has to be polled for, as activate does with
 * waitUntil. Windows belong to other programs and may go at any moment, hence the error traps
 * around requests about them.
 */
#include "tests/e2e/XHarness.h"

#include "tests/e2e/WindowProperty.h"
#include "tests/e2e/XErrorTrap.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XRes.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>
#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace e2e {

bool Image::savePpm(const std::string& path) const
{
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << width << ' ' << height << "\n255\n";
    for (std::uint32_t value : pixels) {
        // Each cast keeps the low eight bits, so 0x123456 is written as 12 34 56 and anything
        // above the red byte, such as an icon's alpha, is dropped.
        const char rgb[3] = {static_cast<char>(value >> 16), static_cast<char>(value >> 8), static_cast<char>(value)};
        out.write(rgb, 3);
    }
    // A file that could not be opened leaves the stream failed, the writes above do nothing, and
    // the result is false.
    return static_cast<bool>(out);
}

XHarness::XHarness(const char* displayName)
{
    m_display = XOpenDisplay(displayName);
    if (!m_display) {
        // XOpenDisplay falls back on $DISPLAY when given null, so the message names that value
        // instead.
        const char* shown = displayName ? displayName : std::getenv("DISPLAY");
        throw std::runtime_error(std::string("XHarness: cannot open X display '") + (shown ? shown : "") +
                                 (shown ? "'" : "' ($DISPLAY is unset)"));
    }
    m_root = DefaultRootWindow(m_display);
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    if (!XTestQueryExtension(m_display, &eventBase, &errorBase, &major, &minor)) {
        // The destructor does not run for an object whose constructor throws, so the connection is
        // closed here.
        XCloseDisplay(m_display);
        throw std::runtime_error("XHarness: the X server has no XTest extension");
    }
    // XFixes and X-Resource are optional: their absence is noted, not thrown.
    m_hasXfixes = XFixesQueryExtension(m_display, &eventBase, &errorBase);
    // Client ids by window need X-Resource 1.2.
    m_hasXres = XResQueryExtension(m_display, &eventBase, &errorBase) && XResQueryVersion(m_display, &major, &minor) &&
                (major > 1 || (major == 1 && minor >= 2));
}

XHarness::~XHarness()
{
    XCloseDisplay(m_display);
}

bool XHarness::displayAvailable()
{
    const char* display = std::getenv("DISPLAY");
    return display && *display;
}

// The condition is tried at least once, even with a timeout of zero, and once more after the last
// sleep. The wait may therefore outlast the timeout by about one interval plus the time the
// condition itself takes.
bool XHarness::waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout,
                         std::chrono::milliseconds interval)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(interval);
    }
    return true;
}

Rect XHarness::screenRect() const
{
    int screen = DefaultScreen(m_display);
    return {0, 0, DisplayWidth(m_display, screen), DisplayHeight(m_display, screen)};
}

pid_t XHarness::launch(const std::string& path, const std::vector<std::string>& args,
                       const ProcessRunner::Environment& extraEnv)
{
    ProcessRunner::Environment environment = extraEnv;
    // A DISPLAY given by the caller wins; otherwise the program gets the very display this
    // connection is on.
    if (std::ranges::none_of(environment, [](const auto& variable) { return variable.first == "DISPLAY"; })) {
        environment.emplace_back("DISPLAY", DisplayString(m_display));
    }
    return m_processes.launch(path, args, environment);
}

// Asks the window manager's client list first. The tree is searched whenever that list yields
// nothing for this process, so also when a list exists but does not hold its windows yet.
std::vector<Window> XHarness::clientWindows(pid_t pid)
{
    std::vector<Window> found;
    for (long window : propertyItems(m_root, "_NET_CLIENT_LIST")) {
        if (windowPid(static_cast<Window>(window)) == pid) {
            found.push_back(static_cast<Window>(window));
        }
    }
    // Without a window manager that keeps a client list, the windows have to be looked for in the tree.
    if (found.empty()) {
        collectPidWindows(m_root, pid, 0, found);
    }
    return found;
}

// Gives None both when time runs out and when the program has ended, since the condition also
// turns true for a dead child and leaves the result unset.
Window XHarness::waitForClientWindow(pid_t pid, std::chrono::milliseconds timeout)
{
    Window result = None;
    waitUntil(
        [&] {
            for (Window window : clientWindows(pid)) {
                // A window can be listed or found in the tree before it is mapped, so being found
                // is not enough.
                if (isViewable(window)) {
                    result = window;
                    return true;
                }
            }
            // A program that has died will not show a window; waiting any longer only hides why.
            return m_processes.isChild(pid) && !m_processes.isRunning(pid);
        },
        timeout, std::chrono::milliseconds(20));
    return result;
}

// The window's own _NET_WM_PID comes first; the X server's knowledge of the connection that made
// the window serves when the property is missing.
std::optional<pid_t> XHarness::windowPid(Window window)
{
    if (auto pid = cardinalProperty(window, "_NET_WM_PID")) {
        return static_cast<pid_t>(*pid);
    }
    return connectionPid(window);
}

bool XHarness::isViewable(Window window)
{
    XErrorTrap trap(m_display);
    XWindowAttributes attributes{};
    // IsViewable needs every ancestor mapped as well, so a window inside an unmapped frame does
    // not count.
    return XGetWindowAttributes(m_display, window, &attributes) && !trap.failed() && attributes.map_state == IsViewable;
}

std::string XHarness::title(Window window)
{
    XErrorTrap trap(m_display);
    {
        const WindowProperty name(m_display, window, atom("_NET_WM_NAME"), 1 << 16, atom("UTF8_STRING"));
        // When the property has another type, the server reports that type and no items. The type
        // is checked so that this leads to the older WM_NAME below rather than to an empty title.
        if (!name.empty() && name.type() == atom("UTF8_STRING"))
            return std::string(name.bytes());
    }
    std::string result;
    XTextProperty text{};
    if (XGetWMName(m_display, window, &text) && text.value) {
        char** list = nullptr;
        int listCount = 0;
        // A positive result counts characters that could not be converted; the text is still used
        // then. Only a negative one, a real failure, falls through to the raw bytes.
        if (Xutf8TextPropertyToTextList(m_display, &text, &list, &listCount) >= Success && listCount > 0) {
            result = list[0];
            XFreeStringList(list);
        } else {
            result.assign(reinterpret_cast<const char*>(text.value), text.nitems);
        }
        XFree(text.value);
    }
    return result;
}

Rect XHarness::clientRect(Window window)
{
    XErrorTrap trap(m_display);
    XWindowAttributes attributes{};
    int x = 0;
    int y = 0;
    Window child = None;
    // The attributes give a position relative to the parent, which may be the manager's frame, so
    // the window's own corner is translated to root coordinates instead.
    if (!XGetWindowAttributes(m_display, window, &attributes) ||
        !XTranslateCoordinates(m_display, window, m_root, 0, 0, &x, &y, &child) || trap.failed()) {
        throw std::runtime_error("XHarness: window " + std::to_string(window) + " is gone");
    }
    return {x, y, attributes.width, attributes.height};
}

// Reads WM_NAME alone, ignoring _NET_WM_NAME, and is stricter than title: a single character that
// cannot be converted gives an empty string.
std::string XHarness::legacyTitle(Window window)
{
    XErrorTrap trap(m_display);
    XTextProperty text{};
    if (!XGetWMName(m_display, window, &text) || !text.value) {
        return {};
    }
    // Xlib decodes compound text through the converters of the current locale: in a UTF-8 one it knows
    // every character set that compound text may switch to.
    const std::string before = std::setlocale(LC_CTYPE, nullptr);
    std::setlocale(LC_CTYPE, "C.UTF-8");
    std::string result;
    char** list = nullptr;
    int listCount = 0;
    if (Xutf8TextPropertyToTextList(m_display, &text, &list, &listCount) == Success && listCount > 0) {
        result = list[0];
    }
    if (list) {
        XFreeStringList(list);
    }
    std::setlocale(LC_CTYPE, before.c_str());
    XFree(text.value);
    return result;
}

// Grows the client area by the borders the manager reports, in the order left, right, top, bottom.
// A client at 100,100 of 800x600 with extents 4, 4, 24, 4 gives 96,76 and 808x628. Without four
// extents the client area itself is the answer.
Rect XHarness::frameRect(Window window)
{
    Rect rect = clientRect(window);
    std::vector<long> extents = propertyItems(window, "_NET_FRAME_EXTENTS");
    if (extents.size() == 4) {
        const long left = extents[0], right = extents[1], top = extents[2], bottom = extents[3];
        rect = {static_cast<int>(rect.x - left), static_cast<int>(rect.y - top),
                static_cast<int>(rect.width + left + right), static_cast<int>(rect.height + top + bottom)};
    }
    return rect;
}

std::vector<std::string> XHarness::atomList(Window window, const char* property)
{
    std::vector<std::string> names;
    for (long value : propertyItems(window, property)) {
        XErrorTrap trap(m_display);
        char* name = XGetAtomName(m_display, static_cast<Atom>(value));
        // An atom the server does not know gives null under the trap and is left out, so the list
        // may be shorter than the property.
        if (name) {
            names.emplace_back(name);
            XFree(name);
        }
    }
    return names;
}

// Either direction alone is enough for a yes.
bool XHarness::windowAllowsMaximize(Window window)
{
    std::vector<std::string> actions = allowedActions(window);
    return std::ranges::any_of(actions, [](const std::string& action) {
        return action == "_NET_WM_ACTION_MAXIMIZE_HORZ" || action == "_NET_WM_ACTION_MAXIMIZE_VERT";
    });
}

bool XHarness::windowAllowsResize(Window window)
{
    return std::ranges::count(allowedActions(window), std::string("_NET_WM_ACTION_RESIZE")) > 0;
}

// The property holds icons back to back, each as width, height and then width times height pixels.
// A 2x2 icon fills six items, so the next one starts at index 6.
std::vector<Image> XHarness::icons(Window window)
{
    std::vector<long> values = propertyItems(window, "_NET_WM_ICON");
    std::vector<Image> result;
    std::size_t at = 0;
    while (at + 2 <= values.size()) {
        Image icon{static_cast<int>(values[at]), static_cast<int>(values[at + 1]), {}};
        const std::size_t size = static_cast<std::size_t>(icon.width) * static_cast<std::size_t>(icon.height);
        at += 2;
        // Stops at the first icon with an impossible size or with more pixels than items left,
        // keeping those already read. Comparing with what remains after the header keeps the loop
        // below inside the list.
        if (icon.width <= 0 || icon.height <= 0 || size > values.size() - at) {
            break;
        }
        for (std::size_t i = 0; i < size; ++i) {
            icon.pixels.push_back(static_cast<std::uint32_t>(values[at + i]));
        }
        at += size;
        result.push_back(std::move(icon));
    }
    return result;
}

bool XHarness::activate(Window window, std::chrono::milliseconds timeout)
{
    // Source 2 says a pager asks, which window managers obey without focus-stealing checks.
    sendRootMessage(window, "_NET_ACTIVE_WINDOW", {2, CurrentTime, 0});
    // The message is only a request, so success means that the manager has since named this window
    // as the active one.
    return waitUntil([&] { return activeWindow() == window; }, timeout);
}

void XHarness::requestClose(Window window)
{
    // The order differs from activation: here the timestamp comes first and the source second.
    sendRootMessage(window, "_NET_CLOSE_WINDOW", {CurrentTime, 2});
}

void XHarness::destroyWindow(Window window)
{
    XErrorTrap trap(m_display);
    XDestroyWindow(m_display, window);
    // The server's answer is awaited while the trap is still set, so an error for a window already
    // gone lands there.
    sync();
}

void XHarness::resizeWindow(Window window, int width, int height)
{
    XErrorTrap trap(m_display);
    XResizeWindow(m_display, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
    sync();
}

Window XHarness::activeWindow()
{
    // Read from the root window, where the manager keeps it; without such a property the answer is
    // None.
    return static_cast<Window>(cardinalProperty(m_root, "_NET_ACTIVE_WINDOW").value_or(None));
}

Window XHarness::focusedWindow()
{
    Window focus = None;
    int revertTo = 0;
    XGetInputFocus(m_display, &focus, &revertTo);
    // PointerRoot is a mode in which the focus follows the pointer, not a window id, so it must
    // not reach callers as one.
    return focus == PointerRoot ? None : focus;
}

// Needs both the manager's view and the server's: the window is the active one, and the input
// focus is on it or on a window inside it.
bool XHarness::takesKeys(Window window)
{
    if (activeWindow() != window)
        return false;
    XErrorTrap trap(m_display);
    // Toolkits may put the focus on a child window, so the walk climbs from the focus through its
    // parents until it meets the window, or fails at the root.
    for (Window at = focusedWindow(); at != None && at != m_root;) {
        if (at == window)
            return true;
        Window rootReturn = None;
        Window parent = None;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(m_display, at, &rootReturn, &parent, &children, &count) || trap.failed())
            return false;
        if (children)
            XFree(children);
        at = parent;
    }
    return false;
}

std::optional<long> XHarness::cardinalProperty(Window window, const char* property)
{
    std::vector<long> values = propertyItems(window, property);
    if (values.empty()) {
        return std::nullopt;
    }
    return values.front();
}

// Gives the items of a 32-bit property of whatever type. The list is empty when the property is
// missing, has items of another size, or the window is gone.
std::vector<long> XHarness::propertyItems(Window window, const char* property)
{
    XErrorTrap trap(m_display);
    // Icons are the largest such properties; 16 M items is far beyond any real one.
    const WindowProperty items(m_display, window, atom(property), 1 << 24);
    return std::vector<long>(items.longs(), items.longs() + items.longCount());
}

// Asks the X server which process owns the connection that created the window, so it works for
// programs that set no _NET_WM_PID. Needs X-Resource 1.2, as checked in the constructor.
std::optional<pid_t> XHarness::connectionPid(Window window)
{
    if (!m_hasXres) {
        return std::nullopt;
    }
    XErrorTrap trap(m_display);
    XResClientIdSpec clientId{window, XRES_CLIENT_ID_PID_MASK};
    long count = 0;
    XResClientIdValue* values = nullptr;
    std::optional<pid_t> pid;
    if (XResQueryClientIds(m_display, 1, &clientId, &count, &values) == Success) {
        for (long i = 0; i < count; ++i) {
            pid_t found = XResGetClientPid(&values[i]);
            // An entry that carries no process id does not give a positive number and is passed
            // over.
            if (found > 0) {
                pid = found;
            }
        }
        XResClientIdsDestroy(count, values);
    }
    return pid;
}

// Searches three levels: the root's children at depth 0, and two levels below them, enough to
// reach clients inside a manager's frames. Matches are appended to found, and a window that
// matches is not searched further.
void XHarness::collectPidWindows(Window parent, pid_t pid, int depth, std::vector<Window>& found)
{
    XErrorTrap trap(m_display);
    Window rootReturn = None;
    Window parentReturn = None;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(m_display, parent, &rootReturn, &parentReturn, &children, &count) || trap.failed()) {
        return;
    }
    // Copied so that Xlib's array can be freed before the recursion.
    std::vector<Window> list(children, children + count);
    if (children) {
        XFree(children);
    }
    for (Window window : list) {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(m_display, window, &attributes) || trap.failed()) {
            // A window that vanished since the listing is skipped and its siblings are still
            // looked at.
            continue;
        }
        // A top-level is a root child that is not override-redirect, or a window a manager has put WM_STATE
        // on inside its frame; menus, tooltips and frames are not clients.
        const bool managed = propertyItems(window, "WM_STATE").size() > 0;
        const bool topLevel =
            managed || (depth == 0 && !attributes.override_redirect && attributes.c_class == InputOutput);
        // A top-level of another process is still searched below, since a frame may belong to the
        // manager while the client inside it is the one wanted.
        if (topLevel && windowPid(window) == pid) {
            found.push_back(window);
        } else if (depth < 2) {
            collectPidWindows(window, pid, depth + 1, found);
        }
    }
}

Atom XHarness::atom(const char* name)
{
    // False makes the server create an atom it does not have yet, so a name that nobody has used
    // still gives a usable one.
    return XInternAtom(m_display, name, False);
}

// Sends a client message about the window to the root, where the manager listens. The data may
// hold at most five items, the room in the event; those not given stay zero.
void XHarness::sendRootMessage(Window window, const char* type, std::initializer_list<long> data)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = atom(type);
    event.xclient.format = 32;
    std::copy(data.begin(), data.end(), event.xclient.data.l);
    // These masks deliver the event to whoever has selected them on the root, which a window
    // manager does.
    XSendEvent(m_display, m_root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    sync();
}

void XHarness::sync()
{
    // Waits until the server has handled everything sent so far, but not until other programs have
    // reacted. False keeps queued events.
    XSync(m_display, False);
}

} // namespace e2e
