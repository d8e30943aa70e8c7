#pragma once

#include "canvas/CanvasServices.h"

#include <cstdint>

namespace zelvor {

// Milliseconds of the performance counter since the program started, counting from 1.
class DesktopClock : public Clock {
public:
    DesktopClock();
    std::int64_t nowMs() const override;
    // How long, in units of 100 ns, until the given millisecond begins; 0 or less once it has begun.
    std::int64_t hundredNsUntil(std::int64_t ms) const;

private:
    std::int64_t m_origin = 0;
    std::int64_t m_frequency = 1;
};

} // namespace zelvor
