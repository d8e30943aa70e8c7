/*
 * Keeps the sprites in one vector ordered by layer, with a map from id to position that has to be
 * renewed after every insertion or removal. Changes to what a sprite shows are passed to the frame
 * buffer as dirty areas, both for the place left and the place taken. Listener calls may run code
 * that creates or destroys sprites, so the methods here carry ids across them and look the sprite
 * up again instead of keeping pointers.
 */
#include "canvas/SpriteCanvas.h"

#include "core/FatalError.h"

#include <algorithm>

namespace zelvor {

namespace {

// One shared empty picture for sprites without frames. It keeps Sprite::displayed from being null,
// which picture(), rect() and hasPicture() rely on when they dereference it unchecked.
const std::shared_ptr<const Picture>& noPicture()
{
    static const auto empty = std::make_shared<const Picture>();
    return empty;
}

} // namespace

SpriteCanvas::SpriteCanvas(int width, int height, const Clock& clock, const KeyState& keys, SoundOutput& sound)
    : m_width(width)
    , m_height(height)
    , m_clock(clock)
    , m_keys(keys)
    , m_sound(sound)
    , m_beat(clock.nowMs())
    , m_frame(width, height)
{
}

SpriteId SpriteCanvas::createSprite(const SpriteTemplate& spriteTemplate, int left, int top, bool visible,
                                    std::string tag)
{
    Sprite sprite;
    sprite.id = m_spriteCounter++;
    sprite.left = left;
    sprite.top = top;
    sprite.visible = visible;
    sprite.tag = std::move(tag);
    sprite.settings = spriteTemplate.settings;
    sprite.heading = normalisedHeading(spriteTemplate.settings.angle);
    sprite.frames = spriteTemplate.frames;
    sprite.createSound = spriteTemplate.createSound;
    sprite.destroySound = spriteTemplate.destroySound;
    sprite.collidedSound = spriteTemplate.collidedSound;
    const std::int64_t now = timeNow();
    if (sprite.settings.existTimeMs > 0)
        sprite.expiryTime = now + sprite.settings.existTimeMs;
    if (sprite.settings.playGif && sprite.frames && sprite.frames->size() > 1)
        sprite.animation = {.playing = true, .frameStart = now};
    // Must come before markDirty below, which reads the size of the displayed picture.
    rebuildPicture(sprite);

    // On top of its own layer, below every higher one.
    const auto position = std::upper_bound(m_sprites.begin(), m_sprites.end(), sprite.layer(),
                                           [](int layer, const Sprite& other) { return layer < other.layer(); });
    // The position becomes an index because the insertion invalidates iterators. With layers 1, 2,
    // 2, 5 a new sprite of layer 2 gets index 3.
    const auto index = static_cast<std::size_t>(position - m_sprites.begin());
    m_sprites.insert(position, std::move(sprite));
    reindexFrom(index);

    // The local sprite has been moved from, so the rest works on the element in the list.
    const Sprite& created = m_sprites[index];
    countCollider(created, 1);
    markDirty(created);
    play(created.createSound);
    if (created.expiryTime || created.animation.playing)
        wakeUp();
    return created.id;
}

void SpriteCanvas::destroySprite(SpriteId id)
{
    // A handler of SpriteDestroying that destroys the same sprite again is told nothing twice.
    Sprite* doomed = find(id);
    if (!doomed || doomed->destroying)
        return;
    // Set before the listener is told, so that a nested call for this id returns at the check
    // above and the sprite is still listed afterwards.
    doomed->destroying = true;
    if (!m_shutDown)
        m_listener->spriteDestroying(id);
    // Looked up only now, because the handler may have added or removed other sprites and so
    // shifted this one; doomed may no longer point to it.
    const int index = indexOf(id);
    // Taken out of the list before the erasure, since the collider count, the dirty area and the
    // sound still need its data.
    Sprite sprite = std::move(m_sprites[static_cast<std::size_t>(index)]);
    m_sprites.erase(m_sprites.begin() + index);
    m_index.erase(id);
    reindexFrom(static_cast<std::size_t>(index));
    countCollider(sprite, -1);
    markDirty(sprite);
    play(sprite.destroySound);
}

void SpriteCanvas::destroyAllSprites()
{
    // Sprites already on their way out are left to the destroySprite that is taking them.
    const auto next = [this] {
        return std::find_if(m_sprites.begin(), m_sprites.end(),
                            [](const Sprite& sprite) { return !sprite.destroying; });
    };
    // The search starts afresh each time because destroySprite invalidates iterators. Sprites that
    // a handler creates meanwhile are destroyed too.
    for (auto sprite = next(); sprite != m_sprites.end(); sprite = next())
        destroySprite(sprite->id);
}

// Like the other number getters below, answers 0 for an unknown id, which a caller cannot tell
// from a real 0.
int SpriteCanvas::spriteLeft(SpriteId id) const
{
    const Sprite* sprite = find(id);
    return sprite ? sprite->intLeft() : 0;
}

int SpriteCanvas::spriteTop(SpriteId id) const
{
    const Sprite* sprite = find(id);
    return sprite ? sprite->intTop() : 0;
}

int SpriteCanvas::spriteWidth(SpriteId id) const
{
    const Sprite* sprite = find(id);
    return sprite ? sprite->picture().width() : 0;
}

int SpriteCanvas::spriteHeight(SpriteId id) const
{
    const Sprite* sprite = find(id);
    return sprite ? sprite->picture().height() : 0;
}

int SpriteCanvas::spriteHeading(SpriteId id) const
{
    const Sprite* sprite = find(id);
    return sprite ? sprite->heading : 0;
}

SpriteId SpriteCanvas::lastHitId(SpriteId id) const
{
    const Sprite* sprite = find(id);
    return sprite ? sprite->lastHitId : 0;
}

bool SpriteCanvas::isMoving(SpriteId id) const
{
    const Sprite* sprite = find(id);
    return sprite && sprite->motion.has_value();
}

void SpriteCanvas::setSpriteHeading(SpriteId id, int heading)
{
    if (exists(id))
        turn(id, heading);
}

// The id must exist, as the result of find is used unchecked. Without rotateFollow only the
// heading changes and the picture stays as it is.
void SpriteCanvas::turn(SpriteId id, int heading)
{
    Sprite* sprite = find(id);
    const int normalised = normalisedHeading(heading);
    if (normalised == sprite->heading)
        return;
    sprite->heading = normalised;
    if (!sprite->settings.rotateFollow || !sprite->frames || sprite->frames->empty())
        return;
    // The turned picture keeps its centre where it was.
    const int oldWidth = sprite->picture().width();
    const int oldHeight = sprite->picture().height();
    // Replaces the displayed picture, which is why the old size is read first.
    repaintWithNewPicture(*sprite);
    // A sprite at 100 whose picture grows from 40 to 56 pixels wide moves to 100 + 20 - 28 = 92.
    // The halves are whole numbers, so odd sizes round down.
    const double left = sprite->left + oldWidth / 2 - sprite->picture().width() / 2;
    const double top = sprite->top + oldHeight / 2 - sprite->picture().height() / 2;
    (void)plainMove(id, left, top);
}

void SpriteCanvas::moveSpriteTo(SpriteId id, int left, int top, CollisionDetection detectCollisions)
{
    if (!exists(id))
        return;
    if (detectCollisions == CollisionDetection::On)
        (void)moveWithDetection(id, left, top);
    else
        (void)plainMove(id, left, top);
}

void SpriteCanvas::startAutoForward(SpriteId id, int step, int interval, ForwardMotionOptions options)
{
    Sprite* sprite = find(id);
    if (step <= 0 || !sprite || !sprite->hasPicture())
        return;
    const std::int64_t now = timeNow();
    ForwardMotion motion;
    motion.step = step;
    motion.intervalMs = interval;
    // Kept as a flag of its own because a remaining distance of 0 could otherwise mean either no
    // limit or a limit used up.
    motion.distanceLimited = options.maxDistance > 0;
    motion.remainingDistance = options.maxDistance;
    motion.deadline = options.maxTime > 0 ? now + options.maxTime : 0;
    motion.options = options;
    motion.lastStepTime = now;
    // A motion already running is replaced without going through stopMotion, so the listener hears
    // of no stop and its destroyOnStop lapses.
    sprite->motion = motion;
    sprite->lastHitId = 0;
    wakeUp();
}

void SpriteCanvas::stopAutoForward(SpriteId id)
{
    stopMotion(id);
}

void SpriteCanvas::stopMotion(SpriteId id)
{
    Sprite* sprite = find(id);
    if (!sprite || !sprite->motion)
        return;
    // Read before the reset discards the options. The reset in turn precedes the listener call, so
    // a handler finds the sprite at rest and may start a new motion without losing it.
    const bool destroy = sprite->motion->options.destroyOnStop;
    sprite->motion.reset();
    sprite->lastHitId = 0;
    if (!m_shutDown)
        m_listener->autoForwardStopped(id);
    // The handler may have destroyed the sprite already; destroySprite ignores an id it cannot
    // find.
    if (destroy)
        destroySprite(id);
}

void SpriteCanvas::setKeySteering(const KeySteering& steering)
{
    m_lastSteerCheck = 0;
    // Lies at least one past the last tick even if the clock has not advanced: with both at 1000
    // it becomes 1001.
    m_steeringSince = std::max(timeNow(), m_lastTick + 1);
    if (steering.sprite <= 0 || steering.step <= 0) {
        m_steering.reset();
        return;
    }
    m_steering = steering;
    m_steering->interval = std::max(0, steering.interval);
    if (steering.keyTurnLeft || steering.keyTurnRight) {
        if (Sprite* sprite = find(steering.sprite); sprite && !sprite->settings.rotateFollow) {
            // Turn keys need rotateFollow, or turn would change the heading without showing it. A
            // heading of 0 leaves nothing to rotate, so the picture is kept.
            sprite->settings.rotateFollow = true;
            if (sprite->heading != 0)
                repaintWithNewPicture(*sprite);
        }
    }
    wakeUp();
}

// Null for an unknown id. The pointer goes into the vector and holds only until the next insertion
// or removal.
Sprite* SpriteCanvas::find(SpriteId id)
{
    const auto found = m_index.find(id);
    return found == m_index.end() ? nullptr : &m_sprites[found->second];
}

const Sprite* SpriteCanvas::find(SpriteId id) const
{
    const auto found = m_index.find(id);
    return found == m_index.end() ? nullptr : &m_sprites[found->second];
}

Sprite& SpriteCanvas::existing(SpriteId id, std::source_location where)
{
    Sprite* sprite = find(id);
    assume(sprite != nullptr, "a sprite that exists", where);
    return *sprite;
}

int SpriteCanvas::indexOf(SpriteId id) const
{
    const auto found = m_index.find(id);
    return found == m_index.end() ? -1 : static_cast<int>(found->second);
}

// Positions before the given one are unchanged by an insertion or removal there. After removing
// index 2 of 5, the sprites once at 3 and 4 are recorded at 2 and 3. The removed id itself has to
// be erased from the map separately.
void SpriteCanvas::reindexFrom(std::size_t position)
{
    for (std::size_t i = position; i < m_sprites.size(); ++i)
        m_index[m_sprites[i].id] = i;
}

// A sprite must be taken out with the same layer, type and collideAllowed it was counted in with,
// or the counts drift. Code that changes one of these on a listed sprite has to recount it around
// the change.
void SpriteCanvas::countCollider(const Sprite& sprite, int change)
{
    if (!sprite.settings.collideAllowed)
        return;
    m_collidersByLayer[sprite.layer()] += change;
    m_collidersByLayerAndType[{sprite.layer(), sprite.type()}] += change;
}

void SpriteCanvas::markDirty(const Sprite& sprite)
{
    if (sprite.visible && sprite.hasPicture())
        m_frame.markDirty(sprite.rect());
}

void SpriteCanvas::play(const Sound& sound)
{
    if (!sound.isNone() && !m_shutDown)
        m_sound.play(sound);
}

void SpriteCanvas::wakeUp()
{
    if (m_wakeUp && !m_shutDown)
        m_wakeUp();
}

// Marks the area twice because the new picture may differ in size: the first call covers what must
// be wiped, the second what must be drawn.
void SpriteCanvas::repaintWithNewPicture(Sprite& sprite)
{
    markDirty(sprite);
    rebuildPicture(sprite);
    markDirty(sprite);
}

void SpriteCanvas::rebuildPicture(Sprite& sprite)
{
    if (!sprite.frames || sprite.frames->empty()) {
        sprite.displayed = noPicture();
        return;
    }
    // The frame number must be a valid index into frames, as it is not checked here.
    const Picture& source = (*sprite.frames)[static_cast<std::size_t>(sprite.animation.frame)].picture;
    // An unchanged picture is shown through a pointer that shares ownership of the whole frame
    // list, so the frame stays alive while displayed and no pixels are copied.
    if (changesPicture(sprite.settings, sprite.heading))
        sprite.displayed =
            std::make_shared<const Picture>(prepareSpritePicture(source, sprite.settings, sprite.heading));
    else
        sprite.displayed = std::shared_ptr<const Picture>(sprite.frames, &source);
}

} // namespace zelvor
