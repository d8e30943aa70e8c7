#pragma once

#include "canvas/Geometry.h"
#include "canvas/Picture.h"

namespace zelvor {

// Pixel-exact tests on opaque masks. Positions are the pictures' top-left corners in canvas pixels.

// Whether the two pictures hold an opaque pixel at the same canvas pixel. Compares 64 pixels per
// operation over the intersection of the two rectangles and stops at the first opaque pair.
bool picturesOverlap(const Picture& a, int aLeft, int aTop, const Picture& b, int bLeft, int bTop);

// Whether a sprite at this position is inside the canvas: wholly within it, or with at least one
// opaque pixel inside.
bool isInsideCanvas(const Picture& picture, int left, int top, int canvasWidth, int canvasHeight);

// The edges a picture at this position has crossed with opaque pixels, as a BoundaryCode. Each strip beyond an edge is
// looked at only where it lies within the canvas's extent on the other axis; touching an edge crosses nothing.
int crossedEdges(const Picture& picture, int left, int top, int canvasWidth, int canvasHeight);

// Whether every opaque pixel of the picture at this position lies inside the canvas, and at least
// one does.
bool opaquePixelsWithinCanvas(const Picture& picture, int left, int top, int canvasWidth, int canvasHeight);

} // namespace zelvor
