#pragma once

#include "canvas/SpriteCanvas.h"
#include "tests/support/ManualClock.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

namespace zelvor {

// The canvas's timer as the desktop runs it: armed for the time the canvas asks for, and firing then
// or as much later as the lateness says for that time.
struct DesktopTimer {
    // Runs the timer for the next forMs of the clock and gives the tick counts it was armed for.
    std::vector<std::int64_t> run(SpriteCanvas& canvas, ManualClock& clock, std::int64_t forMs) const
    {
        const std::int64_t end = clock.nowMs() + forMs;
        std::vector<std::int64_t> fired;
        for (auto at = canvas.nextTickTime(); at && *at <= end; at = canvas.nextTickTime()) {
            clock.set(*at + lateness(*at));
            (void)canvas.tick();
            fired.push_back(*at);
        }
        clock.set(std::max(end, clock.nowMs()));
        return fired;
    }

    std::function<std::int64_t(std::int64_t armedFor)> lateness = [](std::int64_t) { return 0; };
};

} // namespace zelvor
