#include "win32/platform/SoundPlayer.h"
#include "win32/platform/AudioHandles.h"
#include "win32/platform/AudioStream.h"
#include "win32/platform/SoundMixer.h"
#include "window/Wave.h"

#include <windows.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zelvor {

namespace {

using Clock = std::chrono::steady_clock;

// Without a device the game goes on in silence; one line tells why there is no sound.
void reportNoDevice(const std::wstring& reason)
{
    OutputDebugStringW((L"zelvor-blocks: no sound device, playing without sound (" + reason + L")\n").c_str());
}

// The shared audio output, fed from the game's own mixer on the sound thread.
class StreamDevice final : public SoundDevice {
public:
    bool keep(std::span<const std::uint8_t> wave) override
    {
        std::optional<Wave> read = readWave(wave);
        if (!read)
            return false;
        m_sounds.push_back({std::move(*read), nullptr});
        if (m_format)
            makeReady(m_sounds.back());
        return true;
    }

    void start(std::size_t index) override
    {
        const Entry& entry = m_sounds[index];
        if (!entry.forDevice)
            return;
        std::scoped_lock lock(m_startingMutex);
        m_starting.push_back(entry.forDevice);
        m_lastAsked = Clock::now();
    }

    bool prepareClosing() override
    {
        if (m_closing && ResetEvent(m_closing.get()))
            return true;
        zelvor::reportNoDevice(L"no event to close the device with");
        return false;
    }

    void closeRequested() override { SetEvent(m_closing.get()); }

    void reportNoDevice(const char* reason) override
    {
        const std::string what = reason;
        zelvor::reportNoDevice(std::wstring(what.begin(), what.end()));
    }

    bool open(Opening) override
    {
        // The stream needs COM on the sound thread for as long as it lives.
        m_apartment.emplace();
        AudioStream::Opened opened = AudioStream::open();
        if (!opened.stream) {
            zelvor::reportNoDevice(opened.failure);
            m_apartment.reset();
            return false;
        }
        m_stream = std::move(opened.stream);
        return true;
    }

    void makeSoundsReady() override
    {
        m_format = Format{m_stream->sampleRate(), m_stream->channels()};
        for (Entry& entry : m_sounds)
            makeReady(entry);
    }

    // Mixes into the device whenever it has room, until the player closes it or the device is gone. The
    // thread runs ahead of the game's own, so that a busy game never leaves the device without sound.
    // The device keeps running through a silence, fed silence: under Wine 8's PulseAudio driver, a stream
    // stopped in a silence and started again by the next sound now and then lost part of that sound.
    Ending playUntilClosed(Waiting&) override
    {
        SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
        SoundMixer mixer;
        const HANDLE events[] = {m_closing.get(), m_stream->wantsMore()};
        while (WaitForMultipleObjects(2, events, FALSE, INFINITE) == WAIT_OBJECT_0 + 1) {
            waitForTheRestOfABurst();
            takeStarting(mixer);
            if (FAILED(m_stream->feed(mixer))) {
                zelvor::reportNoDevice(L"the output was lost");
                return Ending::Failed;
            }
        }
        return Ending::Asked;
    }

    // Hands the sounds asked for since the last time to the mixer.
    void takeStarting(SoundMixer& mixer)
    {
        std::scoped_lock lock(m_startingMutex);
        for (auto& sound : m_starting)
            mixer.start(std::move(sound));
        m_starting.clear();
    }

    // Sounds asked for at one moment are asked for one after another. Had the device asked for more in
    // their midst, the first of them would sound a whole period before the rest. So while the last came
    // only just now, the feed waits until none has come for a moment, for a few milliseconds at most:
    // the buffer holds two periods, and the second covers that wait.
    void waitForTheRestOfABurst()
    {
        for (int waits = 0; waits < longestBurstWaits && stillComing(); ++waits) {
            LARGE_INTEGER due;
            due.QuadPart = -burstQuiet.count() / 100; // relative, in 100-nanosecond units
            if (m_burstTimer && SetWaitableTimer(m_burstTimer.get(), &due, 0, nullptr, nullptr, FALSE))
                WaitForSingleObject(m_burstTimer.get(), INFINITE);
            else
                Sleep(1);
        }
    }

    bool stillComing()
    {
        std::scoped_lock lock(m_startingMutex);
        return !m_starting.empty() && Clock::now() - m_lastAsked < burstQuiet;
    }

    void releaseSounds() override
    {
        std::scoped_lock lock(m_startingMutex);
        m_starting.clear();
        m_format.reset();
    }

    // Stopping and letting go of the stream may wait on a server that no longer answers.
    void close(Ending) override
    {
        m_stream.reset();
        m_apartment.reset();
    }

private:
    struct Format {
        int sampleRate = 0;
        int channels = 0;
    };
    struct Entry {
        Wave wave;
        std::shared_ptr<const SoundMixer::DeviceSound> forDevice;
    };

    void makeReady(Entry& entry) const
    {
        entry.forDevice = std::make_shared<const SoundMixer::DeviceSound>(
            SoundMixer::forDevice(entry.wave, m_format->sampleRate, m_format->channels));
    }

    std::vector<Entry> m_sounds;
    // The device's format while it is open.
    std::optional<Format> m_format;
    // Set when the player asks to close, to wake the sound thread from its wait on the device.
    UniqueHandle m_closing{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    // How long no sound must have been asked for before the sounds asked for so far are taken as a whole
    // burst, and how many such waits a feed makes at most.
    static constexpr std::chrono::nanoseconds burstQuiet = std::chrono::milliseconds(1);
    static constexpr int longestBurstWaits = 4;
    // Keeps time to a fraction of a millisecond, where the system has such timers.
    UniqueHandle m_burstTimer = createHighResolutionTimer();
    // Only the sound thread touches these, from its opening to its closing.
    std::optional<ComApartment> m_apartment;
    std::unique_ptr<AudioStream> m_stream;
    // Sounds asked for since the mixer last took them.
    std::mutex m_startingMutex;
    std::vector<std::shared_ptr<const SoundMixer::DeviceSound>> m_starting;
    // When the last of them was asked for.
    Clock::time_point m_lastAsked;
};

} // namespace

SoundPlayer::SoundPlayer()
    : ThreadedSoundPlayer(std::make_shared<StreamDevice>(), closingPatience)
{
}

} // namespace zelvor
