/*
 * Keeps the canvas's events as values that tests can filter, compare and print. Each listener
 * callback builds a CanvasEvent and hands it to record, which stores it and then calls the test's
 * onEvent. The filters return copies in the order raised, so they stay valid after clear or
 * further events.
 */
#include "tests/support/RecordingListener.h"

#include <algorithm>
#include <set>

namespace zelvor {

std::ostream& operator<<(std::ostream& out, const CanvasEvent& event)
{
    switch (event.kind) {
    case EventKind::PositionChanging:
        return out << "PositionChanging(" << event.sprite << ", " << event.left << ", " << event.top << ")";
    case EventKind::PositionChanged:
        return out << "PositionChanged(" << event.sprite << ", " << event.left << ", " << event.top << ")";
    case EventKind::OutOfBounds: return out << "OutOfBounds(" << event.sprite << ")";
    case EventKind::BoundaryCollision: {
        const BoundaryCollision& hit = event.boundaryHit();
        return out << "BoundaryCollision(" << hit.sprite << ", " << hit.leftBefore << ", " << hit.topBefore << ", "
                   << hit.edges << ")";
    }
    case EventKind::SpriteCollision: {
        const SpriteCollision& hit = event.spriteHit();
        return out << "SpriteCollision(" << hit.mover << ", " << hit.leftBefore << ", " << hit.topBefore << ", "
                   << hit.other << ")";
    }
    case EventKind::SpriteDestroying: return out << "SpriteDestroying(" << event.sprite << ")";
    case EventKind::AutoForwardStopped: return out << "AutoForwardStopped(" << event.sprite << ")";
    }
    // Reached just for a value outside the enumerators, as each named kind returns above.
    return out << "?";
}

std::vector<CanvasEvent> RecordingListener::significant() const
{
    std::vector<CanvasEvent> result;
    std::copy_if(m_events.begin(), m_events.end(), std::back_inserter(result),
                 [](const CanvasEvent& event) { return !event.isPositionEvent(); });
    return result;
}

std::vector<CanvasEvent> RecordingListener::ofKind(EventKind kind) const
{
    std::vector<CanvasEvent> result;
    std::copy_if(m_events.begin(), m_events.end(), std::back_inserter(result),
                 [kind](const CanvasEvent& event) { return event.kind == kind; });
    return result;
}

// The request is recorded even when it is then refused, and without an allowMove each move is
// allowed. The local event is passed on rather than the stored one, because onEvent may cause more
// events and make the vector move its elements.
bool RecordingListener::positionChanging(SpriteId id, int left, int top)
{
    const CanvasEvent event = CanvasEvent::changing(id, left, top);
    record(event);
    return !allowMove || allowMove(event);
}

void RecordingListener::record(const CanvasEvent& event)
{
    // Stored before onEvent runs: if the reaction raises further events, they land behind the one
    // that caused them.
    m_events.push_back(event);
    if (onEvent)
        onEvent(event);
}

std::optional<CanvasEvent> firstEventAboutADestroyedSprite(const std::vector<CanvasEvent>& events)
{
    std::set<SpriteId> destroyed;
    for (const CanvasEvent& event : events) {
        // For a collision, event.sprite is the mover, so the other sprite needs its own check. The
        // kind is tested first because spriteHit throws for an event without a sprite collision.
        const bool namesOther = event.kind == EventKind::SpriteCollision && destroyed.contains(event.spriteHit().other);
        if (destroyed.contains(event.sprite) || namesOther)
            return event;
        // Inserted after the check, so a sprite's first SpriteDestroying is not reported but a
        // second one is. With sprite 3 destroyed, a later collision of 1 with 3 is returned.
        if (event.kind == EventKind::SpriteDestroying)
            destroyed.insert(event.sprite);
    }
    return std::nullopt;
}

} // namespace zelvor
