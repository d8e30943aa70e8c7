#include "window/StillPictureDecoder.h"

#include <climits>
#include <memory>

// stb_image is compiled here alone, for these three formats and for reading from memory only. It
// refuses pictures larger than our limit before it allocates them.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_BMP
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_NO_FAILURE_STRINGS
#define STBI_MAX_DIMENSIONS 8192
// Inlined into our code, stb's reading from memory looks to the compiler as if it might read the
// fields that only reading through callbacks sets.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace zelvor {

namespace {

// The stb_image of Debian 12 trusts the code counts of a JPEG's Huffman table: counts that add up to
// more than the 256 symbols a table holds make it write past the table. So every place where it could
// read such a table, every marker FF C4 in a JPEG, is checked first, read as it reads it, with bytes
// past the end counting as 0. A JPEG starts with FF, which neither PNG nor BMP does.
bool huffmanTablesFit(std::span<const std::uint8_t> data)
{
    if (data.empty() || data[0] != 0xff)
        return true;
    const auto byteAt = [data](std::size_t at) -> int { return at < data.size() ? data[at] : 0; };
    for (std::size_t marker = 0; marker + 1 < data.size(); ++marker) {
        if (data[marker] != 0xff || data[marker + 1] != 0xc4)
            continue;
        std::size_t at = marker + 2;
        int left = (byteAt(at) << 8 | byteAt(at + 1)) - 2;
        at += 2;
        while (left > 0 && at < data.size()) {
            ++at; // The table's class and number.
            int codes = 0;
            for (int length = 1; length <= 16; ++length)
                codes += byteAt(at++);
            if (codes > 256)
                return false;
            at += static_cast<std::size_t>(codes);
            left -= 17 + codes;
        }
    }
    return true;
}

} // namespace

std::vector<DecodedFrame> decodeStillPicture(std::span<const std::uint8_t> data)
{
    if (data.empty() || data.size() > INT_MAX || !huffmanTablesFit(data))
        return {};
    int width = 0;
    int height = 0;
    int channels = 0;
    constexpr int rgba = 4;
    const std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
        stbi_load_from_memory(data.data(), static_cast<int>(data.size()), &width, &height, &channels, rgba),
        stbi_image_free);
    if (!pixels || width <= 0 || height <= 0)
        return {};
    DecodedFrame frame{width, height, {}, 0};
    frame.argb.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    const stbi_uc* in = pixels.get();
    for (std::uint32_t& pixel : frame.argb) {
        pixel = std::uint32_t{in[3]} << 24 | std::uint32_t{in[0]} << 16 | std::uint32_t{in[1]} << 8 | in[2];
        in += rgba;
    }
    return {std::move(frame)};
}

} // namespace zelvor
