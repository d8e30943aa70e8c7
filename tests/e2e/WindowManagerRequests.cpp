/*
 * Asks the window manager to maximise a window, reads from the window's Motif hints whether that
 * is offered, and counts the changes of a property. A request is only sent, and nothing here waits
 * for the manager to act on it. A watch made before the request therefore sees the property
 * changes that follow, as its events queue on the harness's connection until they are counted.
 */
#include "tests/e2e/WindowManagerRequests.h"

#include "tests/e2e/XErrorTrap.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace e2e {
namespace {

// _NET_WM_STATE actions and the Motif function bits, as the two conventions define them.
constexpr long netWmStateAdd = 1;
constexpr long sourcePager = 2;
constexpr unsigned long motifFlagFunctions = 1L << 0;
constexpr unsigned long motifFunctionAll = 1L << 0;
constexpr unsigned long motifFunctionMaximize = 1L << 4;

} // namespace

void requestMaximize(XHarness& harness, Window window)
{
    Display* display = harness.display();
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "_NET_WM_STATE", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = netWmStateAdd;
    event.xclient.data.l[1] = static_cast<long>(XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_VERT", False));
    event.xclient.data.l[2] = static_cast<long>(XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
    event.xclient.data.l[3] = sourcePager;
    // The manager listens on the root window, so the message goes there and names its target in
    // the event.
    XSendEvent(display, harness.root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XSync(display, False);
}

std::optional<bool> motifHintsOfferMaximize(XHarness& harness, Window window)
{
    // Flags, functions, decorations, input mode, status.
    const std::vector<long> hints = harness.propertyItems(window, "_MOTIF_WM_HINTS");
    if (hints.size() < 2 || !(static_cast<unsigned long>(hints[0]) & motifFlagFunctions))
        return std::nullopt;
    // Worked through: 0x10 lists maximise, so it is offered; 0x11 has the "all" bit too, so
    // maximise is taken away; 0x01 alone offers it.
    const auto functions = static_cast<unsigned long>(hints[1]);
    const bool listed = (functions & motifFunctionMaximize) != 0;
    // With the "all" bit set the other bits name the functions taken away rather than those offered.
    return (functions & motifFunctionAll) ? !listed : listed;
}

PropertyWatch::PropertyWatch(XHarness& harness, Window window, const char* property)
    : m_harness(harness)
    , m_window(window)
    , m_property(XInternAtom(harness.display(), property, False))
{
    XErrorTrap trap(harness.display());
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(harness.display(), window, &attributes))
        m_previousMask = attributes.your_event_mask;
    // XSelectInput replaces this client's whole mask for the window, so what it had selected
    // before is kept in.
    XSelectInput(harness.display(), window, m_previousMask | PropertyChangeMask);
    XSync(harness.display(), False);
}

PropertyWatch::~PropertyWatch()
{
    XErrorTrap trap(m_harness.display());
    // The mask goes back first and the sync fetches the last events, so that the loop below leaves
    // none behind.
    XSelectInput(m_harness.display(), m_window, m_previousMask);
    XSync(m_harness.display(), False);
    XEvent event;
    while (XCheckWindowEvent(m_harness.display(), m_window, PropertyChangeMask, &event)) {
    }
}

int PropertyWatch::changes()
{
    // The sync brings in what the server has sent so far. The count is a running total: one
    // change, then two more, gives 1 and then 3.
    XSync(m_harness.display(), False);
    XEvent event;
    while (XCheckWindowEvent(m_harness.display(), m_window, PropertyChangeMask, &event)) {
        if (event.xproperty.atom == m_property)
            ++m_changes;
    }
    return m_changes;
}

} // namespace e2e
