/*
 * Scales sounds for the device once, then adds up those playing at each mix. start adds a voice,
 * and both mix forms go through addUp, which advances the voices and leaves raw sums to be
 * clamped. There is no lock here, so start and mix must not run at the same time.
 */
#include "win32/platform/SoundMixer.h"
#include "window/SoundRules.h"

#include <algorithm>
#include <cstdlib>

namespace zelvor {

namespace {

// Volumes are whole numbers out of this, fine enough that two of a loud sound come within a sample of full
// scale.
constexpr int maxVolume = 1 << 15;

std::int16_t clamped(std::int32_t sum)
{
    return static_cast<std::int16_t>(std::clamp(sum, -32768, 32767));
}

} // namespace

SoundMixer::DeviceSound SoundMixer::forDevice(const Wave& wave, int sampleRate, int channels)
{
    DeviceSound samples = converted(wave, sampleRate, channels).samples;
    int peak = 0;
    for (std::int16_t sample : samples)
        peak = std::max(peak, std::abs(static_cast<int>(sample)));
    const int volume = volumeFor(peak, maxVolume);
    if (volume != maxVolume) {
        for (std::int16_t& sample : samples)
            sample = static_cast<std::int16_t>(sample * volume / maxVolume);
    }
    return samples;
}

void SoundMixer::start(std::shared_ptr<const DeviceSound> sound)
{
    if (sound && !sound->empty())
        m_voices.push_back({std::move(sound), 0});
}

void SoundMixer::addUp(std::size_t samples)
{
    m_sums.assign(samples, 0);
    for (Voice& voice : m_voices) {
        const DeviceSound& sound = *voice.sound;
        // A voice with 100 samples left in a mix of 480 adds 100; the other 380 sums get nothing
        // from it.
        const std::size_t count = std::min(samples, sound.size() - voice.next);
        for (std::size_t i = 0; i < count; ++i)
            m_sums[i] += sound[voice.next + i];
        voice.next += count;
    }
    // Dropping finished voices here means every voice kept has samples left for the next mix.
    std::erase_if(m_voices, [](const Voice& voice) { return voice.next == voice.sound->size(); });
}

void SoundMixer::mix(std::span<float> out)
{
    addUp(out.size());
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<float>(clamped(m_sums[i])) / 32768.0f;
}

void SoundMixer::mix(std::span<std::int16_t> out)
{
    addUp(out.size());
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = clamped(m_sums[i]);
}

} // namespace zelvor
