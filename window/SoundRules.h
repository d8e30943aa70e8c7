#pragma once

#include <chrono>

namespace zelvor {

// How the game's sounds are played, the same on every desktop.

// The same sound started again this soon after its last start is heard once: many sprites destroyed at once,
// each with that sound, would otherwise add up to one sound many times as loud, clipped.
constexpr std::chrono::milliseconds sameSoundMoment{5};

// Sounds that start in the same mixing period add up: each is played at a volume at which two of the
// loudest together stay below full scale, and never louder than it is.
constexpr int fullScale = 32767;
constexpr int soundsAtOnce = 2;

// The volume, out of `maxVolume`, for a sound whose largest sample magnitude is `peak` (of 16-bit samples).
// Scaled by it, `soundsAtOnce` of the sound added up stay below full scale.
constexpr int volumeFor(int peak, int maxVolume)
{
    if (peak * soundsAtOnce < fullScale)
        return maxVolume;
    return maxVolume * (fullScale - 1) / (peak * soundsAtOnce);
}

} // namespace zelvor
