#pragma once

#include "canvas/CanvasEvents.h"

namespace zelvor {

// The canvas's events. Each is raised synchronously from inside the operation or move that caused
// it; a handler may call back into the canvas, destroy any sprite or all of them, and create new ones.
class CanvasListener {
public:
    virtual ~CanvasListener() = default;

    // Returning false refuses the move.
    virtual bool positionChanging(SpriteId, int /*left*/, int /*top*/) { return true; }
    virtual void positionChanged(SpriteId, int /*left*/, int /*top*/) {}
    virtual void outOfBounds(SpriteId) {}
    virtual void boundaryCollision(const BoundaryCollision&) {}
    virtual void spriteCollision(const SpriteCollision&) {}
    virtual void spriteDestroying(SpriteId) {}
    virtual void autoForwardStopped(SpriteId) {}
};

} // namespace zelvor
