/*
 * Calls a callback once as a chosen millisecond of the desktop clock begins. A timer descriptor
 * waits for the absolute monotonic time; its notifier wakes expired through the event loop, which
 * works out the millisecond reached and hands over to fire. Without a descriptor, a precise QTimer
 * leads to fire instead. A callback that arms the timer again at a steady spacing leaves the
 * system timer repeating untouched.
 */
#include "qt/platform/TickTimer.h"

#include <QSocketNotifier>

#include <algorithm>
#include <sys/timerfd.h>
#include <unistd.h>

namespace zelvor {

TickTimer::TickTimer(const DesktopClock& clock, std::function<void()> onTimeout, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
    , m_onTimeout(std::move(onTimeout))
    , m_descriptor(timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC))
{
    if (m_descriptor >= 0) {
        m_notifier = new QSocketNotifier(m_descriptor, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &TickTimer::expired);
    }
    m_fallback.setSingleShot(true);
    m_fallback.setTimerType(Qt::PreciseTimer);
    connect(&m_fallback, &QTimer::timeout, this, &TickTimer::fire);
}

TickTimer::~TickTimer()
{
    if (m_descriptor >= 0)
        close(m_descriptor);
}

void TickTimer::startAt(std::int64_t ms)
{
    m_active = true;
    if (m_descriptor < 0) {
        m_fallback.start(static_cast<int>(std::max<std::int64_t>(0, ms - m_clock.nowMs())));
        return;
    }
    if (m_repeatMs > 0 && ms == m_armedFor)
        return; // The system timer comes round to that millisecond by itself.
    // An absolute time in the past fires at once; 0 would disarm the timer instead.
    const std::int64_t at = std::max<std::int64_t>(1, m_clock.monotonicNsAt(ms));
    // Last fired at 1000 and now armed for 1010, it repeats every 10 ms, and the later call for
    // 1020 returns above.
    m_repeatMs = m_lastFired > 0 && ms > m_lastFired ? ms - m_lastFired : 0;
    m_armedFor = ms;
    const std::int64_t repeatNs = m_repeatMs * 1'000'000;
    itimerspec setting{};
    setting.it_value.tv_sec = at / 1'000'000'000;
    setting.it_value.tv_nsec = at % 1'000'000'000;
    setting.it_interval.tv_sec = repeatNs / 1'000'000'000;
    setting.it_interval.tv_nsec = repeatNs % 1'000'000'000;
    timerfd_settime(m_descriptor, TFD_TIMER_ABSTIME, &setting, nullptr);
}

void TickTimer::stop()
{
    m_active = false;
    m_fallback.stop();
    disarm();
}

void TickTimer::expired()
{
    std::uint64_t expirations = 0;
    if (read(m_descriptor, &expirations, sizeof expirations) <= 0 || expirations == 0)
        return;
    // Expirations that piled up give one call: armed for 1010 at a spacing of 10, 3 of them make
    // this 1030 and the next 1040.
    m_lastFired = m_armedFor + (static_cast<std::int64_t>(expirations) - 1) * m_repeatMs;
    m_armedFor = m_lastFired + m_repeatMs;
    fire();
    if (!m_active && m_repeatMs > 0)
        disarm(); // Nobody armed it again: it must not go on repeating.
}

void TickTimer::disarm()
{
    m_armedFor = 0;
    m_lastFired = 0;
    m_repeatMs = 0;
    if (m_descriptor >= 0) {
        const itimerspec disarmed{};
        timerfd_settime(m_descriptor, 0, &disarmed, nullptr);
    }
}

void TickTimer::fire()
{
    if (!m_active)
        return;
    // Cleared before the call, so that a startAt inside the callback stays in force.
    m_active = false;
    m_onTimeout();
}

} // namespace zelvor
