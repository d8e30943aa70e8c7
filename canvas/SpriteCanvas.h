#pragma once

#include "canvas/CanvasListener.h"
#include "canvas/CanvasServices.h"
#include "canvas/FrameBuffer.h"
#include "canvas/Sprite.h"
#include "canvas/SpriteTemplate.h"
#include "canvas/TimerBeat.h"
#include "core/Codes.h"

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <source_location>
#include <string>
#include <unordered_map>
#include <vector>

namespace zelvor {

// Whether a move ends in the edge and overlap tests, and raises their events.
enum class CollisionDetection { Off, On };

// What a movement key does to the steered sprite's picture animation.
enum class AnimationMode { None = 0, PlayOneLoop = 1, NextFrame = 2 };

// The keys of a steering binding, in the order a check looks at them.
enum class SteeringKey { Up, Down, Left, Right, TurnLeft, TurnRight };

// The keyboard steering of one sprite. Keys are virtual-key codes, 0 for none.
struct KeySteering {
    SpriteId sprite = 0;
    int step = 10;
    int interval = 10;
    bool blockOnOverlap = false;
    AnimationMode animationMode = AnimationMode::None;
    int keyUp = 0;
    int keyDown = 0;
    int keyLeft = 0;
    int keyRight = 0;
    int keyTurnLeft = 0;
    int keyTurnRight = 0;

    // The keys in the order a check looks at them, that of SteeringKey.
    std::array<int, 6> keys() const { return {keyUp, keyDown, keyLeft, keyRight, keyTurnLeft, keyTurnRight}; }
};

// What a move with detection ran into.
struct MoveResult {
    bool leftCanvas = false;
    bool crossedEdge = false;
    bool overlapped = false;
    bool moverDestroyed = false;
};

// The play field: sprites made from templates, stacked by layer, moved forward on timer ticks and by
// keyboard steering, tested against the edges and each other on opaque pixels, and painted into a
// frame buffer. Every operation on an id that names no sprite does nothing or reads 0.
class SpriteCanvas {
public:
    SpriteCanvas(int width, int height, const Clock& clock, const KeyState& keys, SoundOutput& sound);

    int width() const { return m_width; }
    int height() const { return m_height; }
    void setListener(CanvasListener* listener) { m_listener = listener ? listener : &m_silentListener; }
    // Called whenever the canvas goes from needing no ticks to needing them.
    void setWakeUp(std::function<void()> wakeUp) { m_wakeUp = std::move(wakeUp); }
    // The window is gone: no event is raised any more and nothing moves.
    void shutDown()
    {
        m_shutDown = true;
        m_listener = &m_silentListener;
    }

    int templateWidth(const SpriteTemplate& spriteTemplate) const
    {
        return spriteTemplate.hasPicture() ? spriteTemplate.frames->front().picture.width() : 0;
    }
    int templateHeight(const SpriteTemplate& spriteTemplate) const
    {
        return spriteTemplate.hasPicture() ? spriteTemplate.frames->front().picture.height() : 0;
    }
    SpriteId createSprite(const SpriteTemplate& spriteTemplate, int left, int top, bool visible = true,
                          std::string tag = {});
    void destroySprite(SpriteId sprite);
    void destroyAllSprites();

    bool exists(SpriteId sprite) const { return m_index.contains(sprite); }
    const std::vector<Sprite>& sprites() const { return m_sprites; }
    int spriteLeft(SpriteId sprite) const;
    int spriteTop(SpriteId sprite) const;
    int spriteWidth(SpriteId sprite) const;
    int spriteHeight(SpriteId sprite) const;
    int spriteHeading(SpriteId sprite) const;
    SpriteId lastHitId(SpriteId sprite) const;
    bool isMoving(SpriteId sprite) const;

    void setSpriteHeading(SpriteId sprite, int heading);
    void moveSpriteTo(SpriteId sprite, int left, int top,
                      CollisionDetection detectCollisions = CollisionDetection::Off);
    void startAutoForward(SpriteId sprite, int step, int interval, ForwardMotionOptions options = {});
    void stopAutoForward(SpriteId sprite);
    void setKeySteering(const KeySteering& steering);
    const std::optional<KeySteering>& keySteering() const { return m_steering; }

    // One timer tick: the steering check, then every sprite in list order (expiry, animation, forward
    // motion). A tick that arrives while an earlier one waits inside a handler is skipped. Returns
    // whether the marked areas should be repainted at once (every 100 ms of ticks).
    [[nodiscard]] bool tick();
    // How many forward steps the canvas has taken, all sprites together, since it was made.
    std::uint64_t stepsTaken() const { return m_stepsTaken; }
    // The earliest tick count at which a tick has work to do; none while nothing can change. A steering
    // binding counts only while one of its keys is held, so the host asks again when a key goes down.
    std::optional<std::int64_t> nextDueTime() const;
    // When the host's timer is to fire next: the first beat of the canvas's 5 ms timer on which a tick
    // has work to do, not before now and not on the beat just ticked. None while nothing can change.
    // Asking also shows the canvas which steering keys are held: the beats slept through before it
    // saw one held are beats on which the steering check found none (see lastSteerCheckBefore).
    std::optional<std::int64_t> nextTickTime();

    void setBackgroundColour(Rgb colour) { m_frame.setBackgroundColour(colour); }
    void setBackgroundTile(Picture tile) { m_frame.setBackgroundTile(std::move(tile)); }
    const FrameBuffer& frameBuffer() const { return m_frame; }
    bool hasDirtyAreas() const { return m_frame.hasDirtyAreas(); }
    std::vector<Rect> compose() { return m_frame.compose(m_sprites); }

private:
    Sprite* find(SpriteId sprite);
    const Sprite* find(SpriteId sprite) const;
    // A sprite that the caller knows is there; one that is not ends the program through the fatal
    // error path, naming the caller's line.
    Sprite& existing(SpriteId sprite, std::source_location where = std::source_location::current());
    int indexOf(SpriteId sprite) const;
    void reindexFrom(std::size_t position);
    bool alive(SpriteId sprite) const { return !m_shutDown && exists(sprite); }
    void markDirty(const Sprite& sprite);
    void play(const Sound& sound);
    void wakeUp();
    // The time the rules read: within a tick (its handlers included) the time of the tick's beat,
    // elsewhere the clock's.
    std::int64_t timeNow() const { return m_inTick ? m_lastTick : m_clock.nowMs(); }

    void rebuildPicture(Sprite& sprite);
    // Rebuilds the sprite's picture and marks both the old and the new one for repainting.
    void repaintWithNewPicture(Sprite& sprite);
    void turn(SpriteId sprite, int heading);
    [[nodiscard]] bool plainMove(SpriteId sprite, double left, double top);
    [[nodiscard]] MoveResult moveWithDetection(SpriteId sprite, double left, double top);
    SpriteId findOverlap(const Sprite& mover, int left, int top) const;
    void countCollider(const Sprite& sprite, int change);
    void stopMotion(SpriteId sprite);

    void steer(std::int64_t now);
    bool steeringKeyHeld() const;
    // nextDueTime, with whether a steering key is held already read.
    std::optional<std::int64_t> dueTime(bool steeringHeld) const;
    // The time of the last steering check before the given beat. The check runs on every beat of the
    // timer, key or no key, so the beats the canvas slept through while no key was held count as
    // beats on which it ran: a press is acted on at the check a timer that never slept would make.
    // Beats missed by a late wake-up while a key was held are lost, and the late tick checks instead.
    std::int64_t lastSteerCheckBefore(std::int64_t beat) const;
    std::optional<SteeringKey> firstHeldKey(const KeySteering& steering) const;
    enum class SteeringStep { NoChange, MadeOrRefused, SpriteDestroyed };
    // Moves the steered sprite for a movement key, unless the move is refused.
    SteeringStep steerStep(const KeySteering& steering, SteeringKey key);
    void animateAfterSteering(const KeySteering& steering, std::int64_t now);
    void advance(SpriteId sprite, std::int64_t now);
    void animate(SpriteId sprite, std::int64_t now);
    void stepForward(SpriteId sprite, std::int64_t now);

    int m_width;
    int m_height;
    const Clock& m_clock;
    const KeyState& m_keys;
    SoundOutput& m_sound;
    CanvasListener m_silentListener;
    CanvasListener* m_listener = &m_silentListener;
    std::function<void()> m_wakeUp;
    bool m_shutDown = false;
    bool m_inTick = false;

    SpriteId m_spriteCounter = 1;
    std::vector<Sprite> m_sprites; // Ordered by layer, then by creation.
    std::unordered_map<SpriteId, std::size_t> m_index;
    // How many collision-enabled sprites each layer holds, in all and by type value, so that a mover
    // among sprites of its own type only skips the walk.
    std::map<int, int> m_collidersByLayer;
    std::map<std::pair<int, int>, int> m_collidersByLayerAndType;
    std::optional<KeySteering> m_steering;
    std::int64_t m_lastSteerCheck = 0;
    // The first time at which a check of the present binding may run: it was made after the beats before.
    std::int64_t m_steeringSince = 0;
    // The beats from this one on are ticked, or lost to a late wake-up; those before it since the last
    // tick were slept through while no steering key was held. None while the canvas sleeps so.
    std::optional<std::int64_t> m_steeringAwakeFrom = 0;
    std::int64_t m_lastForcedRepaint = 0;
    TimerBeat m_beat;
    std::int64_t m_lastTick = 0;
    std::uint64_t m_stepsTaken = 0;
    FrameBuffer m_frame;
};

} // namespace zelvor
