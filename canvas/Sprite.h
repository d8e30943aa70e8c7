#pragma once

#include "canvas/Geometry.h"
#include "canvas/SpriteTemplate.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zelvor {

using SpriteId = std::int32_t;

// Whether a forward motion stops at the canvas's edges. A value other than these stops it, as
// OnLeaving does, only once the sprite has left the canvas.
enum class EdgeStopMode { Never = 0, OnCrossingOrLeaving = 1, OnLeaving = 2 };

// Optional settings of a timed forward motion.
struct ForwardMotionOptions {
    int maxDistance = 0; // Pixels; 0 is no limit.
    int maxTime = 0;     // Milliseconds; 0 is no limit.
    bool stopOnSpriteHit = false;
    EdgeStopMode edgeStopMode = EdgeStopMode::Never;
    bool destroyOnStop = false;
};

// A sprite's running forward motion.
struct ForwardMotion {
    int step = 0;
    int intervalMs = 0;
    bool distanceLimited = false;
    int remainingDistance = 0;
    std::int64_t deadline = 0; // 0: none.
    ForwardMotionOptions options;
    std::int64_t lastStepTime = 0;
};

// The picture animation of a sprite with several frames.
struct Animation {
    bool playing = false;
    int frame = 0;
    std::int64_t frameStart = 0;
    int loopsPlayed = 0;
    int loopsLeft = -1; // -1 plays on until told otherwise; a steering key may play one loop.
};

// A sprite as the canvas owns it: everything it took from its template is its own copy. Pictures
// are immutable and shared, so a sprite that shows its template's picture unchanged costs nothing.
struct Sprite {
    SpriteId id = 0;
    double left = 0;
    double top = 0;
    bool visible = true;
    std::string tag;
    int heading = 0;
    TemplateSettings settings;
    std::shared_ptr<const std::vector<PictureFrame>> frames;
    std::shared_ptr<const Picture> displayed;
    Sound createSound;
    Sound destroySound;
    Sound collidedSound;
    std::int64_t expiryTime = 0; // 0: never.
    Animation animation;
    std::optional<ForwardMotion> motion;
    SpriteId lastHitId = 0;
    // Its SpriteDestroying has been raised; it goes as soon as the handler returns.
    bool destroying = false;

    int layer() const { return settings.layer; }
    int type() const { return settings.type; }
    // Painting, tests and reads use the position in whole pixels.
    int intLeft() const { return wholePixels(left); }
    int intTop() const { return wholePixels(top); }
    const Picture& picture() const { return *displayed; }
    Rect rect() const { return {intLeft(), intTop(), displayed->width(), displayed->height()}; }
    bool hasPicture() const { return !displayed->isEmpty(); }
};

} // namespace zelvor
