#include "canvas/FrameBuffer.h"

namespace zelvor {

namespace {

// Areas beyond this count are merged into one, so a busy tick never composes a long list.
constexpr std::size_t maxDirtyAreas = 16;

// Scales the two channels held in bits 0..7 and 16..23 by factor / 255, rounded, each in its own
// lane: dividing the packed word by 255 would carry the upper channel's remainder into the lower one.
inline std::uint32_t scaledPair(std::uint32_t pair, std::uint32_t factor)
{
    const std::uint32_t product = pair * factor + 0x00800080u;
    return ((product + ((product >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
}

// Source-over for premultiplied pixels, with the sprite's own opacity (0..256) applied first.
inline std::uint32_t blend(std::uint32_t dst, std::uint32_t src, std::uint32_t opacity)
{
    if (opacity != 256) {
        const std::uint32_t rb = ((src & 0x00ff00ffu) * opacity >> 8) & 0x00ff00ffu;
        const std::uint32_t ag = (((src >> 8) & 0x00ff00ffu) * opacity) & 0xff00ff00u;
        src = rb | ag;
    }
    const std::uint32_t srcAlpha = src >> 24;
    if (srcAlpha == 255)
        return src;
    if (srcAlpha == 0)
        return dst;
    const std::uint32_t keep = 255 - srcAlpha;
    return src + (scaledPair(dst & 0x00ff00ffu, keep) | (scaledPair((dst >> 8) & 0x00ff00ffu, keep) << 8));
}

} // namespace

FrameBuffer::FrameBuffer(int width, int height)
    : m_width(width)
    , m_height(height)
    , m_pixels(static_cast<std::size_t>(width) * height, m_background)
{
    markDirty({0, 0, width, height});
}

void FrameBuffer::setBackgroundColour(Rgb colour)
{
    m_background = 0xff000000u | (std::uint32_t{colour.red} << 16) | (std::uint32_t{colour.green} << 8) | colour.blue;
    prepareBackground();
}

void FrameBuffer::setBackgroundTile(Picture tile)
{
    m_tile = std::move(tile);
    prepareBackground();
}

void FrameBuffer::prepareBackground()
{
    m_tileOnBackground.clear();
    for (const std::uint32_t pixel : m_tile.pixels())
        m_tileOnBackground.push_back(blend(m_background, pixel, 256));
    markDirty({0, 0, m_width, m_height});
}

void FrameBuffer::markDirty(const Rect& area)
{
    Rect clipped = area.intersected({0, 0, m_width, m_height});
    if (clipped.isEmpty())
        return;
    // An area that overlaps a marked one joins it when together they cover no more than apart: a sprite's
    // old and new places after a short step are composed, and painted, as one.
    const auto pixelCount = [](const Rect& rect) { return static_cast<long>(rect.width) * rect.height; };
    for (std::size_t i = 0; i < m_dirty.size();) {
        const Rect joined = m_dirty[i].united(clipped);
        if (pixelCount(joined) > pixelCount(m_dirty[i]) + pixelCount(clipped)) {
            ++i;
            continue;
        }
        clipped = joined;
        m_dirty.erase(m_dirty.begin() + static_cast<std::ptrdiff_t>(i));
        i = 0;
    }
    if (m_dirty.size() >= maxDirtyAreas) {
        Rect all = clipped;
        for (const Rect& existing : m_dirty)
            all = all.united(existing);
        m_dirty.assign(1, all);
        return;
    }
    m_dirty.push_back(clipped);
}

std::vector<Rect> FrameBuffer::compose(const std::vector<Sprite>& sprites)
{
    std::vector<Rect> areas;
    areas.swap(m_dirty);
    for (const Rect& area : areas)
        composeArea(area, sprites);
    return areas;
}

void FrameBuffer::composeArea(const Rect& area, const std::vector<Sprite>& sprites)
{
    drawBackground(area);
    for (const Sprite& sprite : sprites) {
        if (sprite.visible && sprite.hasPicture() && sprite.settings.alpha < 100)
            drawSprite(sprite, area);
    }
}

void FrameBuffer::drawBackground(const Rect& area)
{
    for (int y = area.top; y < area.bottom(); ++y) {
        std::uint32_t* to = m_pixels.data() + static_cast<std::size_t>(y) * m_width;
        if (m_tile.isEmpty()) {
            std::fill(to + area.left, to + area.right(), m_background);
            continue;
        }
        const std::uint32_t* tileRow =
            m_tileOnBackground.data() + static_cast<std::size_t>(y % m_tile.height()) * m_tile.width();
        int x = area.left;
        while (x < area.right()) {
            const int tileX = x % m_tile.width();
            const int count = std::min(m_tile.width() - tileX, area.right() - x);
            std::copy(tileRow + tileX, tileRow + tileX + count, to + x);
            x += count;
        }
    }
}

void FrameBuffer::drawSprite(const Sprite& sprite, const Rect& area)
{
    const Rect placed = sprite.rect();
    const Rect visible = placed.intersected(area);
    if (visible.isEmpty())
        return;
    const Picture& picture = sprite.picture();
    const auto opacity = static_cast<std::uint32_t>((100 - std::max(sprite.settings.alpha, 0)) * 256 / 100);
    for (int y = visible.top; y < visible.bottom(); ++y) {
        const std::uint32_t* from = picture.row(y - placed.top) + (visible.left - placed.left);
        std::uint32_t* to = m_pixels.data() + static_cast<std::size_t>(y) * m_width + visible.left;
        for (int i = 0; i < visible.width; ++i)
            to[i] = blend(to[i], from[i], opacity);
    }
}

} // namespace zelvor
