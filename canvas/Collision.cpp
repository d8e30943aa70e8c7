/*
 * Tests placed pictures against each other and against the canvas by their opaque pixels, so
 * transparent margins neither collide nor cross an edge. Positions are canvas coordinates of a
 * picture's top-left corner; subtracting them gives the picture coordinates its mask is read in.
 * The functions keep no state and do not call each other.
 */
#include "canvas/Collision.h"

#include "core/Codes.h"

namespace zelvor {

bool picturesOverlap(const Picture& a, int aLeft, int aTop, const Picture& b, int bLeft, int bTop)
{
    const Rect aBounds = a.opaqueBounds().translated(aLeft, aTop);
    const Rect bBounds = b.opaqueBounds().translated(bLeft, bTop);
    const Rect both = aBounds.intersected(bBounds);
    if (both.isEmpty())
        return false;
    for (int y = both.top; y < both.bottom(); ++y) {
        const std::uint64_t* aRow = a.maskRow(y - aTop);
        const std::uint64_t* bRow = b.maskRow(y - bTop);
        // Compares up to 64 columns at a time; one shared set bit is enough to stop.
        for (int x = both.left; x < both.right(); x += 64) {
            if (maskBitsAt(aRow, x - aLeft, both.right() - x) & maskBitsAt(bRow, x - bLeft))
                return true;
        }
    }
    return false;
}

bool isInsideCanvas(const Picture& picture, int left, int top, int canvasWidth, int canvasHeight)
{
    const Rect canvas{0, 0, canvasWidth, canvasHeight};
    const Rect placed{left, top, picture.width(), picture.height()};
    // A picture wholly on the canvas counts as inside even if it has no opaque pixel.
    if (canvas.contains(placed))
        return true;
    return picture.anyOpaque(placed.intersected(canvas).translated(-left, -top));
}

int crossedEdges(const Picture& picture, int left, int top, int canvasWidth, int canvasHeight)
{
    const int w = picture.width();
    const int h = picture.height();
    // The picture's rows and columns that lie within the canvas's extent, in picture coordinates.
    const int rowsFrom = std::max(0, -top);
    const int rowsTo = std::min(h, canvasHeight - top);
    const int columnsFrom = std::max(0, -left);
    const int columnsTo = std::min(w, canvasWidth - left);
    int edges = 0;
    // With left = -3, columns 0 to 2 are tested, in on-canvas rows only: a pixel beyond a corner
    // counts for neither edge.
    if (left < 0 && picture.anyOpaque({0, rowsFrom, -left, rowsTo - rowsFrom}))
        edges |= BoundaryCode::left;
    if (top < 0 && picture.anyOpaque({columnsFrom, 0, columnsTo - columnsFrom, -top}))
        edges |= BoundaryCode::top;
    if (left + w > canvasWidth && picture.anyOpaque({canvasWidth - left, rowsFrom, w, rowsTo - rowsFrom}))
        edges |= BoundaryCode::right;
    if (top + h > canvasHeight && picture.anyOpaque({columnsFrom, canvasHeight - top, columnsTo - columnsFrom, h}))
        edges |= BoundaryCode::bottom;
    return edges;
}

bool opaquePixelsWithinCanvas(const Picture& picture, int left, int top, int canvasWidth, int canvasHeight)
{
    const Rect bounds = picture.opaqueBounds();
    // An entirely transparent picture gives false here, unlike in isInsideCanvas.
    return !bounds.isEmpty() && Rect{0, 0, canvasWidth, canvasHeight}.contains(bounds.translated(left, top));
}

} // namespace zelvor
