#include "win32/platform/TickTimer.h"

#include "core/FatalError.h"
#include "win32/platform/MessageLoops.h"
#include "win32/platform/SystemError.h"
#include "win32/platform/SystemFunction.h"

#include <mmsystem.h>

#include <algorithm>
#include <vector>

namespace zelvor {

namespace {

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

// The timers of this thread, made on it.
thread_local std::vector<TickTimer*> t_timers;

} // namespace

TickTimer::TickTimer(const DesktopClock& clock, HWND window, UINT message)
    : m_clock(clock)
    , m_window(window)
    , m_message(message)
    , m_timer(createHighResolutionTimer())
    , m_quit(CreateEventW(nullptr, TRUE, FALSE, nullptr))
    , m_postingChanged(CreateEventW(nullptr, FALSE, FALSE, nullptr))
{
    if (!m_timer) {
        // An older system: a plain waitable timer, with the system's timer resolution raised to a
        // millisecond while this lives.
        m_timer.reset(CreateWaitableTimerW(nullptr, FALSE, nullptr));
        m_raisedResolution = raiseTimerResolution();
    }
    if (!m_timer || !m_quit || !m_postingChanged)
        fatalSystemError(FatalMessage::startupWindowFailed);
    t_timers.push_back(this);
    MessageLoops::setOnChange(&TickTimer::loopsChanged);
    loopsChanged();
    m_thread = std::jthread([this] { postTicks(); });
}

TickTimer::~TickTimer()
{
    std::erase(t_timers, this);
    SetEvent(m_quit.get());
    m_thread.join();
    if (m_raisedResolution)
        lowerTimerResolution();
}

void TickTimer::postTicks()
{
    const HANDLE waitFor[] = {m_quit.get(), m_postingChanged.get(), m_timer.get()};
    for (;;) {
        const DWORD waitingFor = m_posting ? 3 : 2;
        const DWORD woke = WaitForMultipleObjects(waitingFor, waitFor, FALSE, INFINITE);
        if (woke == WAIT_OBJECT_0 + 2)
            PostMessageW(m_window, m_message, 0, 0);
        else if (woke != WAIT_OBJECT_0 + 1)
            return;
    }
}

void TickTimer::setPosting(bool posting)
{
    if (m_posting.exchange(posting) != posting)
        SetEvent(m_postingChanged.get());
}

void TickTimer::loopsChanged()
{
    const bool ownLoopWaits = MessageLoops::ownLoopRuns();
    for (std::size_t i = 0; i < t_timers.size(); ++i)
        t_timers[i]->setPosting(!ownLoopWaits || i >= maxWaited);
}

std::size_t TickTimer::waitHandles(HANDLE (&handles)[maxWaited])
{
    std::size_t count = 0;
    for (const TickTimer* timer : t_timers) {
        if (!timer->m_posting && count < maxWaited)
            handles[count++] = timer->m_timer.get();
    }
    return count;
}

void TickTimer::fire(std::size_t index)
{
    for (const TickTimer* timer : t_timers) {
        if (!timer->m_posting && index-- == 0) {
            SendMessageW(timer->m_window, timer->m_message, 0, 0);
            return;
        }
    }
}

void TickTimer::startAt(std::int64_t ms)
{
    const std::int64_t step = ms - m_armedFor;
    m_active = true;
    m_armedFor = ms;
    if (m_period > 0 && step == m_period)
        return; // the timer comes round to that millisecond by itself
    // The second arming in a row one same step on: a rhythm, which the timer keeps from here.
    m_period = step > 0 && step == m_lastStep && step <= maxPeriodMs ? step : 0;
    m_lastStep = step;
    // Relative times are negative; one that has passed already fires at once.
    LARGE_INTEGER due;
    due.QuadPart = -std::max<std::int64_t>(m_clock.hundredNsUntil(ms), 1);
    SetWaitableTimer(m_timer.get(), &due, static_cast<LONG>(m_period), nullptr, nullptr, FALSE);
}

void TickTimer::stop()
{
    m_active = false;
    m_period = 0;
    m_lastStep = 0;
    CancelWaitableTimer(m_timer.get());
}

bool TickTimer::takeTick()
{
    if (!m_active) {
        // A repeat that nobody armed for (the last tick's handler has not come back to arm the next, a
        // message box waiting inside it): the timer stops repeating.
        if (m_period > 0)
            stop();
        return false;
    }
    if (m_clock.nowMs() < m_armedFor) {
        // The waitable timer keeps time by a clock of its own, which may end the wait a little before
        // ours reaches the millisecond: the timer waits on for the rest of it, or the tick would be lost
        // and everything on the canvas would stand still until the next key.
        m_period = 0;
        startAt(m_armedFor);
        return false;
    }
    m_active = false;
    return true;
}

} // namespace zelvor
