/*
 * Reads a raw recording into interleaved samples and measures loudness and silence in it by frame
 * number. Frame n is samples 2n and 2n + 1, so frame arguments are doubled on the way in and
 * sample positions halved on the way out. Ranges reaching past the end are cut to what was
 * recorded.
 */
#include "tests/e2e/Recording.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace e2e {

std::size_t Recording::framesIn(const std::string& path)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    // A file that cannot be examined counts as empty.
    return error ? 0 : static_cast<std::size_t>(size) / bytesPerFrame;
}

Recording::Recording(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Drops an incomplete last frame, 10 bytes becoming 8, so that bytes[i + 1] below exists.
    bytes.resize(bytes.size() / bytesPerFrame * bytesPerFrame);
    for (std::size_t i = 0; i < bytes.size(); i += 2)
        m_samples.push_back(static_cast<std::int16_t>(bytes[i] | bytes[i + 1] << 8));
}

int Recording::peak(std::size_t from, std::size_t to) const
{
    // Samples are widened to int because the magnitude of -32768 does not fit in 16 bits.
    int result = 0;
    for (std::size_t i = 2 * from; i < std::min(2 * to, m_samples.size()); ++i)
        result = std::max(result, std::abs(static_cast<int>(m_samples[i])));
    return result;
}

double Recording::level(std::size_t from, std::size_t to) const
{
    double sum = 0;
    std::size_t count = 0;
    for (std::size_t i = 2 * from; i < std::min(2 * to, m_samples.size()); ++i, ++count)
        sum += std::abs(static_cast<int>(m_samples[i]));
    return count ? sum / static_cast<double>(count) : 0;
}

std::optional<std::size_t> Recording::firstSoundAfter(std::size_t frame) const
{
    for (std::size_t i = 2 * frame; i < m_samples.size(); ++i) {
        if (m_samples[i] != 0)
            return i / 2;
    }
    return std::nullopt;
}

std::optional<std::size_t> Recording::lastSoundBefore(std::size_t frame) const
{
    // Counts one past the sample examined, so the unsigned index can stop at 0.
    for (std::size_t i = std::min(2 * frame, m_samples.size()); i > 0; --i) {
        if (m_samples[i - 1] != 0)
            return (i - 1) / 2;
    }
    return std::nullopt;
}

} // namespace e2e
