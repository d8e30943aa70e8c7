#pragma once

#include "canvas/Picture.h"
#include "canvas/SpriteTemplate.h"

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace zelvor {

// Pictures drawn as rows of characters, one character a pixel. In a Picture, '.' is a transparent
// pixel, '#' an opaque grey and any other character the colour the palette gives it.
using Palette = std::map<char, std::uint32_t>;

inline constexpr std::uint32_t testGrey = 0xff808080u;

Picture pictureFromRows(std::initializer_list<std::string_view> rows, const Palette& palette = {});

// The same rows as a decoder would deliver them, before any transparent colour is applied: every
// character must be in the palette, and its colour (alpha included) is taken as it is.
DecodedFrame decodedFromRows(std::initializer_list<std::string_view> rows, const Palette& palette);

// A picture read back as rows: '.' where alpha is 0, the palette's character for a colour it
// holds, '#' for testGrey and '?' for any other colour.
std::vector<std::string> rowsOf(const Picture& picture, const Palette& palette = {});
std::vector<std::string> rows(std::initializer_list<std::string_view> rows);

} // namespace zelvor
