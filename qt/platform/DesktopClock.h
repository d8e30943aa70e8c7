#pragma once

#include "canvas/CanvasServices.h"

#include <cstdint>

namespace zelvor {

// Milliseconds of the monotonic clock since the program started, counting from 1.
class DesktopClock : public Clock {
public:
    DesktopClock();
    std::int64_t nowMs() const override;
    // Where on the monotonic clock, in nanoseconds, the given millisecond begins.
    std::int64_t monotonicNsAt(std::int64_t ms) const { return m_originNs + (ms - 1) * 1'000'000; }

private:
    std::int64_t m_originNs = 0;
};

} // namespace zelvor
