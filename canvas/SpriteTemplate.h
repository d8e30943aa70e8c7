#pragma once

#include "canvas/CanvasServices.h"
#include "canvas/Picture.h"
#include "canvas/PictureTransforms.h"

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zelvor {

// One frame of a picture with the time it stays on screen before the next one.
struct PictureFrame {
    Picture picture;
    int delayMs = 0;
};

// A decoded picture as a decoder delivers it: straight 0xAARRGGBB pixels, colours kept even where
// alpha is 0, so that a transparent colour can still be told by its colour.
struct DecodedFrame {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb;
    int delayMs = 0;
};

// A font as a template names it. An empty family, or a size of 0, keeps that of the default
// user-interface font; weights run from 100 (thin) through 400 (normal) and 700 (bold) to 900.
struct FontDescription {
    std::string family;
    int pointSize = 0;
    int weight = 400;
    bool italic = false;

    bool operator==(const FontDescription&) const = default;
};

// The settings that every sprite made from a template receives.
struct TemplateSettings {
    std::string text{};
    std::optional<FontDescription> font{}; // None: the default user-interface font.
    Rgb textColor{};
    bool autoGetTransColor = false;
    std::optional<Rgb> transparentColor{}; // None: no colour is transparent.
    bool playGif = false;
    int gifDelayMs = 0;
    int gifAutoDestroy = 0;
    Rgb trendColor{255, 255, 255};
    int trendDepth = 0;
    int light = 0;
    int alpha = 0;
    int zoom = 1000;
    int layer = 0;
    int angle = 0;
    bool rotateFollow = false;
    Mirror turnType = Mirror::None;
    int existTimeMs = 0;
    bool collideAllowed = false;
    int type = 0;
};

// A template: its settings, its picture at natural size and its sounds. The game never changes one.
// Its frames are immutable and shared with the sprites made from it.
struct SpriteTemplate {
    TemplateSettings settings;
    std::shared_ptr<const std::vector<PictureFrame>> frames; // None or empty: no picture.
    Sound createSound;
    Sound destroySound;
    Sound collidedSound;

    bool hasPicture() const { return frames && !frames->empty(); }
};

// The template's picture as it holds it: every frame with the transparent colour applied, which is
// the top-left pixel's colour with autoGetTransColor, else the transparentColor setting. Frames of
// no size leave the template without a picture.
std::vector<PictureFrame> prepareTemplateFrames(std::span<const DecodedFrame> frames, const TemplateSettings& settings);

// Whether a sprite with these settings and heading shows its picture changed at all.
bool changesPicture(const TemplateSettings& settings, int heading);

// The picture a sprite shows: mirrored, turned to its heading when it follows it, zoomed, trended and
// brightened, in that order. When none of that applies it is an exact copy of the source.
Picture prepareSpritePicture(const Picture& source, const TemplateSettings& settings, int heading);

} // namespace zelvor
