#pragma once

#include "SpriteTemplate.h"

#include <string_view>

// Hands a web address to the desktop to open in the user's default browser. Returns whether it was
// handed over; the browser is not waited for.
bool openWebAddress(std::string_view address);

// A text rendered into a picture, one line per line feed, in the named font family (the default
// user-interface font when empty) and colour, on a transparent background.
DecodedFrame renderText(std::string_view text, std::string_view fontFamily, Rgb colour);
