#include "qt/platform/SoundPlayer.h"
#include "window/SoundRules.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

// The knock's own rate: nothing is resampled, and the mixing thread wakes half as often as at 44.1 kHz.
constexpr int sampleRate = 22050;
constexpr int chunkFrames = 512;
constexpr int initialChannels = 8;
// How often the open device is looked at, and how soon a lost one is tried again: a sound server that
// comes back is heard again well within a second.
constexpr auto lossCheckEvery = std::chrono::milliseconds(100);
constexpr auto reopenEvery = std::chrono::milliseconds(200);
// The mixer mixes a period every 23 ms while its device plays. Some drivers never say that the server has
// gone: their device simply stops asking for sound, and this long without a period counts as lost.
constexpr auto mixingStallLimit = std::chrono::milliseconds(250);
// The sound library keeps at most this many devices open, numbered from 1.
constexpr SDL_AudioDeviceID highestDeviceId = 16;
// What desktop sound settings show for the game's stream.
constexpr const char* gameName = "Zelvor Blocks";
constexpr const char* streamName = "Game sounds";

bool looksLikeWave(std::span<const std::uint8_t> data)
{
    return data.size() > 44 && std::memcmp(data.data(), "RIFF", 4) == 0 && std::memcmp(data.data() + 8, "WAVE", 4) == 0;
}

// The sound library and the many codec libraries under it cost several milliseconds to load and
// set up, so the program does not link them: they are loaded when the sound device opens, once the
// window is on the screen.
struct MixerLibrary {
    decltype(&SDL_SetHint) setHint = nullptr;
    decltype(&SDL_SetHintWithPriority) setHintWithPriority = nullptr;
    decltype(&SDL_GetCurrentAudioDriver) currentAudioDriver = nullptr;
    decltype(&SDL_GetAudioDeviceStatus) audioDeviceStatus = nullptr;
    decltype(&SDL_InitSubSystem) initSubSystem = nullptr;
    decltype(&SDL_QuitSubSystem) quitSubSystem = nullptr;
    decltype(&SDL_GetError) getError = nullptr;
    decltype(&SDL_RWFromConstMem) rwFromConstMem = nullptr;
    decltype(&Mix_OpenAudio) openAudio = nullptr;
    decltype(&Mix_CloseAudio) closeAudio = nullptr;
    decltype(&Mix_AllocateChannels) allocateChannels = nullptr;
    decltype(&Mix_LoadWAV_RW) loadWav = nullptr;
    decltype(&Mix_FreeChunk) freeChunk = nullptr;
    decltype(&Mix_VolumeChunk) volumeChunk = nullptr;
    decltype(&Mix_PlayChannelTimed) playChannelTimed = nullptr;
    decltype(&Mix_HaltChannel) haltChannel = nullptr;
    decltype(&Mix_SetPostMix) setPostMix = nullptr;
};

// The loaded library, or none when it is not installed.
const MixerLibrary* mixerLibrary()
{
    static const std::optional<MixerLibrary> library = []() -> std::optional<MixerLibrary> {
        void* handle = dlopen("libSDL2_mixer-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            return std::nullopt;
        MixerLibrary functions;
        bool complete = true;
        const auto load = [&](auto& function, const char* name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(handle, name));
            complete = complete && function;
        };
        load(functions.setHint, "SDL_SetHint");
        load(functions.setHintWithPriority, "SDL_SetHintWithPriority");
        load(functions.currentAudioDriver, "SDL_GetCurrentAudioDriver");
        load(functions.audioDeviceStatus, "SDL_GetAudioDeviceStatus");
        load(functions.initSubSystem, "SDL_InitSubSystem");
        load(functions.quitSubSystem, "SDL_QuitSubSystem");
        load(functions.getError, "SDL_GetError");
        load(functions.rwFromConstMem, "SDL_RWFromConstMem");
        load(functions.openAudio, "Mix_OpenAudio");
        load(functions.closeAudio, "Mix_CloseAudio");
        load(functions.allocateChannels, "Mix_AllocateChannels");
        load(functions.loadWav, "Mix_LoadWAV_RW");
        load(functions.freeChunk, "Mix_FreeChunk");
        load(functions.volumeChunk, "Mix_VolumeChunk");
        load(functions.playChannelTimed, "Mix_PlayChannelTimed");
        load(functions.haltChannel, "Mix_HaltChannel");
        load(functions.setPostMix, "Mix_SetPostMix");
        if (!complete)
            return std::nullopt;
        return functions;
    }();
    return library ? &*library : nullptr;
}

// Without a device the game goes on in silence; one line tells why there is no sound.
void reportNoDevice(const char* reason)
{
    std::fprintf(stderr, "zelvor-blocks: no sound device, playing without sound (%s)\n", reason);
    std::fflush(stderr);
}

extern "C" void ignoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

// The ALSA library prints its own complaints straight to standard error when a machine has no
// sound card. The sound library loads it at run time; if it is there, its messages are turned off
// through the same shared copy, so a machine without sound stays quiet but for our one line.
void quietenAlsa()
{
    using ErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
    if (!alsa)
        return;
    if (auto setHandler = reinterpret_cast<int (*)(ErrorHandler)>(dlsym(alsa, "snd_lib_error_set_handler")))
        setHandler(ignoreAlsaMessage);
}

// The volume at which two of this sound started together stay below full scale, and no louder than it is.
int chunkVolume(const Mix_Chunk& chunk)
{
    int peak = 0;
    const std::size_t samples = chunk.alen / sizeof(std::int16_t);
    for (std::size_t i = 0; i < samples; ++i) {
        std::int16_t sample;
        std::memcpy(&sample, chunk.abuf + i * sizeof sample, sizeof sample);
        peak = std::max(peak, std::abs(static_cast<int>(sample)));
    }
    return volumeFor(peak, MIX_MAX_VOLUME);
}

enum class Report { WhyNot, Nothing };

// Opens the device; says why in one line when it cannot, if asked to.
bool openMixer(Report report)
{
    const MixerLibrary* mixer = mixerLibrary();
    if (!mixer) {
        reportNoDevice("the SDL2_mixer library is not installed");
        return false;
    }
    quietenAlsa();
    // Hints, not overrides: a name the user set in the environment wins.
    mixer->setHint(SDL_HINT_APP_NAME, gameName);
    mixer->setHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, gameName);
    mixer->setHint(SDL_HINT_AUDIO_DEVICE_STREAM_NAME, streamName);
    const auto fail = [&] {
        if (report == Report::WhyNot)
            reportNoDevice(mixer->getError());
        return false;
    };
    if (mixer->initSubSystem(SDL_INIT_AUDIO) != 0)
        return fail();
    if (mixer->openAudio(sampleRate, AUDIO_S16SYS, 2, chunkFrames) != 0) {
        fail();
        mixer->quitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

// The device the mixer opened: the only one the sound library has open, which plays from the start.
SDL_AudioDeviceID mixerDevice()
{
    const MixerLibrary* mixer = mixerLibrary();
    for (SDL_AudioDeviceID id = 1; id <= highestDeviceId; ++id) {
        if (mixer->audioDeviceStatus(id) != SDL_AUDIO_STOPPED)
            return id;
    }
    return 0;
}

// An open device stops by itself only when the sound server has gone or the card was taken away.
bool isStopped(SDL_AudioDeviceID device)
{
    return device != 0 && mixerLibrary()->audioDeviceStatus(device) == SDL_AUDIO_STOPPED;
}

std::int64_t steadyNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Later openings keep to the driver that worked: with the sound server gone, the library would try the
// next one, and could take the sound card from under the server that is about to come back.
void keepToDriver()
{
    const MixerLibrary* mixer = mixerLibrary();
    if (const char* driver = mixer->currentAudioDriver())
        mixer->setHintWithPriority(SDL_HINT_AUDIODRIVER, driver, SDL_HINT_OVERRIDE);
}

void reportLostDevice()
{
    std::fprintf(stderr, "zelvor-blocks: the sound device was lost; opening it again when it comes back\n");
    std::fflush(stderr);
}

} // namespace

// What the player and its sound thread share. The thread holds it too, so that a thread left stuck in
// a sound server that never answers outlives the player safely. The lock is never held across a call
// into the sound library that may wait on the server.
struct SoundPlayer::Device {
    enum class Phase { Closed, Opening, Open };
    struct Entry {
        std::vector<std::uint8_t> wave;
        Mix_Chunk* chunk = nullptr;
        std::optional<std::chrono::steady_clock::time_point> started;
    };

    std::mutex mutex;
    std::condition_variable changed;
    Phase phase = Phase::Closed;
    bool threadRunning = false;
    bool closeAsked = false;
    // Set once the device is open and the sounds decoded; play() reads only this until then.
    std::atomic<bool> ready = false;
    std::vector<Entry> sounds;
    int channels = 0;
    // When the mixer last mixed a period, on the steady clock; written by the library's mixing thread.
    std::atomic<std::int64_t> lastMixed = 0;

    static void mixed(void* device, Uint8*, int) { static_cast<Device*>(device)->lastMixed = steadyNanoseconds(); }

    // Whether the open device has been lost: stopped, or no longer asking for sound.
    bool isLost(SDL_AudioDeviceID device) const
    {
        const auto sinceMixed = std::chrono::nanoseconds(steadyNanoseconds() - lastMixed);
        return isStopped(device) || sinceMixed > mixingStallLimit;
    }

    // The sound thread: opens the device and keeps it open until asked to close it. A device that is lost
    // meanwhile (the sound server restarted) is closed and opened again as soon as it can be; sounds
    // asked for until then are dropped, as before the first opening.
    void run()
    {
        bool lost = false;
        std::unique_lock lock(mutex);
        while (!closeAsked) {
            lock.unlock();
            const bool opened = openMixer(lost ? Report::Nothing : Report::WhyNot);
            lock.lock();
            if (!opened) {
                if (!lost)
                    break;
                phase = Phase::Closed;
                changed.wait_for(lock, reopenEvery, [this] { return closeAsked; });
                phase = Phase::Opening;
                continue;
            }
            keepToDriver();
            for (Entry& entry : sounds)
                decode(entry);
            channels = mixerLibrary()->allocateChannels(initialChannels);
            lastMixed = steadyNanoseconds();
            mixerLibrary()->setPostMix(mixed, this);
            phase = Phase::Open;
            ready = !closeAsked;
            changed.notify_all();
            const SDL_AudioDeviceID device = mixerDevice();
            lost = false;
            while (!changed.wait_for(lock, lossCheckEvery, [this] { return closeAsked; })) {
                if ((lost = isLost(device)))
                    break;
            }
            ready = false;
            std::vector<Mix_Chunk*> chunks;
            for (Entry& entry : sounds)
                chunks.push_back(std::exchange(entry.chunk, nullptr));
            lock.unlock();
            close(chunks);
            if (lost)
                reportLostDevice();
            lock.lock();
            phase = lost ? Phase::Opening : Phase::Closed;
        }
        phase = Phase::Closed;
        threadRunning = false;
        changed.notify_all();
    }

    static void close(const std::vector<Mix_Chunk*>& chunks)
    {
        const MixerLibrary* mixer = mixerLibrary();
        mixer->haltChannel(-1);
        for (Mix_Chunk* chunk : chunks) {
            if (chunk)
                mixer->freeChunk(chunk);
        }
        mixer->closeAudio();
        mixer->quitSubSystem(SDL_INIT_AUDIO);
    }

    static void decode(Entry& entry)
    {
        const MixerLibrary* mixer = mixerLibrary();
        SDL_RWops* source = mixer->rwFromConstMem(entry.wave.data(), static_cast<int>(entry.wave.size()));
        entry.chunk = source ? mixer->loadWav(source, 1) : nullptr;
        if (entry.chunk)
            mixer->volumeChunk(entry.chunk, chunkVolume(*entry.chunk));
    }
};

SoundPlayer::SoundPlayer()
    : m_device(std::make_shared<Device>())
{
}

SoundPlayer::~SoundPlayer()
{
    constexpr auto closingPatience = std::chrono::milliseconds(100);
    closeDevice(closingPatience);
}

Sound SoundPlayer::prepare(std::span<const std::uint8_t> wave)
{
    if (!looksLikeWave(wave))
        return {};
    std::scoped_lock lock(m_device->mutex);
    auto& sounds = m_device->sounds;
    sounds.push_back({std::vector<std::uint8_t>(wave.begin(), wave.end()), nullptr, std::nullopt});
    if (m_device->phase == Device::Phase::Open)
        Device::decode(sounds.back());
    return {static_cast<int>(sounds.size())};
}

void SoundPlayer::startOpening()
{
    std::scoped_lock lock(m_device->mutex);
    if (m_device->threadRunning)
        return;
    try {
        std::thread([device = m_device] { device->run(); }).detach();
    } catch (const std::system_error& error) {
        reportNoDevice(error.what());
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
    m_device->changed.notify_all();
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
    if (!entry.chunk)
        return;
    // The same sound started again at the same moment (many sprites destroyed at once, each with it)
    // would only add up to one sound many times as loud, clipped: it is heard once.
    const auto now = std::chrono::steady_clock::now();
    if (entry.started && now - *entry.started < sameSoundMoment)
        return;
    entry.started = now;
    const MixerLibrary* mixer = mixerLibrary();
    constexpr int anyChannel = -1;
    constexpr int once = 0;
    constexpr int whole = -1;
    if (mixer->playChannelTimed(anyChannel, entry.chunk, once, whole) >= 0)
        return;
    // Every channel is busy: add more rather than cut a sound off.
    m_device->channels = mixer->allocateChannels(m_device->channels * 2);
    mixer->playChannelTimed(anyChannel, entry.chunk, once, whole);
}
