#pragma once

#include "canvas/CanvasServices.h"

#include <cstdint>

namespace zelvor {

// A clock that stands still until the test moves it.
class ManualClock : public Clock {
public:
    explicit ManualClock(std::int64_t startMs = 1000)
        : m_now(startMs)
    {
    }

    std::int64_t nowMs() const override { return m_now; }
    void set(std::int64_t ms) { m_now = ms; }
    void advance(std::int64_t ms) { m_now += ms; }

private:
    std::int64_t m_now;
};

} // namespace zelvor
