#pragma once

#include "canvas/Picture.h"

namespace zelvor {

enum class Mirror { None = 0, LeftRight = 1, TopBottom = 2, Both = 3 };

// Each transform returns a new picture and leaves its argument alone.
Picture mirrored(const Picture& source, Mirror mirror);

// Turned clockwise by the heading in degrees around the centre, with nearest-neighbour sampling.
// The result grows to hold the turned rectangle; what lies outside the source is transparent.
Picture rotated(const Picture& source, int headingDegrees);

// Scaled to round(width * zoomX / 1000) x round(height * zoomY / 1000). Pixel (x, y) copies source
// pixel (floor(x * f), floor(y * g)), where f and g are old size / new size cut to a multiple of
// 1/256: no smoothing, and a pixel copied from a transparent one is transparent.
Picture zoomed(const Picture& source, int zoomXPerMille, int zoomYPerMille);

// Every colour channel moves toward the trend colour by depth percent of the difference.
Picture trended(const Picture& source, Rgb trendColour, int depthPercent);

// Every colour channel changes by percent of its own value, kept within 0..255.
Picture brightened(const Picture& source, int percent);

} // namespace zelvor
