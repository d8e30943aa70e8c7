#pragma once

#include <cstdint>

namespace zelvor {

// The generator of the user-interface thread: a 32-bit linear congruential state that starts at 1 and
// is never seeded, so every run draws the same sequence.
class RandomGenerator {
public:
    // One draw: state = state * 214013 + 2531011 (mod 2^32), r = (state >> 16) & 32767.
    int draw();

    std::uint32_t state() const { return m_state; }

private:
    std::uint32_t m_state = 1;
};

// A whole number from low to high inclusive. Negative bounds count as 0, swapped bounds are put in
// order, and equal bounds return low without drawing.
int randomInt(RandomGenerator& generator, int low = 0, int high = 2147483647);

} // namespace zelvor
