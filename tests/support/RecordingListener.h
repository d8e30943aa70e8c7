#pragma once

#include "canvas/CanvasListener.h"

#include <functional>
#include <optional>
#include <ostream>
#include <variant>
#include <vector>

namespace zelvor {

enum class EventKind {
    PositionChanging,
    PositionChanged,
    OutOfBounds,
    BoundaryCollision,
    SpriteCollision,
    SpriteDestroying,
    AutoForwardStopped,
};

// One canvas event as the canvas raised it: the collisions keep the canvas's own event, whose
// arguments have their names, and the position events where the sprite goes or went.
struct CanvasEvent {
    EventKind kind = EventKind::OutOfBounds;
    SpriteId sprite = 0;
    int left = 0;
    int top = 0;
    std::variant<std::monostate, BoundaryCollision, SpriteCollision> hit;

    static CanvasEvent changing(SpriteId id, int left, int top)
    {
        return {EventKind::PositionChanging, id, left, top, {}};
    }
    static CanvasEvent changed(SpriteId id, int left, int top)
    {
        return {EventKind::PositionChanged, id, left, top, {}};
    }
    static CanvasEvent outOfBounds(SpriteId id) { return {EventKind::OutOfBounds, id, 0, 0, {}}; }
    static CanvasEvent boundary(const BoundaryCollision& hit)
    {
        return {EventKind::BoundaryCollision, hit.sprite, 0, 0, hit};
    }
    static CanvasEvent collision(const SpriteCollision& hit)
    {
        return {EventKind::SpriteCollision, hit.mover, 0, 0, hit};
    }
    static CanvasEvent boundary(SpriteId id, int leftBefore, int topBefore, int edges)
    {
        return boundary(
            BoundaryCollision{.sprite = id, .leftBefore = leftBefore, .topBefore = topBefore, .edges = edges});
    }
    static CanvasEvent collision(SpriteId mover, int leftBefore, int topBefore, SpriteId other)
    {
        return collision(
            SpriteCollision{.mover = mover, .leftBefore = leftBefore, .topBefore = topBefore, .other = other});
    }
    static CanvasEvent destroying(SpriteId id) { return {EventKind::SpriteDestroying, id, 0, 0, {}}; }
    static CanvasEvent stopped(SpriteId id) { return {EventKind::AutoForwardStopped, id, 0, 0, {}}; }

    // The canvas's event of a collision; a test that asks for the wrong one fails with an exception.
    const BoundaryCollision& boundaryHit() const { return std::get<BoundaryCollision>(hit); }
    const SpriteCollision& spriteHit() const { return std::get<SpriteCollision>(hit); }

    bool isPositionEvent() const { return kind == EventKind::PositionChanging || kind == EventKind::PositionChanged; }
    bool operator==(const CanvasEvent&) const = default;
};

std::ostream& operator<<(std::ostream& out, const CanvasEvent& event);

// The first event that names a sprite (as itself or as the other sprite of a collision) after that
// sprite's SpriteDestroying, if there is one.
std::optional<CanvasEvent> firstEventAboutADestroyedSprite(const std::vector<CanvasEvent>& events);

// Records every event in the order raised. A test may react to each one (destroy, create, tick)
// through onEvent, and refuse moves through allowMove; both run after the event is recorded.
class RecordingListener : public CanvasListener {
public:
    std::function<void(const CanvasEvent&)> onEvent;
    std::function<bool(const CanvasEvent&)> allowMove;

    const std::vector<CanvasEvent>& all() const { return m_events; }
    // Every event but PositionChanging and PositionChanged.
    std::vector<CanvasEvent> significant() const;
    std::vector<CanvasEvent> ofKind(EventKind kind) const;
    void clear() { m_events.clear(); }

    bool positionChanging(SpriteId id, int left, int top) override;
    void positionChanged(SpriteId id, int left, int top) override { record(CanvasEvent::changed(id, left, top)); }
    void outOfBounds(SpriteId id) override { record(CanvasEvent::outOfBounds(id)); }
    void boundaryCollision(const BoundaryCollision& hit) override { record(CanvasEvent::boundary(hit)); }
    void spriteCollision(const SpriteCollision& hit) override { record(CanvasEvent::collision(hit)); }
    void spriteDestroying(SpriteId id) override { record(CanvasEvent::destroying(id)); }
    void autoForwardStopped(SpriteId id) override { record(CanvasEvent::stopped(id)); }

private:
    void record(const CanvasEvent& event);

    std::vector<CanvasEvent> m_events;
};

} // namespace zelvor
