/*
 * Prepares pictures in two stages: decoded frames become a template's frames with the transparent
 * colour cleared, and later one such picture is transformed for a sprite's settings and heading.
 * Both stages build new pictures from their arguments and keep no state. The sprite stage first
 * asks changesPicture, so an unaltered sprite skips every transform.
 */
#include "canvas/SpriteTemplate.h"

namespace zelvor {

std::vector<PictureFrame> prepareTemplateFrames(std::span<const DecodedFrame> frames, const TemplateSettings& settings)
{
    std::vector<PictureFrame> prepared;
    for (const DecodedFrame& frame : frames) {
        // One malformed frame discards the whole result, frames already prepared included. Passing
        // also guarantees a first pixel for front() below.
        if (frame.width <= 0 || frame.height <= 0 || frame.argb.size() != std::size_t(frame.width) * frame.height)
            return {};
        std::optional<std::uint32_t> transparent;
        // Chosen anew for each frame, so with autoGetTransColor two frames can lose different
        // colours.
        if (settings.autoGetTransColor)
            transparent = frame.argb.front() & 0xffffffu;
        else if (settings.transparentColor)
            transparent = (std::uint32_t{settings.transparentColor->red} << 16) |
                          (std::uint32_t{settings.transparentColor->green} << 8) | settings.transparentColor->blue;
        if (!transparent) {
            prepared.push_back({Picture::fromStraightArgb(frame.width, frame.height, frame.argb), frame.delayMs});
            continue;
        }
        std::vector<std::uint32_t> argb = frame.argb;
        for (std::uint32_t& pixel : argb) {
            // Alpha is ignored in the match and only alpha is cleared: with key 0xff00ff,
            // 0xffff00ff becomes 0x00ff00ff.
            if ((pixel & 0xffffffu) == *transparent)
                pixel &= 0xffffffu;
        }
        prepared.push_back({Picture::fromStraightArgb(frame.width, frame.height, argb), frame.delayMs});
    }
    return prepared;
}

namespace {

bool turnsPicture(const TemplateSettings& settings, int heading)
{
    return settings.rotateFollow && normalisedHeading(heading) != 0;
}

} // namespace

bool changesPicture(const TemplateSettings& settings, int heading)
{
    // Must cover every step of prepareSpritePicture, whose early return would otherwise skip the
    // missing one.
    return turnsPicture(settings, heading) || settings.trendDepth > 0 || settings.light != 0 || settings.zoom != 1000 ||
           settings.turnType != Mirror::None;
}

Picture prepareSpritePicture(const Picture& source, const TemplateSettings& settings, int heading)
{
    if (!changesPicture(settings, heading))
        return source;
    Picture picture = mirrored(source, settings.turnType);
    if (turnsPicture(settings, heading))
        picture = rotated(picture, heading);
    if (settings.zoom != 1000)
        picture = zoomed(picture, settings.zoom, settings.zoom);
    // A negative depth is skipped like 0, whereas a negative light is still applied.
    if (settings.trendDepth > 0)
        picture = trended(picture, settings.trendColor, settings.trendDepth);
    if (settings.light != 0)
        picture = brightened(picture, settings.light);
    return picture;
}

} // namespace zelvor
