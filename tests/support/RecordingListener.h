#pragma once

#include "canvas/CanvasListener.h"

#include <functional>
#include <optional>
#include <ostream>
#include <vector>

enum class EventKind {
    PositionChanging,
    PositionChanged,
    OutOfBounds,
    BoundaryCollision,
    SpriteCollision,
    SpriteDestroying,
    AutoForwardStopped,
};

// One canvas event with its arguments in the order the canvas passes them.
struct CanvasEvent {
    EventKind kind = EventKind::OutOfBounds;
    SpriteId sprite = 0;
    int first = 0;
    int second = 0;
    int third = 0;

    static CanvasEvent changing(SpriteId id, int left, int top) { return {EventKind::PositionChanging, id, left, top}; }
    static CanvasEvent changed(SpriteId id, int left, int top) { return {EventKind::PositionChanged, id, left, top}; }
    static CanvasEvent outOfBounds(SpriteId id) { return {EventKind::OutOfBounds, id}; }
    static CanvasEvent boundary(SpriteId id, int leftBefore, int topBefore, int edges)
    {
        return {EventKind::BoundaryCollision, id, leftBefore, topBefore, edges};
    }
    static CanvasEvent collision(SpriteId mover, int leftBefore, int topBefore, SpriteId other)
    {
        return {EventKind::SpriteCollision, mover, leftBefore, topBefore, other};
    }
    static CanvasEvent destroying(SpriteId id) { return {EventKind::SpriteDestroying, id}; }
    static CanvasEvent stopped(SpriteId id) { return {EventKind::AutoForwardStopped, id}; }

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
    void boundaryCollision(const BoundaryCollision& hit) override
    {
        record(CanvasEvent::boundary(hit.sprite, hit.leftBefore, hit.topBefore, hit.edges));
    }
    void spriteCollision(const SpriteCollision& hit) override
    {
        record(CanvasEvent::collision(hit.mover, hit.leftBefore, hit.topBefore, hit.other));
    }
    void spriteDestroying(SpriteId id) override { record(CanvasEvent::destroying(id)); }
    void autoForwardStopped(SpriteId id) override { record(CanvasEvent::stopped(id)); }

private:
    void record(const CanvasEvent& event);

    std::vector<CanvasEvent> m_events;
};
