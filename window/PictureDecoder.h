#pragma once

#include "canvas/SpriteTemplate.h"
#include "window/GifDecoder.h"

#include <cstdint>
#include <span>
#include <vector>

namespace zelvor {

// Decodes a picture held in memory into its frames at natural size, the same on every desktop: GIF
// with every frame (decodeGif), PNG, JPEG and BMP as one frame (decodeStillPicture). Data that cannot
// be decoded, and pictures larger than 8192 pixels a side, give no frames, never a crash.
std::vector<DecodedFrame> decodePicture(std::span<const std::uint8_t> data);

} // namespace zelvor
