#include "win32/platform/DesktopClock.h"

#include <windows.h>

namespace zelvor {

namespace {

std::int64_t counter()
{
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

} // namespace

DesktopClock::DesktopClock()
    : m_origin(counter())
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    m_frequency = frequency.QuadPart;
}

std::int64_t DesktopClock::nowMs() const
{
    return (counter() - m_origin) * 1000 / m_frequency + 1;
}

std::int64_t DesktopClock::hundredNsUntil(std::int64_t ms) const
{
    // The counter's value as that millisecond begins, rounded up so that the wait never ends inside
    // the millisecond before it.
    const std::int64_t begins = m_origin + ((ms - 1) * m_frequency + 999) / 1000;
    return (begins - counter()) * 10'000'000 / m_frequency;
}

} // namespace zelvor
