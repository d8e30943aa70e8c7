#pragma once

#include "canvas/Sprite.h"

// The canvas's events. Each is raised synchronously from inside the operation or move that caused
// it; a handler may call back into the canvas, destroy any sprite or all of them, and create new ones.
class CanvasListener {
public:
    virtual ~CanvasListener() = default;

    // Returning false refuses the move.
    virtual bool positionChanging(SpriteId, int /*left*/, int /*top*/) { return true; }
    virtual void positionChanged(SpriteId, int /*left*/, int /*top*/) {}
    virtual void outOfBounds(SpriteId) {}
    virtual void boundaryCollision(SpriteId, int /*leftBefore*/, int /*topBefore*/, int /*edges*/) {}
    virtual void spriteCollision(SpriteId /*mover*/, int /*leftBefore*/, int /*topBefore*/, SpriteId /*other*/) {}
    virtual void spriteDestroying(SpriteId) {}
    virtual void autoForwardStopped(SpriteId) {}
};
