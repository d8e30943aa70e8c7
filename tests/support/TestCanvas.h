#pragma once

#include "canvas/SpriteCanvas.h"
#include "tests/support/FakeKeys.h"
#include "tests/support/ManualClock.h"
#include "tests/support/RecordingListener.h"
#include "tests/support/RecordingSound.h"

#include <cstdint>

namespace zelvor {

// A canvas wired to a manual clock, fake keys, a recording sound output and a recording listener.
struct TestCanvas {
    explicit TestCanvas(int width = 200, int height = 100)
        : canvas(width, height, clock, keys, sound)
    {
        canvas.setListener(&listener);
    }

    // Moves the clock on by ms and runs one tick.
    void tickAfter(std::int64_t ms)
    {
        clock.advance(ms);
        (void)canvas.tick();
    }

    // The sprite's record, for what no canvas operation reads: its real position and its picture.
    const Sprite& sprite(SpriteId id) const
    {
        for (const Sprite& each : canvas.sprites()) {
            if (each.id == id)
                return each;
        }
        static const Sprite none;
        return none;
    }

    ManualClock clock;
    FakeKeys keys;
    RecordingSound sound{clock};
    RecordingListener listener;
    SpriteCanvas canvas;
};

} // namespace zelvor
