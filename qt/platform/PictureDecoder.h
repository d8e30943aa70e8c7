#pragma once

#include "canvas/SpriteTemplate.h"

#include <cstdint>
#include <span>
#include <vector>

// Decodes a picture held in memory into its frames at natural size. GIF goes through giflib, which
// keeps every frame and tells the transparent colour; other formats (PNG, JPEG, BMP) go through
// QImage. Data that cannot be decoded gives no frames, never a crash.
std::vector<DecodedFrame> decodePicture(std::span<const std::uint8_t> data);

// GIF alone, for tests that must not fall back to another decoder.
std::vector<DecodedFrame> decodeGif(std::span<const std::uint8_t> data);
