#pragma once

#include "canvas/Geometry.h"
#include "canvas/Picture.h"
#include "canvas/Sprite.h"

#include <cstdint>
#include <vector>

namespace zelvor {

// The canvas's picture on screen: premultiplied 0xAARRGGBB pixels, recomposed only where something
// changed. The widget draws straight from pixels() without copying them. Every pixel is opaque: the
// background colour lies under the tile, and sprites are blended over both.
class FrameBuffer {
public:
    FrameBuffer(int width, int height);

    int width() const { return m_width; }
    int height() const { return m_height; }
    const std::vector<std::uint32_t>& pixels() const { return m_pixels; }

    // The colour that shows where no tile covers the canvas, and through the tile's transparent pixels.
    void setBackgroundColour(Rgb colour);
    // The tile is laid edge to edge from the top-left corner, rows downward.
    void setBackgroundTile(Picture tile);

    void markDirty(const Rect& area);
    bool hasDirtyAreas() const { return !m_dirty.empty(); }

    // Recomposes every dirty area from the background and the visible sprites in list order, and
    // returns the areas it redrew.
    std::vector<Rect> compose(const std::vector<Sprite>& sprites);

private:
    void prepareBackground();
    void composeArea(const Rect& area, const std::vector<Sprite>& sprites);
    void drawBackground(const Rect& area);
    void drawSprite(const Sprite& sprite, const Rect& area);

    int m_width = 0;
    int m_height = 0;
    std::uint32_t m_background = 0xff000000u;
    std::vector<std::uint32_t> m_pixels;
    Picture m_tile;
    std::vector<std::uint32_t> m_tileOnBackground; // The tile's pixels laid over the background colour.
    std::vector<Rect> m_dirty;
};

} // namespace zelvor
