#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace zelvor {

// A sound as 16-bit samples: one frame after another, the channels of a frame side by side.
struct Wave {
    int channels = 0;
    int sampleRate = 0;
    std::vector<std::int16_t> samples;

    std::size_t frames() const { return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0; }
};

// Reads a RIFF WAVE file held in memory: uncompressed samples of 8, 16, 24 or 32 bits, or 32-bit floats, in one
// or two channels. Data that is anything else, damaged or without a single frame, gives none. A data chunk that
// claims more than the file holds gives the whole frames that are there.
std::optional<Wave> readWave(std::span<const std::uint8_t> data);

// The sound at another rate, each new sample read between its two neighbours, and on another number of
// channels: one channel is heard on the first two, two channels are added up into one, and channels past the
// second stay silent.
Wave converted(const Wave& wave, int sampleRate, int channels);

} // namespace zelvor
