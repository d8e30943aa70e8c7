#pragma once

#include "canvas/SpriteTemplate.h"

#include <optional>
#include <string_view>

namespace zelvor {

// A text rendered into a picture, one line per line feed, in the font described (the default
// user-interface font when none) and colour. Every pixel the text does not cover is transparent and
// of a colour other than the text's, the top-left one always among them: a template that takes its
// top-left pixel's colour as the transparent colour takes the background, never the text.
DecodedFrame renderText(std::string_view text, const std::optional<FontDescription>& font, Rgb colour);

} // namespace zelvor
