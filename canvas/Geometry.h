#pragma once

#include <algorithm>

namespace zelvor {

// A heading in degrees clockwise from straight up, brought into 0 to 359.
inline int normalisedHeading(int degrees)
{
    const int heading = degrees % 360;
    return heading < 0 ? heading + 360 : heading;
}

// A position in whole pixels, truncated toward zero. Positions far outside any canvas are held at a
// billion pixels so that the conversion stays defined.
inline int wholePixels(double position)
{
    return static_cast<int>(std::clamp(position, -1e9, 1e9));
}

// A rectangle of whole pixels: left and top inclusive, right() and bottom() exclusive.
struct Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    int right() const { return left + width; }
    int bottom() const { return top + height; }
    bool isEmpty() const { return width <= 0 || height <= 0; }

    Rect intersected(const Rect& other) const
    {
        const int l = std::max(left, other.left);
        const int t = std::max(top, other.top);
        const int r = std::min(right(), other.right());
        const int b = std::min(bottom(), other.bottom());
        if (r <= l || b <= t)
            return {};
        return {l, t, r - l, b - t};
    }

    Rect united(const Rect& other) const
    {
        if (isEmpty())
            return other;
        if (other.isEmpty())
            return *this;
        const int l = std::min(left, other.left);
        const int t = std::min(top, other.top);
        return {l, t, std::max(right(), other.right()) - l, std::max(bottom(), other.bottom()) - t};
    }

    bool contains(const Rect& other) const
    {
        return other.left >= left && other.top >= top && other.right() <= right() && other.bottom() <= bottom();
    }

    Rect translated(int dx, int dy) const { return {left + dx, top + dy, width, height}; }

    bool operator==(const Rect&) const = default;
};

} // namespace zelvor
