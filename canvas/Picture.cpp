/*
 * Builds pictures whose opaque mask and opaque bounds always match their pixels. Both factories
 * end in fromPremultiplied, which checks the size before buildMask derives the two, and anyOpaque
 * then reads only those, never the pixels.
 */
#include "canvas/Picture.h"

#include <algorithm>

namespace zelvor {

Picture Picture::fromStraightArgb(int width, int height, std::span<const std::uint32_t> pixels)
{
    std::vector<std::uint32_t> premultiplied(pixels.size());
    std::transform(pixels.begin(), pixels.end(), premultiplied.begin(), premultiply);
    return fromPremultiplied(width, height, std::move(premultiplied));
}

Picture Picture::fromPremultiplied(int width, int height, std::vector<std::uint32_t> pixels)
{
    Picture picture;
    // A pixel count that does not match the size gives an empty picture, not an error. Widening
    // before the multiplication keeps a large product from overflowing int.
    if (width <= 0 || height <= 0 || pixels.size() != static_cast<std::size_t>(width) * height)
        return picture;
    picture.m_width = width;
    picture.m_height = height;
    picture.m_pixels = std::move(pixels);
    picture.buildMask();
    return picture;
}

void Picture::buildMask()
{
    m_wordsPerRow = (m_width + 63) / 64;
    // The extra word keeps maskBitsAt within the array when it reads row[word + 1] on the last
    // row.
    m_mask.assign(static_cast<std::size_t>(m_wordsPerRow) * m_height + 1, 0);
    int minX = m_width, minY = m_height, maxX = -1, maxY = -1;
    for (int y = 0; y < m_height; ++y) {
        std::uint64_t* maskWords = m_mask.data() + static_cast<std::size_t>(y) * m_wordsPerRow;
        const std::uint32_t* pixelRow = row(y);
        for (int x = 0; x < m_width; ++x) {
            if (pixelRow[x] >> 24) {
                maskWords[x >> 6] |= std::uint64_t{1} << (x & 63);
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = y;
            }
        }
    }
    m_opaqueBounds = maxX < 0 ? Rect{} : Rect{minX, minY, maxX - minX + 1, maxY - minY + 1};
}

bool Picture::anyOpaque(const Rect& area) const
{
    const Rect clipped = area.intersected(rect()).intersected(m_opaqueBounds);
    if (clipped.isEmpty())
        return false;
    for (int y = clipped.top; y < clipped.bottom(); ++y) {
        const std::uint64_t* maskWords = maskRow(y);
        // Columns 10 to 99 take two fetches: 64 bits from 10, then 26 from 74, with later bits
        // masked off.
        for (int x = clipped.left; x < clipped.right(); x += 64) {
            if (maskBitsAt(maskWords, x, clipped.right() - x))
                return true;
        }
    }
    return false;
}

} // namespace zelvor
