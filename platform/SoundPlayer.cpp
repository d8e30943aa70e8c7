#include "platform/SoundPlayer.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <optional>
#include <type_traits>

namespace {

// The knock's own rate: nothing is resampled, and the mixing thread wakes half as often as at 44.1 kHz.
constexpr int sampleRate = 22050;
constexpr int chunkFrames = 512;
constexpr int initialChannels = 8;
constexpr auto sameMoment = std::chrono::milliseconds(5);

bool looksLikeWave(std::span<const std::uint8_t> data)
{
    return data.size() > 44 && std::memcmp(data.data(), "RIFF", 4) == 0 && std::memcmp(data.data() + 8, "WAVE", 4) == 0;
}

// The sound library and the many codec libraries under it cost several milliseconds to load and
// set up, so the program does not link them: they are loaded when the sound device opens, once the
// window is on the screen.
struct MixerLibrary {
    decltype(&SDL_InitSubSystem) initSubSystem = nullptr;
    decltype(&SDL_QuitSubSystem) quitSubSystem = nullptr;
    decltype(&SDL_GetError) getError = nullptr;
    decltype(&SDL_RWFromConstMem) rwFromConstMem = nullptr;
    decltype(&Mix_OpenAudio) openAudio = nullptr;
    decltype(&Mix_CloseAudio) closeAudio = nullptr;
    decltype(&Mix_AllocateChannels) allocateChannels = nullptr;
    decltype(&Mix_LoadWAV_RW) loadWav = nullptr;
    decltype(&Mix_FreeChunk) freeChunk = nullptr;
    decltype(&Mix_PlayChannelTimed) playChannelTimed = nullptr;
    decltype(&Mix_HaltChannel) haltChannel = nullptr;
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
        load(functions.initSubSystem, "SDL_InitSubSystem");
        load(functions.quitSubSystem, "SDL_QuitSubSystem");
        load(functions.getError, "SDL_GetError");
        load(functions.rwFromConstMem, "SDL_RWFromConstMem");
        load(functions.openAudio, "Mix_OpenAudio");
        load(functions.closeAudio, "Mix_CloseAudio");
        load(functions.allocateChannels, "Mix_AllocateChannels");
        load(functions.loadWav, "Mix_LoadWAV_RW");
        load(functions.freeChunk, "Mix_FreeChunk");
        load(functions.playChannelTimed, "Mix_PlayChannelTimed");
        load(functions.haltChannel, "Mix_HaltChannel");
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

} // namespace

SoundPlayer::~SoundPlayer()
{
    closeDevice();
}

Sound SoundPlayer::prepare(std::span<const std::uint8_t> wave)
{
    if (!looksLikeWave(wave))
        return {};
    m_sounds.push_back({std::vector<std::uint8_t>(wave.begin(), wave.end()), nullptr, std::nullopt});
    if (m_open)
        decode(m_sounds.back());
    return {static_cast<int>(m_sounds.size())};
}

bool SoundPlayer::openDevice()
{
    if (m_open)
        return true;
    const MixerLibrary* mixer = mixerLibrary();
    if (!mixer) {
        reportNoDevice("the SDL2_mixer library is not installed");
        return false;
    }
    quietenAlsa();
    if (mixer->initSubSystem(SDL_INIT_AUDIO) != 0) {
        reportNoDevice(mixer->getError());
        return false;
    }
    if (mixer->openAudio(sampleRate, AUDIO_S16SYS, 2, chunkFrames) != 0) {
        reportNoDevice(mixer->getError());
        mixer->quitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    m_open = true;
    m_channels = mixer->allocateChannels(initialChannels);
    for (Entry& entry : m_sounds)
        decode(entry);
    return true;
}

void SoundPlayer::closeDevice()
{
    if (!m_open)
        return;
    const MixerLibrary* mixer = mixerLibrary();
    mixer->haltChannel(-1);
    for (Entry& entry : m_sounds) {
        if (entry.chunk)
            mixer->freeChunk(entry.chunk);
        entry.chunk = nullptr;
    }
    mixer->closeAudio();
    mixer->quitSubSystem(SDL_INIT_AUDIO);
    m_open = false;
}

void SoundPlayer::decode(Entry& entry)
{
    const MixerLibrary* mixer = mixerLibrary();
    SDL_RWops* source = mixer->rwFromConstMem(entry.wave.data(), static_cast<int>(entry.wave.size()));
    entry.chunk = source ? mixer->loadWav(source, 1) : nullptr;
}

void SoundPlayer::play(const Sound& sound)
{
    if (!m_open || sound.handle <= 0 || sound.handle > static_cast<int>(m_sounds.size()))
        return;
    Entry& entry = m_sounds[static_cast<std::size_t>(sound.handle - 1)];
    if (!entry.chunk)
        return;
    // The same sound started again at the same moment (fifty blocks cleared at once) would only add
    // up to one sound many times as loud, clipped: it is heard once.
    const auto now = std::chrono::steady_clock::now();
    if (entry.started && now - *entry.started < sameMoment)
        return;
    entry.started = now;
    const MixerLibrary* mixer = mixerLibrary();
    constexpr int anyChannel = -1;
    constexpr int once = 0;
    constexpr int whole = -1;
    if (mixer->playChannelTimed(anyChannel, entry.chunk, once, whole) >= 0)
        return;
    // Every channel is busy: add more rather than cut a sound off.
    m_channels = mixer->allocateChannels(m_channels * 2);
    mixer->playChannelTimed(anyChannel, entry.chunk, once, whole);
}
