#pragma once

#include "canvas/SpriteTemplate.h"

#include <cstdint>
#include <span>
#include <vector>

// Decodes a picture held in memory (GIF with every frame, PNG, JPEG, BMP) into its frames at natural
// size. Data that cannot be decoded gives no frames, never a crash.
std::vector<DecodedFrame> decodePicture(std::span<const std::uint8_t> data);
