#pragma once

#include <algorithm>
#include <cstdint>

namespace zelvor {

// The beat of the canvas's periodic 5 ms timer: the tick counts at which a perfect periodic timer
// started with the canvas would fire. The canvas ticks on these and on no other times: its rules
// are written for them (a steering key's "more than 10 ms" comes round every third beat, a forward
// motion's "at least 10 ms" every second one). Beats on which nothing is due may be slept through; the steering
// check, which runs on every beat key or no key, keeps the rhythm it would have had. A tick reads
// the time of its beat, not of its wake-up: one that wakes a fraction of a millisecond late is still
// that beat's tick, and one that wakes more than a whole beat late is the tick of the last beat it
// reached, the beats it slept through lost.
class TimerBeat {
public:
    static constexpr std::int64_t periodMs = 5;

    explicit TimerBeat(std::int64_t startMs)
        : m_start(startMs)
    {
    }

    // The first beat at or after the given tick count; the first beat comes one period after the start.
    std::int64_t firstAtOrAfter(std::int64_t ms) const
    {
        const std::int64_t periods = (std::max(ms - m_start, periodMs) + periodMs - 1) / periodMs;
        return m_start + periods * periodMs;
    }

    // How often a rule that acts once more than intervalMs have passed since it last acted comes round
    // when it is looked at on every beat: on the first beat past its interval, so 15 ms for 10.
    static constexpr std::int64_t rhythmOf(std::int64_t intervalMs) { return (intervalMs / periodMs + 1) * periodMs; }

    // The last beat at or before the given tick count: the beat a tick that wakes then belongs to.
    std::int64_t lastAtOrBefore(std::int64_t ms) const
    {
        return m_start + std::max<std::int64_t>(ms - m_start, 0) / periodMs * periodMs;
    }

private:
    std::int64_t m_start;
};

} // namespace zelvor
