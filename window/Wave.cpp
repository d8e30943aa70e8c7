/*
 * Turns the bytes of a RIFF WAVE file into 16-bit samples and fits a sound to another rate and
 * number of channels. readWave walks the chunks in file order: readFormat checks the format chunk,
 * and the Format it gives tells sampleAt how to read each sample of the data chunk, so the format
 * has to come before the data. converted works on a finished Wave alone, and nothing is kept
 * between calls.
 */
#include "window/Wave.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

namespace zelvor {

namespace {

constexpr std::uint16_t pcmFormat = 1;
constexpr std::uint16_t floatFormat = 3;
constexpr std::uint16_t extensibleFormat = 0xfffe;
// Rates outside this range are damage, not sound.
constexpr std::uint32_t lowestRate = 1000;
constexpr std::uint32_t highestRate = 384000;

std::uint16_t read16(const std::uint8_t* bytes)
{
    return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

std::uint32_t read32(const std::uint8_t* bytes)
{
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

// The size is checked first, so a name that would run past the end is no match. `name` must hold
// at least four characters.
bool named(std::span<const std::uint8_t> bytes, std::size_t at, std::string_view name)
{
    return bytes.size() >= at + 4 && std::memcmp(bytes.data() + at, name.data(), 4) == 0;
}

// As readFormat hands it out: one or two channels of one to four bytes a sample, so a frame is
// never zero bytes long.
struct Format {
    bool isFloat = false;
    int channels = 0;
    std::uint32_t rate = 0;
    int bytesPerSample = 0;
};

// The format chunk, when it describes samples this reader knows.
std::optional<Format> readFormat(std::span<const std::uint8_t> chunk)
{
    if (chunk.size() < 16)
        return std::nullopt;
    std::uint16_t tag = read16(&chunk[0]);
    const int bits = read16(&chunk[14]);
    // The extensible format names the real one in the first two bytes of its sub-format.
    if (tag == extensibleFormat) {
        if (chunk.size() < 26)
            return std::nullopt;
        tag = read16(&chunk[24]);
    }
    Format format;
    format.isFloat = tag == floatFormat;
    format.channels = read16(&chunk[2]);
    format.rate = read32(&chunk[4]);
    format.bytesPerSample = bits / 8;
    const bool knownSamples = (tag == pcmFormat && (bits == 8 || bits == 16 || bits == 24 || bits == 32)) ||
                              (tag == floatFormat && bits == 32);
    // The header's own frame size must agree, since readWave steps through the data by this
    // product: 16-bit stereo needs 2 · 2 = 4.
    if (!knownSamples || format.channels < 1 || format.channels > 2 || format.rate < lowestRate ||
        format.rate > highestRate || read16(&chunk[12]) != format.channels * format.bytesPerSample)
        return std::nullopt;
    return format;
}

std::int16_t sampleAt(const std::uint8_t* bytes, const Format& format)
{
    if (format.isFloat) {
        float value;
        const std::uint32_t bits = read32(bytes);
        std::memcpy(&value, &bits, sizeof value);
        if (!std::isfinite(value))
            return 0;
        // 1.0 would give 32768, one more than 16 bits hold, and is clamped to 32767; -1.0 gives
        // exactly -32768.
        return static_cast<std::int16_t>(std::clamp(std::lround(value * 32768.0f), -32768L, 32767L));
    }
    switch (format.bytesPerSample) {
    // Samples of 8 bits are unsigned with silence at 128: 0 gives -32768, 128 gives 0 and 255
    // gives 32512.
    case 1: return static_cast<std::int16_t>((bytes[0] - 128) * 256);
    case 2: return static_cast<std::int16_t>(read16(bytes));
    // Wider samples keep their two most significant bytes.
    case 3: return static_cast<std::int16_t>(read16(bytes + 1));
    default: return static_cast<std::int16_t>(read16(bytes + 2));
    }
}

} // namespace

std::optional<Wave> readWave(std::span<const std::uint8_t> data)
{
    if (!named(data, 0, "RIFF") || !named(data, 8, "WAVE"))
        return std::nullopt;
    std::optional<Format> format;
    // Chunks follow one another, each an even number of bytes long, until the data.
    for (std::size_t at = 12; at + 8 <= data.size();) {
        const std::size_t size = read32(&data[at + 4]);
        const std::size_t body = at + 8;
        // The loop's condition keeps `body` within the data, so the subtraction cannot wrap.
        const std::size_t present = std::min(size, data.size() - body);
        if (named(data, at, "fmt ")) {
            format = readFormat(data.subspan(body, present));
            if (!format)
                return std::nullopt;
        } else if (named(data, at, "data")) {
            if (!format)
                return std::nullopt;
            const std::size_t frameBytes = static_cast<std::size_t>(format->channels * format->bytesPerSample);
            // A frame cut off at the end is dropped: 10 bytes of 16-bit stereo give 2 frames.
            const std::size_t frames = present / frameBytes;
            if (frames == 0)
                return std::nullopt;
            Wave wave{format->channels, static_cast<int>(format->rate), {}};
            wave.samples.resize(frames * static_cast<std::size_t>(format->channels));
            for (std::size_t i = 0; i < wave.samples.size(); ++i)
                wave.samples[i] = sampleAt(&data[body + i * static_cast<std::size_t>(format->bytesPerSample)], *format);
            return wave;
        }
        if (size > data.size() - body)
            break;
        // An odd chunk is followed by a padding byte: a size of 5 moves on by 6.
        at = body + size + (size & 1);
    }
    return std::nullopt;
}

Wave converted(const Wave& wave, int sampleRate, int channels)
{
    const std::size_t inFrames = wave.frames();
    if (inFrames == 0 || sampleRate <= 0 || channels <= 0)
        return {channels, sampleRate, {}};
    // Output frame j stands at input frame j · inRate / outRate, kept as a whole frame and a remainder in
    // whole numbers, so that no error builds up over a long sound.
    const std::uint64_t inRate = static_cast<std::uint64_t>(wave.sampleRate);
    const std::uint64_t outRate = static_cast<std::uint64_t>(sampleRate);
    // Rounded up, so that a sound with any frame keeps at least one: 3 frames from 44100 to 22050
    // give 2. The wave's own rate must be above 0, as readWave ensures.
    const std::size_t outFrames = static_cast<std::size_t>((inFrames * outRate + inRate - 1) / inRate);
    const auto source = [&](std::size_t frame, int channel) -> int {
        // The last frame has no right neighbour and stands in for it, so the sound ends on its own
        // last value.
        frame = std::min(frame, inFrames - 1);
        const std::int16_t* samples = &wave.samples[frame * static_cast<std::size_t>(wave.channels)];
        // Added as int, so two loud channels cannot overflow, and halved to fit 16 bits again.
        if (channels == 1 && wave.channels == 2)
            return (samples[0] + samples[1]) / 2;
        return samples[std::min(channel, wave.channels - 1)];
    };
    // The samples start at 0, which keeps the channels that the loop below does not write silent.
    Wave result{channels, sampleRate, std::vector<std::int16_t>(outFrames * static_cast<std::size_t>(channels))};
    for (std::size_t j = 0; j < outFrames; ++j) {
        const std::uint64_t position = j * inRate;
        const std::size_t frame = static_cast<std::size_t>(position / outRate);
        const std::int64_t fraction = static_cast<std::int64_t>(position % outRate);
        for (int c = 0; c < std::min(channels, 2); ++c) {
            const int before = source(frame, c);
            const int after = source(frame + 1, c);
            // From 22050 to 44100, output frame 1 has frame 0 and fraction 22050: between 100 and
            // 200 it becomes 100 + 100 · 22050 / 44100 = 150. The 64-bit fraction keeps the
            // product from overflowing.
            result.samples[j * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] =
                static_cast<std::int16_t>(before + (after - before) * fraction / static_cast<std::int64_t>(outRate));
        }
    }
    return result;
}

} // namespace zelvor
