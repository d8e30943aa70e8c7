#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>

namespace zelvor {

// A desktop's audio device as the sound thread drives it. The thread opens it, keeps it playing until it is
// asked to close or the device is lost, and closes it; the player's other calls come from the game's thread.
// Calls marked "locked" come with the player's lock held and must not wait on a sound server.
class SoundDevice {
public:
    enum class Opening { First, AfterLoss };
    enum class Ending {
        // The player asked the device to close.
        Asked,
        // The device went away (the sound server restarted): it is opened again as soon as it can be.
        Lost,
        // The device can no longer play: the sound thread ends and the game goes on in silence.
        Failed,
    };
    // How the device waits while it plays: the player's close request ends the wait.
    class Waiting {
    public:
        virtual ~Waiting() = default;
        // Waits for at most `limit`; returns whether the player has asked to close.
        virtual bool untilClosing(std::chrono::milliseconds limit) = 0;
    };

    virtual ~SoundDevice() = default;

    // Locked. Keeps the WAVE as the next sound, made ready at once if the device is open; false for data
    // that the device can never play.
    virtual bool keep(std::span<const std::uint8_t> wave) = 0;
    // Locked. Starts kept sound `index` on the open device.
    virtual void start(std::size_t index) = 0;

    // Before the sound thread starts: readies what closeRequested() uses. False, having said why, when
    // there is no way to ask the device to close.
    virtual bool prepareClosing() { return true; }
    // Locked, from any thread: the player asks the device to close.
    virtual void closeRequested() {}
    // The sound thread could not be started: one line says so.
    virtual void reportNoDevice(const char* reason) = 0;

    // On the sound thread, unlocked: opens the device. The first opening that fails says why in one line.
    virtual bool open(Opening opening) = 0;
    // Locked: makes every kept sound ready for the device just opened.
    virtual void makeSoundsReady() = 0;
    // Unlocked: plays until the player asks to close or the device is gone.
    virtual Ending playUntilClosed(Waiting& waiting) = 0;
    // Locked: lets go of what the sounds hold on the device; nothing starts from here on.
    virtual void releaseSounds() = 0;
    // Unlocked: closes the device, which may wait on a sound server that no longer answers.
    virtual void close(Ending ending) = 0;
};

} // namespace zelvor
