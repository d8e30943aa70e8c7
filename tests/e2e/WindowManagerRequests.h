#pragma once

#include "tests/e2e/XHarness.h"

#include <optional>

// What the harness does not ask the window manager itself: a request to maximise a window, as its maximise
// button or a keyboard shortcut would send it, and the Motif hints by which a window offers or refuses
// the window manager's functions.
namespace e2e {

void requestMaximize(XHarness& harness, Window window);

// Whether the window's Motif hints offer maximising; nothing when it sets no such hints, which offers
// every function.
std::optional<bool> motifHintsOfferMaximize(XHarness& harness, Window window);

// Collects the changes of one property of a window from the moment it is made, so that a test can tell
// whether the window manager has acted on a request without racing it.
class PropertyWatch {
public:
    PropertyWatch(XHarness& harness, Window window, const char* property);
    PropertyWatch(const PropertyWatch&) = delete;
    PropertyWatch& operator=(const PropertyWatch&) = delete;
    ~PropertyWatch();

    // How many times the property has changed since the watch began.
    int changes();

private:
    XHarness& m_harness;
    Window m_window;
    unsigned long m_property;
    long m_previousMask = 0;
    int m_changes = 0;
};

} // namespace e2e
