#pragma once

#include "win32/platform/AudioHandles.h"
#include "win32/platform/SoundMixer.h"

#include <windows.h>

#include <audioclient.h>

#include <memory>
#include <string>

namespace zelvor {

// The default audio output, shared with other programs, in its own mixing format. It signals an event
// whenever it has room for more; the sound thread then feeds it from the mixer.
class AudioStream {
public:
    struct Opened;
    // Opens the default output and starts it, playing silence. Needs COM on the calling thread.
    static Opened open();

    int sampleRate() const { return m_sampleRate; }
    int channels() const { return m_channels; }
    // Signalled when the device has room for more.
    HANDLE wantsMore() const { return m_wantsMore.get(); }
    // Tops the device's buffer up from the mixer. A failure means the device is gone.
    HRESULT feed(SoundMixer& mixer);

    AudioStream(const AudioStream&) = delete;
    AudioStream& operator=(const AudioStream&) = delete;
    ~AudioStream();

private:
    AudioStream() = default;

    ComPtr<IAudioClient> m_client;
    ComPtr<IAudioRenderClient> m_render;
    UniqueHandle m_wantsMore;
    int m_sampleRate = 0;
    int m_channels = 0;
    bool m_float = true;
    UINT32 m_bufferFrames = 0;
};

// A stream, or why there is none: the step that failed and the system's words for it.
struct AudioStream::Opened {
    std::unique_ptr<AudioStream> stream;
    std::wstring failure;
};

} // namespace zelvor
