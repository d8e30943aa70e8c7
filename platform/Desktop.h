#pragma once

#include "SpriteTemplate.h"

#include <functional>
#include <optional>
#include <string_view>

// Opens a web address in the user's default browser: hands it to the desktop's opener (xdg-open), and
// when that cannot be started or ends in failure, starts the system's registered command for web
// pages (x-www-browser) with it instead. Tells `done` once, later, whether the page was opened. Only
// the opener is waited for, in the event loop; the browser is not.
void openWebAddress(std::string_view address, std::function<void(bool opened)> done);

// A text rendered into a picture, one line per line feed, in the font described (the default
// user-interface font when none) and colour. Every pixel the text does not cover is transparent and
// of a colour other than the text's, the top-left one always among them: a template that takes its
// top-left pixel's colour as the transparent colour takes the background, never the text.
DecodedFrame renderText(std::string_view text, const std::optional<FontDescription>& font, Rgb colour);
