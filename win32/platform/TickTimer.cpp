#include "win32/platform/TickTimer.h"

#include "core/FatalError.h"
#include "win32/platform/SystemError.h"
#include "win32/platform/SystemFunction.h"

#include <mmsystem.h>

namespace zelvor {

namespace {

// Windows 10 (1803) and later; older headers do not name it.
constexpr DWORD highResolutionTimer = 0x00000002;

// The multimedia timer's resolution, which only older systems need raised to a millisecond: its library
// loads only there.
bool raiseTimerResolution()
{
    static const auto beginPeriod = systemFunction<decltype(timeBeginPeriod)>(L"winmm.dll", "timeBeginPeriod");
    return beginPeriod && beginPeriod(1) == TIMERR_NOERROR;
}

void lowerTimerResolution()
{
    static const auto endPeriod = systemFunction<decltype(timeEndPeriod)>(L"winmm.dll", "timeEndPeriod");
    if (endPeriod)
        endPeriod(1);
}

} // namespace

TickTimer::TickTimer(const DesktopClock& clock, HWND window, UINT message)
    : m_clock(clock)
    , m_timer(CreateWaitableTimerExW(nullptr, nullptr, highResolutionTimer, TIMER_ALL_ACCESS))
    , m_quit(CreateEventW(nullptr, TRUE, FALSE, nullptr))
{
    if (!m_timer) {
        // An older system: a plain waitable timer, with the system's timer resolution raised to a
        // millisecond while this lives.
        m_timer.reset(CreateWaitableTimerW(nullptr, FALSE, nullptr));
        m_raisedResolution = raiseTimerResolution();
    }
    if (!m_timer || !m_quit)
        fatalSystemError(FatalMessage::startupWindowFailed);
    m_thread = std::jthread([this, window, message] { postTicks(window, message); });
}

TickTimer::~TickTimer()
{
    SetEvent(m_quit.get());
    m_thread.join();
    if (m_raisedResolution)
        lowerTimerResolution();
}

void TickTimer::postTicks(HWND window, UINT message)
{
    const HANDLE waitFor[] = {m_quit.get(), m_timer.get()};
    while (WaitForMultipleObjects(2, waitFor, FALSE, INFINITE) == WAIT_OBJECT_0 + 1)
        PostMessageW(window, message, 0, 0);
}

void TickTimer::startAt(std::int64_t ms)
{
    m_active = true;
    m_armedFor = ms;
    // Relative times are negative; one that has passed already fires at once.
    LARGE_INTEGER due;
    due.QuadPart = -std::max<std::int64_t>(m_clock.hundredNsUntil(ms), 1);
    SetWaitableTimer(m_timer.get(), &due, 0, nullptr, nullptr, FALSE);
}

void TickTimer::stop()
{
    m_active = false;
    CancelWaitableTimer(m_timer.get());
}

bool TickTimer::takeTick()
{
    if (!m_active)
        return false;
    if (m_clock.nowMs() < m_armedFor) {
        // The waitable timer keeps time by a clock of its own, which may end the wait a little before
        // ours reaches the millisecond: the timer waits on for the rest of it, or the tick would be lost
        // and everything on the canvas would stand still until the next key.
        startAt(m_armedFor);
        return false;
    }
    m_active = false;
    return true;
}

} // namespace zelvor
