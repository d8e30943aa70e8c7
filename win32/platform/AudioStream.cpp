/*
 * Plays the mixer's output through WASAPI in shared mode. open() goes from the default device to
 * its client, settles a sample format, ties the client to an event, fills the buffer once with
 * silence and only then starts playback; a failing step returns a text in place of a stream. After
 * that, each signal of the event calls for a feed(), which tops the buffer up in the sample type
 * that open() recorded in m_float.
 */
#include "win32/platform/AudioStream.h"

#include <audiopolicy.h>
#include <ksmedia.h>
#include <mmdeviceapi.h>

#include <algorithm>
#include <cwchar>
#include <span>

namespace zelvor {

namespace {

// What the desktop's volume mixer shows for the game's sounds. (Wine's PulseAudio driver does not pass it on:
// it names the stream's application after the product name in the executable's version information.)
constexpr const wchar_t* gameName = L"Zelvor Blocks";
// How far ahead of the device the sounds are mixed, in 100-nanosecond units; the device may make it longer.
// The shorter, the sooner a new sound is heard; kept full, the buffer never runs dry between two feeds.
constexpr REFERENCE_TIME bufferDuration = 200000;

// Float and Int16 are the two layouts feed() can write; Other makes open() ask for floats instead.
enum class SampleType { Float, Int16, Other };

SampleType sampleTypeOf(const WAVEFORMATEX& format)
{
    GUID subFormat{};
    // Only an extensible format with at least 22 bytes after the 18 of WAVEFORMATEX holds a
    // SubFormat to read. For the rest the tag alone decides.
    if (format.wFormatTag == WAVE_FORMAT_EXTENSIBLE && format.cbSize >= 22)
        subFormat = reinterpret_cast<const WAVEFORMATEXTENSIBLE&>(format).SubFormat;
    const bool isFloat = format.wFormatTag == WAVE_FORMAT_IEEE_FLOAT || subFormat == KSDATAFORMAT_SUBTYPE_IEEE_FLOAT;
    const bool isPcm = format.wFormatTag == WAVE_FORMAT_PCM || subFormat == KSDATAFORMAT_SUBTYPE_PCM;
    if (isFloat && format.wBitsPerSample == 32)
        return SampleType::Float;
    if (isPcm && format.wBitsPerSample == 16)
        return SampleType::Int16;
    // 24-bit PCM, for example, ends here.
    return SampleType::Other;
}

// 32-bit floats at the device's rate and on its channels, which the system converts from when its own
// format is another.
WAVEFORMATEXTENSIBLE floatFormatLike(const WAVEFORMATEX& device)
{
    WAVEFORMATEXTENSIBLE format{};
    format.Format.wFormatTag = WAVE_FORMAT_EXTENSIBLE;
    format.Format.nChannels = device.nChannels;
    format.Format.nSamplesPerSec = device.nSamplesPerSec;
    format.Format.wBitsPerSample = 32;
    // One frame holds a sample for each channel: stereo takes 2 * 4 = 8 bytes, which at 48000 Hz
    // makes 384000 bytes a second.
    format.Format.nBlockAlign = static_cast<WORD>(device.nChannels * 4);
    format.Format.nAvgBytesPerSec = device.nSamplesPerSec * format.Format.nBlockAlign;
    format.Format.cbSize = sizeof(WAVEFORMATEXTENSIBLE) - sizeof(WAVEFORMATEX);
    format.Samples.wValidBitsPerSample = 32;
    format.SubFormat = KSDATAFORMAT_SUBTYPE_IEEE_FLOAT;
    // A plain format carries no channel mask; the mask then stays 0, which assigns no speaker
    // positions.
    if (device.wFormatTag == WAVE_FORMAT_EXTENSIBLE && device.cbSize >= 22)
        format.dwChannelMask = reinterpret_cast<const WAVEFORMATEXTENSIBLE&>(device).dwChannelMask;
    return format;
}

// "<step>: <the system's message> (0x...)", on one line.
std::wstring failed(const wchar_t* step, HRESULT result)
{
    wchar_t* message = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, static_cast<DWORD>(result), 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
    std::wstring text = std::wstring(step) + L": ";
    // Without a system message the pointer is still null, so it must not be appended; LocalFree
    // accepts null.
    if (length > 0)
        text.append(message, length);
    LocalFree(message);
    // System messages end in a line break, which would split the line before the code is added.
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' '))
        text.pop_back();
    wchar_t code[16];
    std::swprintf(code, 16, L" (0x%08lX)", static_cast<unsigned long>(result));
    return text + code;
}

} // namespace

AudioStream::Opened AudioStream::open()
{
    // Owned from the first step, so that an early return frees whatever has been obtained. The
    // constructor is private, which rules out make_unique.
    std::unique_ptr<AudioStream> stream(new AudioStream);
    ComPtr<IMMDeviceEnumerator> devices;
    HRESULT result = comCreateInstance(__uuidof(MMDeviceEnumerator), __uuidof(IMMDeviceEnumerator), devices.putVoid());
    if (FAILED(result))
        return {nullptr, failed(L"no audio devices", result)};
    ComPtr<IMMDevice> device;
    result = devices->GetDefaultAudioEndpoint(eRender, eConsole, device.put());
    if (FAILED(result))
        return {nullptr, failed(L"no default output", result)};
    ComPtr<IAudioClient>& client = stream->m_client;
    result = device->Activate(__uuidof(IAudioClient), CLSCTX_ALL, nullptr, client.putVoid());
    if (FAILED(result))
        return {nullptr, failed(L"the output cannot be used", result)};

    CoTaskMemory<WAVEFORMATEX> mixFormat;
    result = client->GetMixFormat(mixFormat.put());
    if (FAILED(result))
        return {nullptr, failed(L"the output has no format", result)};
    // Points into mixFormat or, further down, at floats, so both must live until the last read of
    // format.
    const WAVEFORMATEX* format = mixFormat.get();
    DWORD flags = AUDCLNT_STREAMFLAGS_EVENTCALLBACK | AUDCLNT_STREAMFLAGS_NOPERSIST;
    SampleType type = sampleTypeOf(*format);
    const WAVEFORMATEXTENSIBLE floats = floatFormatLike(*format);
    if (type == SampleType::Other) {
        format = &floats.Format;
        flags |= AUDCLNT_STREAMFLAGS_AUTOCONVERTPCM | AUDCLNT_STREAMFLAGS_SRC_DEFAULT_QUALITY;
        type = SampleType::Float;
    }
    // 200000 units are 20 ms, or 960 frames at 48000 Hz. Shared mode requires the period after it
    // to be 0.
    result = client->Initialize(AUDCLNT_SHAREMODE_SHARED, flags, bufferDuration, 0, format, nullptr);
    if (FAILED(result))
        return {nullptr, failed(L"the output refused its own format", result)};
    stream->m_sampleRate = static_cast<int>(format->nSamplesPerSec);
    stream->m_channels = format->nChannels;
    stream->m_float = type == SampleType::Float;

    // Auto-reset and unsignalled at first: each wait that succeeds uses up one signal. The client
    // needs this handle before Start, because it was initialised for event callbacks.
    stream->m_wantsMore = UniqueHandle(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    if (!stream->m_wantsMore)
        return {nullptr, failed(L"no event", HRESULT_FROM_WIN32(GetLastError()))};
    result = client->SetEventHandle(stream->m_wantsMore.get());
    if (SUCCEEDED(result))
        result = client->GetBufferSize(&stream->m_bufferFrames);
    if (SUCCEEDED(result))
        result = client->GetService(__uuidof(IAudioRenderClient), stream->m_render.putVoid());
    if (FAILED(result))
        return {nullptr, failed(L"the output cannot be fed", result)};

    // Only a label for the mixer, so a failure here does not stop the stream from opening.
    ComPtr<IAudioSessionControl> session;
    if (SUCCEEDED(client->GetService(__uuidof(IAudioSessionControl), session.putVoid())))
        session->SetDisplayName(gameName, nullptr);

    // Nothing is queued yet, so this fills the whole buffer, and the device has data to play from
    // the moment it starts.
    SoundMixer silence;
    result = stream->feed(silence);
    if (SUCCEEDED(result))
        result = client->Start();
    if (FAILED(result))
        return {nullptr, failed(L"the output did not start", result)};
    return {std::move(stream), {}};
}

HRESULT AudioStream::feed(SoundMixer& mixer)
{
    UINT32 queued = 0;
    HRESULT result = m_client->GetCurrentPadding(&queued);
    if (FAILED(result))
        return result;
    // The min keeps the unsigned subtraction from wrapping below zero. With 960 frames of buffer
    // and 480 queued, 480 are free.
    const UINT32 frames = m_bufferFrames - std::min(queued, m_bufferFrames);
    if (frames == 0)
        return S_OK;
    BYTE* buffer = nullptr;
    result = m_render->GetBuffer(frames, &buffer);
    if (FAILED(result))
        return result;
    // The mixer is given samples, not frames: 480 stereo frames are 960 samples.
    const std::size_t samples = static_cast<std::size_t>(frames) * static_cast<std::size_t>(m_channels);
    if (m_float)
        mixer.mix(std::span(reinterpret_cast<float*>(buffer), samples));
    else
        mixer.mix(std::span(reinterpret_cast<std::int16_t*>(buffer), samples));
    // Hands back as many frames as GetBuffer lent; flags of 0 mean that the written data is to be
    // played.
    return m_render->ReleaseBuffer(frames, 0);
}

AudioStream::~AudioStream()
{
    // Stopped before the members go: the event is declared last and so closed first, while the
    // client would still be signalling it. The client is null when open() failed before activating
    // it.
    if (m_client)
        m_client->Stop();
}

} // namespace zelvor
