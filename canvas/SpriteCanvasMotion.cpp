// The moving half of the canvas: timer ticks, forward steps, keyboard steering and the move with
// detection that all of them end in.
#include "canvas/Collision.h"
#include "canvas/SpriteCanvas.h"

#include <algorithm>
#include <cmath>

namespace zelvor {

namespace {

// Degrees to radians with pi taken as 3.1415926535, so that steps land on the same reals every time.
constexpr double radiansPerDegree = 0.017453292519444445;
// A motion whose distance has run out stops this long after its last step.
constexpr std::int64_t distanceStopGraceMs = 200;
constexpr std::int64_t forcedRepaintMs = 100;
// Frames that declare no delay (or an unusably short one) are shown this long.
constexpr int defaultFrameDelayMs = 100;
// A turn key turns the steered sprite by this many degrees.
constexpr int steeringTurnDegrees = 5;

// When the frame on show has been shown long enough: after its own delay, and after the last frame
// also the template's pause between loops.
std::int64_t nextFrameTime(const Sprite& sprite)
{
    const auto& frames = *sprite.frames;
    const auto frame = static_cast<std::size_t>(sprite.animation.frame);
    const int delay = frames[frame].delayMs > 10 ? frames[frame].delayMs : defaultFrameDelayMs;
    const bool lastFrame = frame + 1 == frames.size();
    return sprite.animation.frameStart + delay + (lastFrame ? sprite.settings.gifDelayMs : 0);
}

// How far from its heading a movement key moves a sprite that turns with its heading.
int headingOffset(SteeringKey key)
{
    switch (key) {
    case SteeringKey::Down: return 180;
    case SteeringKey::Left: return -90;
    case SteeringKey::Right: return 90;
    default: return 0;
    }
}

} // namespace

bool SpriteCanvas::tick()
{
    if (m_shutDown)
        return false;
    // The rules read the time of the beat this tick belongs to, not the wake-up's: a wake-up late by
    // a fraction of a millisecond must not look like a millisecond on, and push a forward motion's "at
    // least 10 ms" past the second beat to the third.
    const std::int64_t now = m_beat.lastAtOrBefore(m_clock.nowMs());
    m_lastTick = now;
    if (m_inTick)
        return false;
    m_inTick = true;
    steer(now);
    // Every beat after a tick counts as ticked until the host is told it may sleep with no key held.
    m_steeringAwakeFrom = std::min(m_steeringAwakeFrom.value_or(now + 1), now + 1);
    // After each sprite the walk finds its place again by the sprite's id: when a handler destroyed
    // that sprite, the one that now stands at the same place is next.
    std::size_t position = 0;
    while (position < m_sprites.size() && !m_shutDown) {
        const Sprite& sprite = m_sprites[position];
        if (!sprite.expiryTime && !sprite.animation.playing && !sprite.motion) {
            ++position; // Nothing about it changes with time.
            continue;
        }
        const SpriteId id = sprite.id;
        advance(id, now);
        const int index = indexOf(id);
        if (index >= 0)
            position = static_cast<std::size_t>(index) + 1;
    }
    m_inTick = false;
    if (now - m_lastForcedRepaint > forcedRepaintMs) {
        m_lastForcedRepaint = now;
        return true;
    }
    return false;
}

std::optional<std::int64_t> SpriteCanvas::nextDueTime() const
{
    return dueTime(m_steering && steeringKeyHeld());
}

std::optional<std::int64_t> SpriteCanvas::dueTime(bool steeringHeld) const
{
    if (m_shutDown)
        return std::nullopt;
    std::optional<std::int64_t> due;
    const auto consider = [&due](std::int64_t time) { due = due ? std::min(*due, time) : time; };
    // A steering check can only act while one of its keys is held: until then it needs no tick of its
    // own, and the host wakes the canvas when a key goes down.
    if (steeringHeld) {
        const std::int64_t nextBeat = m_beat.firstAtOrAfter(std::max(m_clock.nowMs(), m_lastTick + 1));
        consider(std::max(lastSteerCheckBefore(nextBeat) + m_steering->interval + 1, m_steeringSince));
    }
    for (const Sprite& sprite : m_sprites) {
        if (sprite.expiryTime)
            consider(sprite.expiryTime);
        if (!sprite.visible || !sprite.hasPicture())
            continue;
        if (sprite.animation.playing)
            consider(nextFrameTime(sprite));
        if (const auto& motion = sprite.motion) {
            consider(motion->lastStepTime + motion->intervalMs);
            if (motion->deadline)
                consider(motion->deadline);
        }
    }
    return due;
}

std::optional<std::int64_t> SpriteCanvas::nextTickTime()
{
    const std::int64_t earliest = std::max(m_clock.nowMs(), m_lastTick + 1);
    // With no steering key held the host may sleep through the steering's beats; from the first beat
    // after one has been seen held, it ticks for them. The keys are read once: on some desktops each
    // read asks the window system.
    const bool steeringHeld = m_steering && steeringKeyHeld();
    if (!steeringHeld)
        m_steeringAwakeFrom.reset();
    else if (!m_steeringAwakeFrom)
        m_steeringAwakeFrom = m_beat.firstAtOrAfter(earliest);
    const std::optional<std::int64_t> due = dueTime(steeringHeld);
    if (!due)
        return std::nullopt;
    // A tick that comes late takes the work of the beats it missed in one go; they are not made up.
    return m_beat.firstAtOrAfter(std::max(*due, earliest));
}

bool SpriteCanvas::steeringKeyHeld() const
{
    const auto keys = m_steering->keys();
    return std::any_of(keys.begin(), keys.end(), [this](int key) { return key && m_keys.isDown(key); });
}

std::int64_t SpriteCanvas::lastSteerCheckBefore(std::int64_t beat) const
{
    const std::int64_t sleptUntil = std::min(beat, m_steeringAwakeFrom.value_or(beat));
    const std::int64_t interval = m_steering->interval;
    const std::int64_t next = m_beat.firstAtOrAfter(std::max(m_lastSteerCheck + interval + 1, m_steeringSince));
    if (next >= sleptUntil)
        return m_lastSteerCheck;
    // From there on the checks come round on every rhythm-th millisecond, all of them on beats.
    const std::int64_t rhythm = TimerBeat::rhythmOf(interval);
    return next + (sleptUntil - 1 - next) / rhythm * rhythm;
}

void SpriteCanvas::steer(std::int64_t now)
{
    if (!m_steering)
        return;
    // A check acts only once more than its interval has passed since the last one.
    m_lastSteerCheck = lastSteerCheckBefore(now);
    if (now - m_lastSteerCheck <= m_steering->interval)
        return;
    m_lastSteerCheck = now;
    const KeySteering steering = *m_steering;

    // One action per check: the first bound key that is held.
    const std::optional<SteeringKey> key = firstHeldKey(steering);
    if (!key)
        return;

    // A binding whose sprite is gone is cleared; a sprite without a picture stays where it is.
    const Sprite* sprite = find(steering.sprite);
    if (!sprite) {
        m_steering.reset();
        return;
    }
    if (!sprite->hasPicture())
        return;

    // A turn key turns the sprite and takes no step.
    if (key == SteeringKey::TurnLeft || key == SteeringKey::TurnRight) {
        const int turnBy = key == SteeringKey::TurnLeft ? -steeringTurnDegrees : steeringTurnDegrees;
        turn(steering.sprite, sprite->heading + turnBy);
        if (!exists(steering.sprite))
            m_steering.reset();
        return;
    }

    // A movement key moves it, unless the move is refused, and then may animate its picture.
    switch (steerStep(steering, *key)) {
    case SteeringStep::NoChange: return;
    case SteeringStep::SpriteDestroyed: m_steering.reset(); return;
    case SteeringStep::MadeOrRefused: animateAfterSteering(steering, now); return;
    }
}

std::optional<SteeringKey> SpriteCanvas::firstHeldKey(const KeySteering& steering) const
{
    const auto keys = steering.keys();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (keys[i] && m_keys.isDown(keys[i]))
            return static_cast<SteeringKey>(i);
    }
    return std::nullopt;
}

SpriteCanvas::SteeringStep SpriteCanvas::steerStep(const KeySteering& steering, SteeringKey key)
{
    const Sprite& sprite = existing(steering.sprite);
    double left = sprite.left;
    double top = sprite.top;
    const double step = steering.step;
    // Along the axes when the sprite heads straight up or does not turn with its heading; else
    // relative to its heading, with a forward step's formula.
    if (sprite.heading == 0 || !sprite.settings.rotateFollow) {
        left += key == SteeringKey::Left ? -step : key == SteeringKey::Right ? step : 0;
        top += key == SteeringKey::Up ? -step : key == SteeringKey::Down ? step : 0;
    } else {
        const double angle = (sprite.heading + headingOffset(key)) * radiansPerDegree;
        left += step * std::sin(angle);
        top -= step * std::cos(angle);
    }
    if (left == sprite.left && top == sprite.top)
        return SteeringStep::NoChange;
    // A steered sprite never leaves the field: a step that would put an opaque pixel past an edge is
    // not taken, and neither is one onto an eligible sprite when the binding says so.
    const int newLeft = wholePixels(left);
    const int newTop = wholePixels(top);
    const bool refused = !opaquePixelsWithinCanvas(sprite.picture(), newLeft, newTop, m_width, m_height) ||
                         (steering.blockOnOverlap && findOverlap(sprite, newLeft, newTop) != 0);
    if (!refused && moveWithDetection(steering.sprite, left, top).moverDestroyed)
        return SteeringStep::SpriteDestroyed;
    return SteeringStep::MadeOrRefused;
}

void SpriteCanvas::animateAfterSteering(const KeySteering& steering, std::int64_t now)
{
    Sprite* sprite = find(steering.sprite);
    if (steering.animationMode == AnimationMode::None || !sprite || !sprite->frames || sprite->frames->size() < 2)
        return;
    if (steering.animationMode == AnimationMode::PlayOneLoop) {
        sprite->animation = {.playing = true, .frame = 0, .frameStart = now, .loopsLeft = 1};
        markDirty(*sprite);
    } else if (steering.animationMode == AnimationMode::NextFrame) {
        sprite->animation.frame = (sprite->animation.frame + 1) % static_cast<int>(sprite->frames->size());
        repaintWithNewPicture(*sprite);
    }
}

void SpriteCanvas::advance(SpriteId id, std::int64_t now)
{
    const Sprite& sprite = existing(id);
    if (sprite.expiryTime && now >= sprite.expiryTime) {
        destroySprite(id);
        return;
    }
    if (!sprite.visible || !sprite.hasPicture())
        return;
    animate(id, now);
    if (alive(id))
        stepForward(id, now);
}

void SpriteCanvas::animate(SpriteId id, std::int64_t now)
{
    Sprite& sprite = existing(id);
    Animation& animation = sprite.animation;
    if (!animation.playing)
        return;
    if (now < nextFrameTime(sprite))
        return;
    const bool lastFrame = static_cast<std::size_t>(animation.frame) + 1 == sprite.frames->size();
    animation.frameStart = now;
    if (lastFrame) {
        ++animation.loopsPlayed;
        if (sprite.settings.gifAutoDestroy > 0 && animation.loopsPlayed >= sprite.settings.gifAutoDestroy) {
            destroySprite(id);
            return;
        }
        if (animation.loopsLeft > 0 && --animation.loopsLeft == 0) {
            animation.playing = false;
            return;
        }
    }
    animation.frame = lastFrame ? 0 : animation.frame + 1;
    repaintWithNewPicture(sprite);
}

void SpriteCanvas::stepForward(SpriteId id, std::int64_t now)
{
    Sprite* sprite = &existing(id);
    if (!sprite->motion)
        return;
    const ForwardMotion& motion = *sprite->motion;
    const bool distanceRanOut = motion.distanceLimited && motion.remainingDistance <= 0;
    if ((motion.deadline && now >= motion.deadline) ||
        (distanceRanOut && now - motion.lastStepTime >= distanceStopGraceMs)) {
        stopMotion(id);
        return;
    }
    // At most one step per tick: a late tick does not make up for the steps it missed.
    if (distanceRanOut || now - motion.lastStepTime < motion.intervalMs)
        return;

    const double angle = sprite->heading * radiansPerDegree;
    const double left = sprite->left + motion.step * std::sin(angle);
    const double top = sprite->top - motion.step * std::cos(angle);
    ++m_stepsTaken;
    const MoveResult result = moveWithDetection(id, left, top);
    if (result.moverDestroyed || !alive(id))
        return;

    // The stop rules read the settings as the step's handlers left them.
    sprite = &existing(id);
    if (!sprite->motion)
        return;
    ForwardMotion& after = *sprite->motion;
    const EdgeStopMode edgeStop = after.options.edgeStopMode;
    const bool stop = (edgeStop == EdgeStopMode::OnCrossingOrLeaving && result.crossedEdge) ||
                      (edgeStop != EdgeStopMode::Never && result.leftCanvas) ||
                      (after.options.stopOnSpriteHit && result.overlapped) ||
                      (result.leftCanvas && !after.deadline && !after.distanceLimited);
    if (stop) {
        stopMotion(id);
        return;
    }
    after.lastStepTime = now;
    if (after.distanceLimited)
        after.remainingDistance -= after.step;
}

bool SpriteCanvas::plainMove(SpriteId id, double left, double top)
{
    Sprite* sprite = &existing(id);
    const int newLeft = wholePixels(left);
    const int newTop = wholePixels(top);
    if (newLeft == sprite->intLeft() && newTop == sprite->intTop()) {
        sprite->left = left;
        sprite->top = top;
        return true;
    }
    if (!m_shutDown && !m_listener->positionChanging(id, newLeft, newTop))
        return alive(id);
    if (!alive(id))
        return false;
    sprite = &existing(id);
    markDirty(*sprite);
    sprite->left = left;
    sprite->top = top;
    markDirty(*sprite);
    m_listener->positionChanged(id, newLeft, newTop);
    return alive(id);
}

MoveResult SpriteCanvas::moveWithDetection(SpriteId id, double left, double top)
{
    MoveResult result;
    const Sprite* sprite = &existing(id);
    const int leftBefore = sprite->intLeft();
    const int topBefore = sprite->intTop();
    if (!plainMove(id, left, top)) {
        result.moverDestroyed = true;
        return result;
    }
    sprite = &existing(id);
    if (sprite->intLeft() == leftBefore && sprite->intTop() == topBefore)
        return result;

    // The edges first: out of the canvas altogether, or across one or two of its edges.
    if (!isInsideCanvas(sprite->picture(), sprite->intLeft(), sprite->intTop(), m_width, m_height)) {
        result.leftCanvas = true;
        m_listener->outOfBounds(id);
    } else if (const int edges =
                   crossedEdges(sprite->picture(), sprite->intLeft(), sprite->intTop(), m_width, m_height)) {
        result.crossedEdge = true;
        m_listener->boundaryCollision({.sprite = id, .leftBefore = leftBefore, .topBefore = topBefore, .edges = edges});
    }
    if (!alive(id)) {
        result.moverDestroyed = true;
        return result;
    }

    // Then the other sprites: at most one collision is raised per move.
    Sprite* mover = &existing(id);
    if (!mover->settings.collideAllowed) {
        mover->lastHitId = 0;
        return result;
    }
    const SpriteId hit = findOverlap(*mover, mover->intLeft(), mover->intTop());
    if (!hit) {
        mover->lastHitId = 0;
        return result;
    }
    result.overlapped = true;
    if (hit == mover->lastHitId)
        return result;
    mover->lastHitId = hit;
    play(mover->collidedSound);
    m_listener->spriteCollision({.mover = id, .leftBefore = leftBefore, .topBefore = topBefore, .other = hit});
    result.moverDestroyed = !alive(id);
    if (result.moverDestroyed)
        return result;
    // The last hit is kept so that one contact is reported once. When the handler has parted the two
    // sprites the contact is over, and meeting again is a new hit: a steered sprite that pushed a
    // moving one aside must be told when it runs into it once more.
    mover = &existing(id);
    const Sprite* other = find(hit);
    if (mover->lastHitId == hit && (!other || !picturesOverlap(mover->picture(), mover->intLeft(), mover->intTop(),
                                                               other->picture(), other->intLeft(), other->intTop())))
        mover->lastHitId = 0;
    return result;
}

SpriteId SpriteCanvas::findOverlap(const Sprite& mover, int left, int top) const
{
    if (!mover.hasPicture())
        return 0;
    const auto inLayer = m_collidersByLayer.find(mover.layer());
    const auto ofMoversType = m_collidersByLayerAndType.find({mover.layer(), mover.type()});
    const int others = (inLayer == m_collidersByLayer.end() ? 0 : inLayer->second) -
                       (ofMoversType == m_collidersByLayerAndType.end() ? 0 : ofMoversType->second);
    if (others <= 0)
        return 0;
    // From the top of the stack down, within the mover's layer only.
    for (auto other = m_sprites.rbegin(); other != m_sprites.rend(); ++other) {
        if (other->layer() < mover.layer())
            break;
        if (other->id == mover.id || !other->settings.collideAllowed || other->layer() != mover.layer() ||
            other->type() == mover.type() || !other->hasPicture())
            continue;
        if (picturesOverlap(mover.picture(), left, top, other->picture(), other->intLeft(), other->intTop()))
            return other->id;
    }
    return 0;
}

} // namespace zelvor
