#pragma once

#include "canvas/CanvasServices.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

struct Mix_Chunk;

// Sound output over SDL2_mixer. Each WAVE is checked when a template takes it and decoded once, when
// the device opens (after the window is on the screen). Sounds start without waiting and play on
// together: when every channel is busy, more channels are added. Without a device everything stays
// silent, and data that is not a playable WAVE gives no sound, without a message. The same sound
// started several times at one moment is heard once.
class SoundPlayer : public SoundOutput {
public:
    SoundPlayer() = default;
    ~SoundPlayer() override;
    SoundPlayer(const SoundPlayer&) = delete;
    SoundPlayer& operator=(const SoundPlayer&) = delete;

    // Keeps the WAVE for the device; gives no sound for data that is not a RIFF WAVE.
    Sound prepare(std::span<const std::uint8_t> wave);
    // Opens the audio device and decodes every prepared sound. Returns whether a device is open; without
    // one it says so in a single line on standard error.
    bool openDevice();
    void closeDevice();
    bool isOpen() const { return m_open; }

    void play(const Sound& sound) override;

private:
    struct Entry {
        std::vector<std::uint8_t> wave;
        Mix_Chunk* chunk = nullptr;
        std::optional<std::chrono::steady_clock::time_point> started;
    };
    void decode(Entry& entry);

    std::vector<Entry> m_sounds;
    bool m_open = false;
    int m_channels = 0;
};
