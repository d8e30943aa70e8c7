#pragma once

#include "canvas/Geometry.h"

#include <cstdint>
#include <span>
#include <vector>

namespace zelvor {

// Colour channels of a pixel without alpha, as colour settings and transparent colours use them.
struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;

    bool operator==(const Rgb&) const = default;
};

// One picture as the canvas paints and tests it: width x height premultiplied 0xAARRGGBB pixels, row
// by row, and beside them an opaque mask built once. A pixel is opaque when its alpha is not 0.
class Picture {
public:
    Picture() = default;

    // From straight (not premultiplied) 0xAARRGGBB pixels.
    static Picture fromStraightArgb(int width, int height, std::span<const std::uint32_t> pixels);
    // From pixels that are premultiplied already.
    static Picture fromPremultiplied(int width, int height, std::vector<std::uint32_t> pixels);

    int width() const { return m_width; }
    int height() const { return m_height; }
    bool isEmpty() const { return m_width <= 0 || m_height <= 0; }
    Rect rect() const { return {0, 0, m_width, m_height}; }

    std::uint32_t pixel(int x, int y) const { return m_pixels[static_cast<std::size_t>(y) * m_width + x]; }
    const std::uint32_t* row(int y) const { return m_pixels.data() + static_cast<std::size_t>(y) * m_width; }
    const std::vector<std::uint32_t>& pixels() const { return m_pixels; }

    // One bit per pixel, 64 pixels per word, bit i of word k standing for column 64 * k + i; every
    // row is padded to whole words, and one zero word more follows the last row so that a reader
    // may always fetch the word after the one it needs.
    const std::uint64_t* maskRow(int y) const { return m_mask.data() + static_cast<std::size_t>(y) * m_wordsPerRow; }
    int maskWordsPerRow() const { return m_wordsPerRow; }
    bool isOpaque(int x, int y) const { return (maskRow(y)[x >> 6] >> (x & 63)) & 1u; }

    // Whether any pixel inside the given rectangle (picture coordinates, clipped) is opaque.
    bool anyOpaque(const Rect& area) const;
    // The smallest rectangle that holds every opaque pixel; empty when there is none.
    Rect opaqueBounds() const { return m_opaqueBounds; }

    bool operator==(const Picture& other) const
    {
        return m_width == other.m_width && m_height == other.m_height && m_pixels == other.m_pixels;
    }

private:
    void buildMask();

    int m_width = 0;
    int m_height = 0;
    int m_wordsPerRow = 0;
    std::vector<std::uint32_t> m_pixels;
    std::vector<std::uint64_t> m_mask;
    Rect m_opaqueBounds;
};

// The 64 mask bits of one row that start at column x; bits past the row's end are 0.
inline std::uint64_t maskBitsAt(const std::uint64_t* row, int x)
{
    const int word = x >> 6;
    const int shift = x & 63;
    if (shift == 0)
        return row[word];
    return (row[word] >> shift) | (row[word + 1] << (64 - shift));
}

// The first `count` mask bits of one row from column x on, at most 64; the bits after them are 0.
inline std::uint64_t maskBitsAt(const std::uint64_t* row, int x, int count)
{
    const std::uint64_t bits = maskBitsAt(row, x);
    return count >= 64 ? bits : bits & ((std::uint64_t{1} << count) - 1);
}

inline std::uint32_t premultiply(std::uint32_t straight)
{
    const std::uint32_t a = straight >> 24;
    if (a == 255)
        return straight;
    if (a == 0)
        return 0;
    auto scale = [a](std::uint32_t c) { return (c * a + 127) / 255; };
    return (a << 24) | (scale((straight >> 16) & 255) << 16) | (scale((straight >> 8) & 255) << 8) |
           scale(straight & 255);
}

inline std::uint32_t unpremultiply(std::uint32_t premultiplied)
{
    const std::uint32_t a = premultiplied >> 24;
    if (a == 255 || a == 0)
        return premultiplied;
    auto scale = [a](std::uint32_t c) { return std::min<std::uint32_t>(255, (c * 255 + a / 2) / a); };
    return (a << 24) | (scale((premultiplied >> 16) & 255) << 16) | (scale((premultiplied >> 8) & 255) << 8) |
           scale(premultiplied & 255);
}

} // namespace zelvor
