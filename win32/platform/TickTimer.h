#pragma once

#include "win32/platform/DesktopClock.h"
#include "win32/platform/Handles.h"

#include <windows.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <thread>

namespace zelvor {

// A single-shot timer that fires as a given millisecond of the desktop clock begins, for a window on the
// user-interface thread, on a high-resolution waitable timer. While the program's own message loop runs
// (MessageLoops), that loop waits on the timer itself and sends the window its message when it expires.
// Any other loop knows nothing of the timer: then a helper thread waits on it and only posts the message,
// which whatever loop runs dispatches. The wait costs nothing while the timer is not armed. (The system's
// window timers cannot keep a 5 ms beat: they fire no more often than every 10 ms.)
class TickTimer {
public:
    // Sends or posts `message` to `window` when it fires.
    TickTimer(const DesktopClock& clock, HWND window, UINT message);
    ~TickTimer();
    TickTimer(const TickTimer&) = delete;
    TickTimer& operator=(const TickTimer&) = delete;

    // The timers that the program's own loop waits on, this thread's: at most maxWaited.
    static constexpr std::size_t maxWaited = 8;
    static std::size_t waitHandles(HANDLE (&handles)[maxWaited]);
    // The own loop's wait on waitHandles' `index`-th handle has ended: its window gets the message.
    static void fire(std::size_t index);

    // Fires at that millisecond, or at once if it has begun already; replaces any earlier arming. Armed
    // again and again the same step on (the ball's 10 ms while it flies alone), the timer repeats that
    // step by itself, and arming it for the next repeat costs nothing.
    void startAt(std::int64_t ms);
    void stop();
    bool isActive() const { return m_active; }
    // For each message from the timer that the window receives: whether it is the tick the timer was armed for, once
    // that millisecond has begun. A message left over from an earlier arming is not, and one that comes
    // before that millisecond has the timer wait on for it.
    bool takeTick();

private:
    // The longest step the timer repeats by itself: the canvas's rhythms are shorter.
    static constexpr std::int64_t maxPeriodMs = 100;

    void postTicks();
    // Whether the helper thread is to wait on the timer and post.
    void setPosting(bool posting);
    // MessageLoops' own loop has begun or ended: the thread's timers wait for it, or post.
    static void loopsChanged();

    const DesktopClock& m_clock;
    HWND m_window;
    UINT m_message;
    UniqueHandle m_timer;
    UniqueHandle m_quit;
    // Set when m_posting changes, to have the helper thread wait again.
    UniqueHandle m_postingChanged;
    std::atomic<bool> m_posting{true};
    std::jthread m_thread;
    bool m_active = false;
    std::int64_t m_armedFor = 0;
    // How far the last arming was from the one before it, and the period the timer repeats by itself,
    // if it does.
    std::int64_t m_lastStep = 0;
    std::int64_t m_period = 0;
    bool m_raisedResolution = false;
};

} // namespace zelvor
