#pragma once

#include "canvas/Geometry.h"

namespace zelvor {

// Where the window's frame stands when it opens: in the middle of the primary monitor's whole area (not
// the part that panels leave), so that it opens at the same place on every desktop with a monitor of that
// size, and on the primary monitor wherever that lies among the others. The halves are whole pixels,
// rounded toward zero.
inline constexpr Rect centredFrame(const Rect& monitor, int frameWidth, int frameHeight)
{
    return {monitor.left + (monitor.width - frameWidth) / 2, monitor.top + (monitor.height - frameHeight) / 2,
            frameWidth, frameHeight};
}

} // namespace zelvor
