#pragma once

#include "canvas/CanvasServices.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>

// Sound output over the system's shared audio output, mixed by the game itself. Each WAVE is read when a
// template takes it and made ready for the device once, when the device opens. The device opens and closes on
// a thread of its own, which also mixes, so that a sound server that is slow, hung or gone never holds up the
// caller: a sound asked for before the device is ready is dropped. Sounds start without waiting and play on
// together, as many as there are. Without a device everything stays silent, said once on the debug output,
// and data that is not a playable WAVE gives no sound, without a message. The same sound started several
// times at one moment is heard once.
class SoundPlayer : public SoundOutput {
public:
    SoundPlayer();
    ~SoundPlayer() override;
    SoundPlayer(const SoundPlayer&) = delete;
    SoundPlayer& operator=(const SoundPlayer&) = delete;

    // Reads the WAVE for the device; gives no sound for data that is not a playable WAVE.
    Sound prepare(std::span<const std::uint8_t> wave);
    // Starts opening the audio device and returns at once. Without a device the opening says so in a single
    // line on the debug output.
    void startOpening();
    // Waits for the opening to end; returns whether a device is open.
    bool waitUntilOpened(std::chrono::milliseconds limit);
    // Opens the device and waits for it, for as long as that takes.
    bool openDevice();
    // Closes the device, waiting for at most `limit`. Returns false when the sound thread did not finish in
    // time, stuck opening or closing in a sound server that does not answer: it is left behind.
    bool closeDevice(std::chrono::milliseconds limit = std::chrono::hours(1));
    bool isOpen() const;
    // How long the program waits for the device to close as it ends. Long enough for a sound server that
    // answers, which can take some hundreds of milliseconds to let go of a stream: a program that ends with
    // its sound thread still inside the audio system can crash on its way out (seen under Wine), and a
    // stream left behind may still be heard. Short enough that a server that does not answer costs little.
    static constexpr std::chrono::milliseconds closingPatience{1000};

    void play(const Sound& sound) override;

private:
    struct Device;
    std::shared_ptr<Device> m_device;
};
