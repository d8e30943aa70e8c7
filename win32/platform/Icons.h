#pragma once

#include "canvas/SpriteTemplate.h"
#include "win32/platform/Handles.h"

namespace zelvor {

// A cursor made from a decoded picture, its alpha kept; none for a picture of no size.
UniqueIcon makeCursor(const DecodedFrame& picture, int hotX, int hotY);

// A picture grown by a ratio, each new pixel a copy of the one under its centre, so that a pointer drawn
// pixel by pixel stays sharp on a monitor of a higher DPI.
DecodedFrame scaledPicture(const DecodedFrame& picture, double ratio);

} // namespace zelvor
