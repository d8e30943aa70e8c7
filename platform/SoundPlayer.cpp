#include "SoundPlayer.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdio>
#include <chrono>
#include <cstring>
#include <dlfcn.h>

namespace {

constexpr int sampleRate = 44100;
constexpr int chunkFrames = 512;
constexpr int initialChannels = 8;
constexpr auto sameMoment = std::chrono::milliseconds(5);

bool looksLikeWave(std::span<const std::uint8_t> data)
{
    return data.size() > 44 && std::memcmp(data.data(), "RIFF", 4) == 0 && std::memcmp(data.data() + 8, "WAVE", 4) == 0;
}

// Without a device the game goes on in silence; one line tells why there is no sound.
void reportNoDevice()
{
    std::fprintf(stderr, "zelvor-blocks: no sound device, playing without sound (%s)\n", SDL_GetError());
    std::fflush(stderr);
}

extern "C" void ignoreAlsaMessage(const char*, int, const char*, int, const char*, ...)
{
}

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
    quietenAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        reportNoDevice();
        return false;
    }
    if (Mix_OpenAudio(sampleRate, AUDIO_S16SYS, 2, chunkFrames) != 0) {
        reportNoDevice();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    m_open = true;
    m_channels = Mix_AllocateChannels(initialChannels);
    for (Entry& entry : m_sounds)
        decode(entry);
    return true;
}

void SoundPlayer::closeDevice()
{
    if (!m_open)
        return;
    Mix_HaltChannel(-1);
    for (Entry& entry : m_sounds) {
        if (entry.chunk)
            Mix_FreeChunk(entry.chunk);
        entry.chunk = nullptr;
    }
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    m_open = false;
}

void SoundPlayer::decode(Entry& entry)
{
    SDL_RWops* source = SDL_RWFromConstMem(entry.wave.data(), static_cast<int>(entry.wave.size()));
    entry.chunk = source ? Mix_LoadWAV_RW(source, 1) : nullptr;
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
    Mix_Chunk* chunk = entry.chunk;
    if (Mix_PlayChannel(-1, chunk, 0) >= 0)
        return;
    // Every channel is busy: add more rather than cut a sound off.
    m_channels = Mix_AllocateChannels(m_channels * 2);
    Mix_PlayChannel(-1, chunk, 0);
}
