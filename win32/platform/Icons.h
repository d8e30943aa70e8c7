#pragma once

#include "canvas/SpriteTemplate.h"
#include "win32/platform/Handles.h"

// Icons and cursors made from decoded pictures, their alpha kept; none for a picture of no size.
UniqueIcon makeIcon(const DecodedFrame& picture);
UniqueIcon makeCursor(const DecodedFrame& picture, int hotX, int hotY);

// A picture grown by a ratio, each new pixel a copy of the one under its centre, so that a pointer drawn
// pixel by pixel stays sharp on a monitor of a higher DPI.
DecodedFrame scaledPicture(const DecodedFrame& picture, double ratio);
