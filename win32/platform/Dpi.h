#pragma once

#include "canvas/Geometry.h"

#include <windows.h>

namespace zelvor {

// The window is designed in pixels of a 96 dpi screen; on a monitor of another DPI every place, size and
// font grows by that ratio, while the game keeps seeing the designed values.
inline constexpr int designDpi = USER_DEFAULT_SCREEN_DPI;

inline double scaleRatio(int dpi)
{
    return static_cast<double>(dpi) / designDpi;
}

// Designed pixels on the screen, rounded to the nearest.
inline int scaled(int designPixels, int dpi)
{
    return MulDiv(designPixels, dpi, designDpi);
}

// A designed box on the screen: each edge is scaled on its own, so that boxes that meet in the design
// meet on the screen.
inline Rect scaled(const Rect& box, int dpi)
{
    const int left = scaled(box.left, dpi);
    const int top = scaled(box.top, dpi);
    return {left, top, scaled(box.right(), dpi) - left, scaled(box.bottom(), dpi) - top};
}

// A box on the screen in designed pixels. As the screen has at least as many pixels as the design, this
// gives back exactly the box that was scaled.
inline Rect designed(const Rect& box, int dpi)
{
    const int left = MulDiv(box.left, designDpi, dpi);
    const int top = MulDiv(box.top, designDpi, dpi);
    return {left, top, MulDiv(box.right(), designDpi, dpi) - left, MulDiv(box.bottom(), designDpi, dpi) - top};
}

} // namespace zelvor
