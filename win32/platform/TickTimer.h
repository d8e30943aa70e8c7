#pragma once

#include "win32/platform/DesktopClock.h"
#include "win32/platform/Handles.h"

#include <windows.h>

#include <cstdint>
#include <thread>

namespace zelvor {

// A single-shot timer that fires as a given millisecond of the desktop clock begins, for a window on the
// user-interface thread: a helper thread waits on a high-resolution waitable timer and, when it expires,
// only posts a message to the window. A posted message is dispatched by whatever loop the thread runs,
// a message box's included, and the wait costs nothing while the timer is not armed. (The system's
// window timers cannot keep a 5 ms beat: they fire no more often than every 10 ms.)
class TickTimer {
public:
    // Posts `message` to `window` when it fires.
    TickTimer(const DesktopClock& clock, HWND window, UINT message);
    ~TickTimer();
    TickTimer(const TickTimer&) = delete;
    TickTimer& operator=(const TickTimer&) = delete;

    // Fires at that millisecond, or at once if it has begun already; replaces any earlier arming.
    void startAt(std::int64_t ms);
    void stop();
    bool isActive() const { return m_active; }
    // For each posted message the window receives: whether it is the tick the timer was armed for, once
    // that millisecond has begun. A message left over from an earlier arming is not, and one that comes
    // before that millisecond has the timer wait on for it.
    bool takeTick();

private:
    void postTicks(HWND window, UINT message);

    const DesktopClock& m_clock;
    UniqueHandle m_timer;
    UniqueHandle m_quit;
    std::jthread m_thread;
    bool m_active = false;
    std::int64_t m_armedFor = 0;
    bool m_raisedResolution = false;
};

} // namespace zelvor
