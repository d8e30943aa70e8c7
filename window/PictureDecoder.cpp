#include "window/PictureDecoder.h"

#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_BMP
#define STBI_ONLY_GIF
#define STBI_NO_STDIO
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include <memory>

namespace {

constexpr int maxSide = 8192;

std::uint32_t argbOf(const stbi_uc* rgba)
{
    return (std::uint32_t{rgba[3]} << 24) | (std::uint32_t{rgba[0]} << 16) | (std::uint32_t{rgba[1]} << 8) | rgba[2];
}

} // namespace

std::vector<DecodedFrame> decodePicture(std::span<const std::uint8_t> data)
{
    if (data.empty())
        return {};
    const auto* bytes = reinterpret_cast<const stbi_uc*>(data.data());
    const int size = static_cast<int>(data.size());
    int width = 0;
    int height = 0;
    int channels = 0;
    int frameCount = 1;
    int* delays = nullptr;
    stbi_uc* pixels = nullptr;
    if (size >= 6 && bytes[0] == 'G' && bytes[1] == 'I' && bytes[2] == 'F')
        pixels = stbi_load_gif_from_memory(bytes, size, &delays, &width, &height, &frameCount, &channels, 4);
    else
        pixels = stbi_load_from_memory(bytes, size, &width, &height, &channels, 4);
    const std::unique_ptr<stbi_uc, decltype(&stbi_image_free)> owned(pixels, &stbi_image_free);
    const std::unique_ptr<int, decltype(&stbi_image_free)> ownedDelays(delays, &stbi_image_free);
    if (!pixels || width <= 0 || height <= 0 || width > maxSide || height > maxSide)
        return {};
    std::vector<DecodedFrame> frames;
    const std::size_t frameSize = static_cast<std::size_t>(width) * height;
    for (int f = 0; f < frameCount; ++f) {
        DecodedFrame frame{width, height, {}, delays ? delays[f] : 0};
        frame.argb.reserve(frameSize);
        for (std::size_t i = 0; i < frameSize; ++i)
            frame.argb.push_back(argbOf(pixels + (f * frameSize + i) * 4));
        frames.push_back(std::move(frame));
    }
    return frames;
}
