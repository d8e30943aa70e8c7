#include "qt/platform/SoundPlayer.h"
#include "window/SoundRules.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace zelvor {

namespace {

// The knock's own rate: nothing is resampled, and the mixing thread wakes half as often as at 44.1 kHz.
constexpr int sampleRate = 22050;
constexpr int chunkFrames = 512;
constexpr int initialChannels = 8;
// How often the open device is looked at: a sound server that comes back is heard again well within a second.
constexpr auto lossCheckEvery = std::chrono::milliseconds(100);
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

// The mixer's device. Each WAVE is kept as it came and decoded when the device opens; the sound library
// mixes on a thread of its own.
class MixerDevice final : public SoundDevice {
public:
    bool keep(std::span<const std::uint8_t> wave) override
    {
        if (!looksLikeWave(wave))
            return false;
        m_sounds.push_back({std::vector<std::uint8_t>(wave.begin(), wave.end()), nullptr});
        if (m_open)
            decode(m_sounds.back());
        return true;
    }

    void start(std::size_t index) override
    {
        Mix_Chunk* chunk = m_sounds[index].chunk;
        if (!chunk)
            return;
        const MixerLibrary* mixer = mixerLibrary();
        constexpr int anyChannel = -1;
        constexpr int once = 0;
        constexpr int whole = -1;
        if (mixer->playChannelTimed(anyChannel, chunk, once, whole) >= 0)
            return;
        // Every channel is busy: add more rather than cut a sound off.
        m_channels = mixer->allocateChannels(m_channels * 2);
        mixer->playChannelTimed(anyChannel, chunk, once, whole);
    }

    void reportNoDevice(const char* reason) override { zelvor::reportNoDevice(reason); }

    bool open(Opening opening) override
    {
        return openMixer(opening == Opening::First ? Report::WhyNot : Report::Nothing);
    }

    void makeSoundsReady() override
    {
        keepToDriver();
        for (Entry& entry : m_sounds)
            decode(entry);
        m_channels = mixerLibrary()->allocateChannels(initialChannels);
        m_lastMixed = steadyNanoseconds();
        mixerLibrary()->setPostMix(mixed, this);
        m_open = true;
        m_device = mixerDevice();
    }

    Ending playUntilClosed(Waiting& waiting) override
    {
        while (!waiting.untilClosing(lossCheckEvery)) {
            if (isLost())
                return Ending::Lost;
        }
        return Ending::Asked;
    }

    void releaseSounds() override
    {
        m_open = false;
        for (Entry& entry : m_sounds)
            m_released.push_back(std::exchange(entry.chunk, nullptr));
    }

    void close(Ending ending) override
    {
        const MixerLibrary* mixer = mixerLibrary();
        mixer->haltChannel(-1);
        for (Mix_Chunk* chunk : std::exchange(m_released, {})) {
            if (chunk)
                mixer->freeChunk(chunk);
        }
        mixer->closeAudio();
        mixer->quitSubSystem(SDL_INIT_AUDIO);
        if (ending == Ending::Lost)
            reportLostDevice();
    }

private:
    struct Entry {
        std::vector<std::uint8_t> wave;
        Mix_Chunk* chunk = nullptr;
    };

    static void mixed(void* device, Uint8*, int)
    {
        static_cast<MixerDevice*>(device)->m_lastMixed = steadyNanoseconds();
    }

    static void decode(Entry& entry)
    {
        const MixerLibrary* mixer = mixerLibrary();
        SDL_RWops* source = mixer->rwFromConstMem(entry.wave.data(), static_cast<int>(entry.wave.size()));
        entry.chunk = source ? mixer->loadWav(source, 1) : nullptr;
        if (entry.chunk)
            mixer->volumeChunk(entry.chunk, chunkVolume(*entry.chunk));
    }

    // Whether the open device has been lost: stopped, or no longer asking for sound.
    bool isLost() const
    {
        const auto sinceMixed = std::chrono::nanoseconds(steadyNanoseconds() - m_lastMixed);
        return isStopped(m_device) || sinceMixed > mixingStallLimit;
    }

    std::vector<Entry> m_sounds;
    // Whether the device is open and kept sounds are decoded for it at once.
    bool m_open = false;
    int m_channels = 0;
    SDL_AudioDeviceID m_device = 0;
    // The decoded sounds of a device about to close.
    std::vector<Mix_Chunk*> m_released;
    // When the mixer last mixed a period, on the steady clock; written by the library's mixing thread.
    std::atomic<std::int64_t> m_lastMixed = 0;
};

} // namespace

SoundPlayer::SoundPlayer()
    : ThreadedSoundPlayer(std::make_shared<MixerDevice>(), closingPatience)
{
}

} // namespace zelvor
