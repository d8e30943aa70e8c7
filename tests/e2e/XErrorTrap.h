#pragma once

#include <X11/Xlib.h>

namespace e2e {

// Windows of other programs may vanish between two requests, and Xlib's default reaction to the resulting
// BadWindow is to end the whole test program. Requests about foreign windows therefore run inside a trap,
// which records the error instead and lets the caller ask whether one happened.
class XErrorTrap {
public:
    explicit XErrorTrap(Display* display);
    XErrorTrap(const XErrorTrap&) = delete;
    XErrorTrap& operator=(const XErrorTrap&) = delete;
    ~XErrorTrap();

    // Whether any request since the trap was set has failed; waits for the server's answers first.
    bool failed();

private:
    Display* m_display;
    int (*m_previous)(Display*, XErrorEvent*) = nullptr;
};

} // namespace e2e
