#pragma once

#include "canvas/SpriteTemplate.h"

#include <cstdint>
#include <span>
#include <vector>

namespace zelvor {

// Decodes a PNG, JPEG or BMP held in memory into one frame of straight 0xAARRGGBB pixels, colours kept
// where alpha is 0. Damaged data, and pictures larger than 8192 pixels a side, give no frames.
std::vector<DecodedFrame> decodeStillPicture(std::span<const std::uint8_t> data);

} // namespace zelvor
