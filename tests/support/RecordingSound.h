/*
 * Records sounds instead of playing them, stamping each with the time of the clock it was given,
 * so tests can check both what was started and when.
 */
#pragma once

#include "canvas/CanvasServices.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace zelvor {

// Remembers every sound started, with the clock's time at that moment.
class RecordingSound : public SoundOutput {
public:
    struct Played {
        Sound sound;
        std::int64_t atMs = 0;
        bool operator==(const Played&) const = default;
    };

    explicit RecordingSound(const Clock& clock)
        : m_clock(clock)
    {
    }

    void play(const Sound& sound) override { m_played.push_back({sound, m_clock.nowMs()}); }

    const std::vector<Played>& played() const { return m_played; }
    // Compares the sound alone, so starts at different times count together.
    long count(const Sound& sound) const
    {
        return std::count_if(m_played.begin(), m_played.end(), [&](const Played& p) { return p.sound == sound; });
    }
    void clear() { m_played.clear(); }

private:
    // Held by reference, so the clock must outlive this object.
    const Clock& m_clock;
    std::vector<Played> m_played;
};

} // namespace zelvor
