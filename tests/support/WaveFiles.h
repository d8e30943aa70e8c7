#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zelvor {

// WAVE files made in a test, byte for byte.
namespace waveFiles {

inline void put16(std::string& bytes, std::uint16_t value)
{
    bytes += static_cast<char>(value & 0xff);
    bytes += static_cast<char>(value >> 8);
}

inline void put32(std::string& bytes, std::uint32_t value)
{
    put16(bytes, static_cast<std::uint16_t>(value & 0xffff));
    put16(bytes, static_cast<std::uint16_t>(value >> 16));
}

inline std::string chunk(std::string_view name, std::string_view body)
{
    std::string bytes(name);
    put32(bytes, static_cast<std::uint32_t>(body.size()));
    bytes += body;
    if (body.size() % 2)
        bytes += '\0';
    return bytes;
}

inline std::string formatChunk(std::uint16_t tag, int channels, int rate, int bits)
{
    std::string body;
    put16(body, tag);
    put16(body, static_cast<std::uint16_t>(channels));
    put32(body, static_cast<std::uint32_t>(rate));
    put32(body, static_cast<std::uint32_t>(rate * channels * bits / 8));
    put16(body, static_cast<std::uint16_t>(channels * bits / 8));
    put16(body, static_cast<std::uint16_t>(bits));
    return chunk("fmt ", body);
}

inline std::vector<std::uint8_t> riff(std::string_view chunks)
{
    std::string bytes = "RIFF";
    put32(bytes, static_cast<std::uint32_t>(4 + chunks.size()));
    bytes += "WAVE";
    bytes += chunks;
    return {bytes.begin(), bytes.end()};
}

// A plain PCM WAVE of 16-bit samples.
inline std::vector<std::uint8_t> pcm16(int channels, int rate, const std::vector<std::int16_t>& samples)
{
    std::string data;
    for (std::int16_t sample : samples)
        put16(data, static_cast<std::uint16_t>(sample));
    return riff(formatChunk(1, channels, rate, 16) + chunk("data", data));
}

// A sine of `hertz` at `amplitude`, `seconds` long, on one channel.
inline std::vector<std::int16_t> sine(double hertz, int amplitude, int rate, double seconds)
{
    std::vector<std::int16_t> samples(static_cast<std::size_t>(seconds * rate));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] =
            static_cast<std::int16_t>(std::lround(amplitude * std::sin(2 * std::numbers::pi * hertz * i / rate)));
    return samples;
}

// Data that is not a playable WAVE, each piece named for what is wrong with it, made from a good WAVE: the
// first three are not a RIFF WAVE at all, the others are one that no desktop plays.
struct Unplayable {
    const char* what;
    std::vector<std::uint8_t> bytes;
};
inline std::vector<Unplayable> unplayableWaves(std::span<const std::uint8_t> good)
{
    std::vector<std::uint8_t> otherRiff(good.begin(), good.end());
    otherRiff[8] = 'X';
    return {
        {"nothing", {}},
        {"a RIFF header alone", riff("")},
        {"a RIFF file of another kind", otherRiff},
        {"chunks of garbage", riff(std::string(96, '\x7f'))},
        {"an encoding that is compressed",
         riff(formatChunk(0x55, 1, 22050, 16) + chunk("data", std::string(64, '\x11')))},
    };
}

} // namespace waveFiles

} // namespace zelvor
