#pragma once

#include "canvas/CanvasServices.h"
#include "window/SoundDevice.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>

namespace zelvor {

// Sound output through a desktop's audio device, opened and closed on a thread of its own, so that a sound
// server that is slow, hung or gone never holds up the caller: a sound asked for before the device is ready is
// dropped. Without a device everything stays silent, and data that is not a playable WAVE gives no sound,
// without a message. The same sound started several times at one moment is heard once.
class ThreadedSoundPlayer : public SoundOutput {
public:
    // As it goes, the player waits `closingPatience` for the device to close.
    ThreadedSoundPlayer(std::shared_ptr<SoundDevice> device, std::chrono::milliseconds closingPatience);
    ~ThreadedSoundPlayer() override;
    ThreadedSoundPlayer(const ThreadedSoundPlayer&) = delete;
    ThreadedSoundPlayer& operator=(const ThreadedSoundPlayer&) = delete;

    // Keeps the WAVE for the device; gives no sound for data that the device can never play.
    Sound prepare(std::span<const std::uint8_t> wave);
    // Starts opening the audio device, and making every prepared sound ready for it, and returns at once.
    // Without a device the opening says so in a single line.
    void startOpening();
    // Waits for the opening to end; returns whether a device is open.
    bool waitUntilOpened(std::chrono::milliseconds limit);
    // Opens the device and waits for it, for as long as that takes.
    bool openDevice();
    // Closes the device, waiting for at most `limit`. Returns false when the sound thread did not finish in
    // time, stuck opening or closing in a sound server that does not answer: it is left behind.
    bool closeDevice(std::chrono::milliseconds limit = std::chrono::hours(1));
    bool isOpen() const;

    void play(const Sound& sound) override;

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
    std::chrono::milliseconds m_closingPatience;
};

} // namespace zelvor
