// Plays half a second of a 440 Hz tone through the default sound output, from memory, and returns once
// it has been played. The sound test records it at the sound server that Wine plays through.
#include <windows.h>

#include <mmsystem.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <vector>

namespace {

constexpr std::uint32_t sampleRate = 22050;
constexpr std::uint32_t sampleCount = sampleRate / 2;

void putLittleEndian(std::vector<unsigned char>& bytes, std::uint32_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// A WAVE file of 16-bit mono samples at half the full scale.
std::vector<unsigned char> toneWave()
{
    constexpr std::uint32_t dataSize = sampleCount * 2;
    std::vector<unsigned char> wave{'R', 'I', 'F', 'F'};
    putLittleEndian(wave, 36 + dataSize, 4);
    wave.insert(wave.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    putLittleEndian(wave, 16, 4);
    putLittleEndian(wave, WAVE_FORMAT_PCM, 2);
    putLittleEndian(wave, 1, 2);
    putLittleEndian(wave, sampleRate, 4);
    putLittleEndian(wave, sampleRate * 2, 4);
    putLittleEndian(wave, 2, 2);
    putLittleEndian(wave, 16, 2);
    wave.insert(wave.end(), {'d', 'a', 't', 'a'});
    putLittleEndian(wave, dataSize, 4);
    for (std::uint32_t i = 0; i < sampleCount; ++i) {
        const double phase = 2 * std::numbers::pi * 440 * i / sampleRate;
        const auto sample = static_cast<std::int16_t>(std::lround(16384 * std::sin(phase)));
        putLittleEndian(wave, static_cast<std::uint16_t>(sample), 2);
    }
    return wave;
}

} // namespace

int main()
{
    const std::vector<unsigned char> wave = toneWave();
    // No default sound in its place when the tone cannot be played: the test must hear the tone or nothing.
    if (!PlaySoundW(reinterpret_cast<LPCWSTR>(wave.data()), nullptr, SND_MEMORY | SND_SYNC | SND_NODEFAULT)) {
        std::fprintf(stderr, "The tone could not be played.\n");
        return 1;
    }
    return 0;
}
