#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What the game played, as the sound library's disk driver writes it: raw 16-bit little-endian stereo frames
// at 22050 Hz, one frame after another in real time from the moment the device opened.
namespace e2e {

class Recording {
public:
    static constexpr int rate = 22050;
    static constexpr int bytesPerFrame = 4;

    static std::size_t framesIn(const std::string& path);
    static std::size_t frames(double seconds) { return static_cast<std::size_t>(seconds * rate); }

    explicit Recording(const std::string& path);

    std::size_t length() const { return m_samples.size() / 2; }
    // The largest magnitude of either channel over frames [from, to).
    int peak(std::size_t from, std::size_t to) const;
    // The mean magnitude over frames [from, to), both channels.
    double level(std::size_t from, std::size_t to) const;
    std::optional<std::size_t> firstSoundAfter(std::size_t frame) const;
    // The last sounding frame before `frame`.
    std::optional<std::size_t> lastSoundBefore(std::size_t frame) const;

private:
    std::vector<std::int16_t> m_samples;
};

} // namespace e2e
