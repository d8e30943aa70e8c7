#pragma once

#include "canvas/SpriteCanvas.h"
#include "tests/support/DesktopTimer.h"
#include "tests/support/ManualClock.h"

#include <cstdint>
#include <ostream>
#include <vector>

namespace zelvor {

// What a player would see on one beat the timer fired on: where the paddle stands and how many
// forward steps the canvas has taken.
struct Beat {
    std::int64_t at;
    int paddleLeft;
    std::uint64_t ballSteps;
    bool operator==(const Beat&) const = default;
    friend void PrintTo(const Beat& beat, std::ostream* out)
    {
        *out << "{at " << beat.at << ", paddle " << beat.paddleLeft << ", ball steps " << beat.ballSteps << "}";
    }
};

// Beat by beat for the next forMs, what the timer showed.
inline std::vector<Beat> runBeats(SpriteCanvas& canvas, ManualClock& clock, SpriteId paddle, std::int64_t forMs,
                                  const DesktopTimer& timer = {})
{
    std::vector<Beat> beats;
    for (std::int64_t ms = 0; ms < forMs; ms += TimerBeat::periodMs) {
        for (const std::int64_t at : timer.run(canvas, clock, TimerBeat::periodMs))
            beats.push_back({at, canvas.spriteLeft(paddle), canvas.stepsTaken()});
    }
    return beats;
}

} // namespace zelvor
