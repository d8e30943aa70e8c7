#include "win32/platform/SoundPlayer.h"
#include "win32/platform/AudioHandles.h"
#include "win32/platform/AudioStream.h"
#include "win32/platform/SoundMixer.h"
#include "window/Wave.h"

#include <windows.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zelvor {

namespace {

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
        SetEvent(m_soundsWaiting.get());
    }

    bool prepareClosing() override
    {
        if (m_closing && m_soundsWaiting && ResetEvent(m_closing.get()))
            return true;
        zelvor::reportNoDevice(L"no events to wake the sound thread with");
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
    // Once all that the device holds is silence it stops, and the thread sleeps until the next sound:
    // a game whose ball flies between two knocks does not feed silence a hundred times a second.
    Ending playUntilClosed(Waiting&) override
    {
        SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
        SoundMixer mixer;
        const HANDLE events[] = {m_closing.get(), m_soundsWaiting.get(), m_stream->wantsMore()};
        for (;;) {
            const DWORD waitingFor = m_stream->isStopped() ? 2 : 3;
            const DWORD woke = WaitForMultipleObjects(waitingFor, events, FALSE, INFINITE);
            if (woke != WAIT_OBJECT_0 + 1 && woke != WAIT_OBJECT_0 + 2)
                return Ending::Asked;
            takeStarting(mixer);
            if (m_stream->isStopped()) {
                if (mixer.playing() == 0)
                    continue;
                waitForTheRestOfABurst();
                takeStarting(mixer);
            }
            HRESULT result = m_stream->feed(mixer);
            if (SUCCEEDED(result) && mixer.playing() == 0 && m_stream->hasOnlySilenceLeft())
                result = m_stream->stop();
            if (FAILED(result)) {
                zelvor::reportNoDevice(L"the output was lost");
                return Ending::Failed;
            }
        }
    }

    // Hands the sounds asked for since the last time to the mixer.
    void takeStarting(SoundMixer& mixer)
    {
        std::scoped_lock lock(m_startingMutex);
        for (auto& sound : m_starting)
            mixer.start(std::move(sound));
        m_starting.clear();
    }

    // Sounds asked for at one moment are asked for one after another, and the first wakes this thread:
    // the stopped device starts a moment later, once the rest have come too, so that they all start
    // together. Had it started with the first alone, the rest would follow a whole buffer later.
    void waitForTheRestOfABurst()
    {
        LARGE_INTEGER due;
        due.QuadPart = -burstMs * 10000; // relative, in 100-nanosecond units
        if (m_burstTimer && SetWaitableTimer(m_burstTimer.get(), &due, 0, nullptr, nullptr, FALSE))
            WaitForSingleObject(m_burstTimer.get(), INFINITE);
        else
            Sleep(burstMs);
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
    // Set when a sound is asked for, to wake the sound thread while the device is stopped.
    UniqueHandle m_soundsWaiting{CreateEventW(nullptr, FALSE, FALSE, nullptr)};
    // How long the sound thread waits for the rest of a burst of sounds.
    static constexpr LONGLONG burstMs = 3;
    // Keeps time to a fraction of a millisecond, where the system has such timers.
    UniqueHandle m_burstTimer = createHighResolutionTimer();
    // Only the sound thread touches these, from its opening to its closing.
    std::optional<ComApartment> m_apartment;
    std::unique_ptr<AudioStream> m_stream;
    // Sounds asked for since the mixer last took them.
    std::mutex m_startingMutex;
    std::vector<std::shared_ptr<const SoundMixer::DeviceSound>> m_starting;
};

} // namespace

SoundPlayer::SoundPlayer()
    : ThreadedSoundPlayer(std::make_shared<StreamDevice>(), closingPatience)
{
}

} // namespace zelvor
