/*
 * Measures time from the object's construction, unmoved by changes of the system date.
 */
#include "qt/platform/DesktopClock.h"

#include <ctime>

namespace zelvor {

namespace {

std::int64_t monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

} // namespace

DesktopClock::DesktopClock()
    : m_originNs(monotonicNs())
{
}

std::int64_t DesktopClock::nowMs() const
{
    // Rounds down: 2,500,000 ns after the origin gives 2 + 1 = 3.
    return (monotonicNs() - m_originNs) / 1'000'000 + 1;
}

} // namespace zelvor
