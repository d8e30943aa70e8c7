#include "win32/platform/SoundPlayer.h"
#include "win32/platform/AudioHandles.h"
#include "win32/platform/AudioStream.h"
#include "win32/platform/SoundMixer.h"
#include "window/SoundRules.h"
#include "window/Wave.h"

#include <windows.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Without a device the game goes on in silence; one line tells why there is no sound.
void reportNoDevice(const std::wstring& reason)
{
    OutputDebugStringW((L"zelvor-blocks: no sound device, playing without sound (" + reason + L")\n").c_str());
}

} // namespace

// What the player and its sound thread share. The thread holds it too, so that a thread left stuck in a sound
// server that never answers outlives the player safely. The lock is never held across a call into the audio
// system that may wait on the server.
struct SoundPlayer::Device {
    enum class Phase { Closed, Opening, Open };
    struct Format {
        int sampleRate = 0;
        int channels = 0;
    };
    struct Entry {
        Wave wave;
        std::shared_ptr<const SoundMixer::DeviceSound> forDevice;
        std::optional<std::chrono::steady_clock::time_point> started;
    };

    std::mutex mutex;
    std::condition_variable changed;
    Phase phase = Phase::Closed;
    bool threadRunning = false;
    bool closeAsked = false;
    // Set with closeAsked, to wake the sound thread from its wait on the device.
    UniqueHandle closing{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    // Set once the device is open and the sounds made ready for it; play() reads only this until then.
    std::atomic<bool> ready = false;
    std::vector<Entry> sounds;
    // The device's format while it is open.
    std::optional<Format> format;
    // Sounds asked for since the mixer last took them.
    std::vector<std::shared_ptr<const SoundMixer::DeviceSound>> starting;

    void makeReady(Entry& entry) const
    {
        entry.forDevice = std::make_shared<const SoundMixer::DeviceSound>(
            SoundMixer::forDevice(entry.wave, format->sampleRate, format->channels));
    }

    // The sound thread: opens the device, feeds it until asked to close it, and closes it.
    void run()
    {
        ComApartment apartment;
        AudioStream::Opened opened = AudioStream::open();
        if (!opened.stream)
            reportNoDevice(opened.failure);
        std::unique_lock lock(mutex);
        if (opened.stream) {
            format = Format{opened.stream->sampleRate(), opened.stream->channels()};
            for (Entry& entry : sounds)
                makeReady(entry);
            phase = Phase::Open;
            ready = !closeAsked;
            changed.notify_all();
            lock.unlock();
            feedUntilClosed(*opened.stream);
            lock.lock();
            ready = false;
            starting.clear();
            format.reset();
            lock.unlock();
            // Stopping and letting go of the stream may wait on a server that no longer answers.
            opened.stream.reset();
            lock.lock();
        }
        phase = Phase::Closed;
        threadRunning = false;
        changed.notify_all();
    }

    // Mixes into the device whenever it has room, until the player closes it or the device is gone. The
    // thread runs ahead of the game's own, so that a busy game never leaves the device without sound.
    void feedUntilClosed(AudioStream& stream)
    {
        SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
        SoundMixer mixer;
        const HANDLE events[] = {closing.get(), stream.wantsMore()};
        while (WaitForMultipleObjects(2, events, FALSE, INFINITE) == WAIT_OBJECT_0 + 1) {
            {
                std::scoped_lock lock(mutex);
                for (auto& sound : starting)
                    mixer.start(std::move(sound));
                starting.clear();
            }
            if (FAILED(stream.feed(mixer))) {
                reportNoDevice(L"the output was lost");
                return;
            }
        }
    }
};

SoundPlayer::SoundPlayer()
    : m_device(std::make_shared<Device>())
{
}

SoundPlayer::~SoundPlayer()
{
    closeDevice(closingPatience);
}

Sound SoundPlayer::prepare(std::span<const std::uint8_t> wave)
{
    std::optional<Wave> read = readWave(wave);
    if (!read)
        return {};
    std::scoped_lock lock(m_device->mutex);
    auto& sounds = m_device->sounds;
    sounds.push_back({std::move(*read), nullptr, std::nullopt});
    if (m_device->format)
        m_device->makeReady(sounds.back());
    return {static_cast<int>(sounds.size())};
}

void SoundPlayer::startOpening()
{
    std::scoped_lock lock(m_device->mutex);
    if (m_device->threadRunning)
        return;
    if (!m_device->closing || !ResetEvent(m_device->closing.get())) {
        reportNoDevice(L"no event to close the device with");
        return;
    }
    try {
        std::thread([device = m_device] { device->run(); }).detach();
    } catch (const std::system_error& error) {
        const std::string what = error.what();
        reportNoDevice(std::wstring(what.begin(), what.end()));
        return;
    }
    m_device->threadRunning = true;
    m_device->closeAsked = false;
    m_device->phase = Device::Phase::Opening;
}

bool SoundPlayer::waitUntilOpened(std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_device->mutex);
    m_device->changed.wait_for(lock, limit, [this] { return m_device->phase != Device::Phase::Opening; });
    return m_device->phase == Device::Phase::Open;
}

bool SoundPlayer::openDevice()
{
    startOpening();
    return waitUntilOpened(std::chrono::hours(1));
}

bool SoundPlayer::closeDevice(std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_device->mutex);
    m_device->ready = false;
    if (!m_device->threadRunning)
        return true;
    m_device->closeAsked = true;
    SetEvent(m_device->closing.get());
    // A device still opening is waited for too, within the same limit: the thread closes it as soon as it
    // has opened, and a program that ended while its sound thread was still inside the audio system's
    // opening could crash on its way out.
    return m_device->changed.wait_for(lock, limit, [this] { return !m_device->threadRunning; });
}

bool SoundPlayer::isOpen() const
{
    return m_device->ready;
}

void SoundPlayer::play(const Sound& sound)
{
    if (!m_device->ready)
        return;
    std::scoped_lock lock(m_device->mutex);
    auto& sounds = m_device->sounds;
    if (sound.handle <= 0 || sound.handle > static_cast<int>(sounds.size()))
        return;
    Device::Entry& entry = sounds[static_cast<std::size_t>(sound.handle - 1)];
    if (!entry.forDevice)
        return;
    const auto now = std::chrono::steady_clock::now();
    if (entry.started && now - *entry.started < sameSoundMoment)
        return;
    entry.started = now;
    m_device->starting.push_back(entry.forDevice);
}
