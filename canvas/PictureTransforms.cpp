/*
 * Makes changed copies of pictures by computing a new pixel array and handing it to
 * Picture::fromPremultiplied, which rebuilds the mask to fit. The geometric transforms move
 * premultiplied pixels as they are, since they never mix two of them. The colour transforms go
 * through recoloured, which undoes the premultiplication first so that a channel's change does not
 * depend on the pixel's alpha.
 */
#include "canvas/PictureTransforms.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zelvor {

namespace {

// Applies a change of colour to every pixel on straight colours, keeping alpha.
template<typename ChangeChannel>
Picture recoloured(const Picture& source, ChangeChannel change)
{
    // The change function gets a channel's value and its index, 0 for red, 1 for green and 2 for
    // blue. It must return 0 to 255, because the results are shifted into place unmasked and a
    // larger one would spill into the next channel.
    std::vector<std::uint32_t> pixels(source.pixels().size());
    std::transform(source.pixels().begin(), source.pixels().end(), pixels.begin(), [&](std::uint32_t premultiplied) {
        const std::uint32_t straight = unpremultiply(premultiplied);
        const std::uint32_t alpha = straight & 0xff000000u;
        if (!alpha)
            return 0u;
        const std::uint32_t r = change((straight >> 16) & 255, 0);
        const std::uint32_t g = change((straight >> 8) & 255, 1);
        const std::uint32_t b = change(straight & 255, 2);
        return premultiply(alpha | (r << 16) | (g << 8) | b);
    });
    return Picture::fromPremultiplied(source.width(), source.height(), std::move(pixels));
}

} // namespace

Picture mirrored(const Picture& source, Mirror mirror)
{
    if (mirror == Mirror::None || source.isEmpty())
        return source;
    const bool flipX = mirror == Mirror::LeftRight || mirror == Mirror::Both;
    const bool flipY = mirror == Mirror::TopBottom || mirror == Mirror::Both;
    const int w = source.width();
    const int h = source.height();
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        const std::uint32_t* from = source.row(flipY ? h - 1 - y : y);
        std::uint32_t* to = pixels.data() + static_cast<std::size_t>(y) * w;
        for (int x = 0; x < w; ++x)
            to[x] = from[flipX ? w - 1 - x : x];
    }
    return Picture::fromPremultiplied(w, h, std::move(pixels));
}

Picture rotated(const Picture& source, int headingDegrees)
{
    const int degrees = normalisedHeading(headingDegrees);
    if (degrees == 0 || source.isEmpty())
        return source;
    const double radians = degrees * std::numbers::pi / 180.0;
    const double c = std::cos(radians);
    const double s = std::sin(radians);
    const int w = source.width();
    const int h = source.height();
    // The turned rectangle's extent, with a hair of slack so that quarter turns stay exact.
    const int newW = static_cast<int>(std::ceil(std::abs(w * c) + std::abs(h * s) - 1e-9));
    // The sum is rounded up so that no corner is cut: a 100 x 100 picture turned by 45 degrees
    // needs 141.42 pixels and gets 142.
    const int newH = static_cast<int>(std::ceil(std::abs(w * s) + std::abs(h * c) - 1e-9));
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(newW) * newH, 0);
    const double sourceCentreX = w / 2.0;
    const double sourceCentreY = h / 2.0;
    const double centreX = newW / 2.0;
    const double centreY = newH / 2.0;
    for (int y = 0; y < newH; ++y) {
        for (int x = 0; x < newW; ++x) {
            // Turn each target pixel's centre back by the heading to find the source pixel it shows.
            const double dx = x + 0.5 - centreX;
            const double dy = y + 0.5 - centreY;
            // With y growing downward, this is the inverse of a clockwise turn. At 90 degrees, c
            // is 0 and s is 1, so a target pixel 5 to the right of the centre reads the source
            // pixel 5 above it. Going from target to source leaves no holes in the result.
            const double sx = dx * c + dy * s + sourceCentreX;
            const double sy = -dx * s + dy * c + sourceCentreY;
            // A cast alone would round -0.3 to 0 and repeat the source's first column or row
            // outside its edge; floor gives -1, which the test below rejects.
            const int ix = static_cast<int>(std::floor(sx));
            const int iy = static_cast<int>(std::floor(sy));
            if (ix >= 0 && iy >= 0 && ix < w && iy < h)
                pixels[static_cast<std::size_t>(y) * newW + x] = source.pixel(ix, iy);
        }
    }
    return Picture::fromPremultiplied(newW, newH, std::move(pixels));
}

Picture zoomed(const Picture& source, int zoomXPerMille, int zoomYPerMille)
{
    if (source.isEmpty())
        return source;
    const auto scaledSize = [](int size, int perMille) {
        // A negative zoom counts as 0 and so leads to the empty picture below. A width of 33 at
        // 1500 per mille is 49.5 and becomes 50.
        return static_cast<int>(std::lround(static_cast<double>(size) * std::max(perMille, 0) / 1000.0));
    };
    const int newW = scaledSize(source.width(), zoomXPerMille);
    const int newH = scaledSize(source.height(), zoomYPerMille);
    if (newW <= 0 || newH <= 0)
        return {};
    // Steps through the source in 1/256ths of a pixel.
    const std::int64_t stepX = (std::int64_t{source.width()} << 8) / newW;
    const std::int64_t stepY = (std::int64_t{source.height()} << 8) / newH;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(newW) * newH);
    for (int y = 0; y < newH; ++y) {
        // For 10 rows scaled to 3, the step is 2560 / 3 = 853, and row 2 reads source row 1706 >>
        // 8 = 6. The step is rounded down, so the last row cannot run past the source.
        const int sy = std::min<int>(static_cast<int>((y * stepY) >> 8), source.height() - 1);
        const std::uint32_t* from = source.row(sy);
        std::uint32_t* to = pixels.data() + static_cast<std::size_t>(y) * newW;
        for (int x = 0; x < newW; ++x)
            to[x] = from[std::min<int>(static_cast<int>((x * stepX) >> 8), source.width() - 1)];
    }
    return Picture::fromPremultiplied(newW, newH, std::move(pixels));
}

Picture trended(const Picture& source, Rgb trendColour, int depthPercent)
{
    // The clamp keeps each result between the channel and its target, so the cast to unsigned
    // never sees a negative value. At depth 25, a channel of 200 with target 100 becomes 200 - 25
    // = 175.
    const int depth = std::clamp(depthPercent, 0, 100);
    const int target[3] = {trendColour.red, trendColour.green, trendColour.blue};
    return recoloured(source, [&](std::uint32_t channel, int index) {
        const int c = static_cast<int>(channel);
        return static_cast<std::uint32_t>(c + (target[index] - c) * depth / 100);
    });
}

Picture brightened(const Picture& source, int percent)
{
    return recoloured(source, [&](std::uint32_t channel, int) {
        const int c = static_cast<int>(channel);
        // At 50 percent, 200 would become 300 and is held at 255, while 0 stays 0 at any
        // percentage.
        return static_cast<std::uint32_t>(std::clamp(c + c * percent / 100, 0, 255));
    });
}

} // namespace zelvor
