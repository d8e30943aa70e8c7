#pragma once

#include "canvas/SpriteTemplate.h"

#include <cstdint>
#include <span>
#include <vector>

namespace zelvor {

// Decodes a GIF (87a or 89a) held in memory into every one of its frames, each composed on the
// picture's screen as the frames before it and their disposal left it, with its delay.
//
// The colour decides transparency, not the palette index: every entry whose colour equals that of the
// frame's transparent entry is see-through, and keeps its colour with an alpha of 0. The screen starts
// out transparent, in the first frame's transparent colour, so that a transparent top-left pixel still
// tells that colour. Parts of frames past the screen's edges are cut off.
//
// Damaged or truncated data, a picture larger than 8192 pixels a side, or frames that would take more
// memory than one picture of that size give no frames.
std::vector<DecodedFrame> decodeGif(std::span<const std::uint8_t> data);

} // namespace zelvor
