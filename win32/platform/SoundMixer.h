#pragma once

#include "window/Wave.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace zelvor {

// The sounds that play at one moment, added up into the device's buffer on the sound thread. A sound plays
// to its end whatever starts after it; there is no fixed number of them.
class SoundMixer {
public:
    // A sound ready for the device: its samples at the device's rate and on its channels, at the volume that
    // lets two of it add up without clipping.
    using DeviceSound = std::vector<std::int16_t>;
    static DeviceSound forDevice(const Wave& wave, int sampleRate, int channels);

    // The sound plays from its first sample on at the next mix.
    void start(std::shared_ptr<const DeviceSound> sound);
    // Writes the next samples of every sound playing, added up and kept within full scale, over `out`: whole
    // frames of the device's channels. Where nothing plays, that is silence.
    void mix(std::span<float> out);
    void mix(std::span<std::int16_t> out);
    std::size_t playing() const { return m_voices.size(); }

private:
    struct Voice {
        std::shared_ptr<const DeviceSound> sound;
        std::size_t next = 0;
    };

    // Adds up the next `samples` samples of every voice into m_sums, and lets the voices that end go.
    void addUp(std::size_t samples);

    std::vector<Voice> m_voices;
    std::vector<std::int32_t> m_sums;
};

} // namespace zelvor
