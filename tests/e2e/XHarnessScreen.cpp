/*
 * Drives the server's pointer and keyboard and reads the cursor and window pixels back into plain
 * Image values. Clicks, key taps and combos are built from single motion, press and release steps,
 * each of which ends in sync(), so the server has handled one step before the next is sent. Client
 * coordinates become root coordinates through clientRect() just before the pointer moves. A cursor
 * or pixel read that fails throws std::runtime_error, and a keysym without a key throws
 * std::invalid_argument.
 */
#include "tests/e2e/XErrorTrap.h"
#include "tests/e2e/XHarness.h"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>
#include <bit>
#include <memory>
#include <stdexcept>

// Input through XTest, the cursor through XFixes and pixels through XGetImage: everything that touches what
// a player sees on the screen or does with the mouse and keyboard.

namespace e2e {
namespace {

// Scales one colour channel of a visual's pixel value to 0..255.
std::uint32_t channel(unsigned long value, unsigned long mask)
{
    // A zero mask has no lowest set bit to shift by and would give a maximum of 0 to divide by, so
    // such a channel reads as 0.
    if (mask == 0) {
        return 0;
    }
    // For a 5-bit red mask of 0xF800 the shift is 11 and the maximum 31, so a stored 16 becomes 16
    // * 255 / 31 = 131 and 31 becomes 255. An 8-bit channel has maximum 255 and comes through
    // unchanged.
    int shift = std::countr_zero(mask);
    unsigned long maximum = mask >> shift;
    return static_cast<std::uint32_t>(((value & mask) >> shift) * 255 / maximum);
}

} // namespace

void XHarness::movePointer(int rootX, int rootY)
{
    // The last argument of the XTest calls is a delay in milliseconds; CurrentTime is 0, so the
    // event goes out at once.
    XTestFakeMotionEvent(m_display, DefaultScreen(m_display), rootX, rootY, CurrentTime);
    sync();
}

void XHarness::movePointerTo(Window window, int x, int y)
{
    // The position is asked for on each call, so a window that has moved since the last one is
    // still hit at the right place.
    Rect client = clientRect(window);
    movePointer(client.x + x, client.y + y);
}

std::pair<int, int> XHarness::pointerPosition()
{
    Window rootReturn = None;
    Window child = None;
    int rootX = 0;
    int rootY = 0;
    int windowX = 0;
    int windowY = 0;
    unsigned int mask = 0;
    // Xlib writes through all of these pointers, so the values that are not returned need a place
    // too.
    XQueryPointer(m_display, m_root, &rootReturn, &child, &rootX, &rootY, &windowX, &windowY, &mask);
    return {rootX, rootY};
}

void XHarness::pressButton(unsigned int button)
{
    XTestFakeButtonEvent(m_display, button, True, CurrentTime);
    sync();
}

void XHarness::releaseButton(unsigned int button)
{
    XTestFakeButtonEvent(m_display, button, False, CurrentTime);
    sync();
}

void XHarness::click(unsigned int button)
{
    pressButton(button);
    releaseButton(button);
}

void XHarness::clickAt(Window window, int x, int y, unsigned int button)
{
    movePointerTo(window, x, y);
    click(button);
}

void XHarness::keyDown(KeySym keysym)
{
    // This finds the physical key only and adds no modifiers: for a capital letter the caller must
    // hold Shift as well, for instance through tapKeyCombo().
    KeyCode code = XKeysymToKeycode(m_display, keysym);
    if (code == 0) {
        throw std::invalid_argument("XHarness: no key produces keysym " + std::to_string(keysym));
    }
    XTestFakeKeyEvent(m_display, code, True, CurrentTime);
    sync();
}

void XHarness::keyUp(KeySym keysym)
{
    KeyCode code = XKeysymToKeycode(m_display, keysym);
    if (code == 0) {
        throw std::invalid_argument("XHarness: no key produces keysym " + std::to_string(keysym));
    }
    XTestFakeKeyEvent(m_display, code, False, CurrentTime);
    sync();
}

void XHarness::tapKey(KeySym keysym)
{
    keyDown(keysym);
    keyUp(keysym);
}

void XHarness::tapKeyCombo(std::initializer_list<KeySym> keysyms)
{
    for (KeySym keysym : keysyms) {
        keyDown(keysym);
    }
    // Modifiers come first in the list, so releasing backwards keeps them held until the key they
    // modify is up.
    for (auto keysym = std::rbegin(keysyms); keysym != std::rend(keysyms); ++keysym) {
        keyUp(*keysym);
    }
}

CursorImage XHarness::cursorImage()
{
    if (!m_hasXfixes) {
        throw std::runtime_error("XHarness: the X server has no XFixes extension");
    }
    // The name and pixels belong to the block that XFree releases on return, so both are copied
    // into the result. XFree returns int, hence the deleter's type.
    std::unique_ptr<XFixesCursorImage, int (*)(void*)> cursor(XFixesGetCursorImage(m_display), XFree);
    if (!cursor) {
        throw std::runtime_error("XHarness: the X server did not return the cursor image");
    }
    CursorImage result;
    // Building a std::string from a null pointer is undefined, so a missing name becomes an empty
    // one.
    result.name = cursor->name ? cursor->name : "";
    result.xHot = cursor->xhot;
    result.yHot = cursor->yhot;
    result.serial = cursor->cursor_serial;
    result.image.width = cursor->width;
    result.image.height = cursor->height;
    // XFixes hands 32-bit ARGB values over in C longs.
    const std::size_t size = static_cast<std::size_t>(cursor->width) * cursor->height;
    for (std::size_t i = 0; i < size; ++i) {
        // A C long may be 64 bits wide, so the values are narrowed one by one; a block copy would
        // interleave them with padding.
        result.image.pixels.push_back(static_cast<std::uint32_t>(cursor->pixels[i]));
    }
    return result;
}

std::uint32_t XHarness::pixel(Window window, int x, int y)
{
    // grab() either throws or returns width times height pixels, here exactly one, so front() has
    // something to return.
    return grab(window, {x, y, 1, 1}).pixels.front();
}

Image XHarness::grab(Window window)
{
    Rect client = clientRect(window);
    return grab(window, {0, 0, client.width, client.height});
}

Image XHarness::grab(Window window, const Rect& area)
{
    // The trap must be in place before the first request that names the window, because Xlib's
    // default handler ends the process on an error such as BadWindow.
    XErrorTrap trap(m_display);
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(m_display, window, &attributes) || trap.failed()) {
        throw std::runtime_error("XHarness: window " + std::to_string(window) + " is gone");
    }
    // XDestroyImage is a macro, so it needs wrapping before it can serve as a deleter.
    auto destroy = [](XImage* image) { XDestroyImage(image); };
    std::unique_ptr<XImage, decltype(destroy)> image(
        XGetImage(m_display, window, area.x, area.y, static_cast<unsigned int>(area.width),
                  static_cast<unsigned int>(area.height), AllPlanes, ZPixmap),
        destroy);
    if (!image || trap.failed()) {
        throw std::runtime_error("XHarness: cannot read " + std::to_string(area.width) + "x" +
                                 std::to_string(area.height) + " at " + std::to_string(area.x) + "," +
                                 std::to_string(area.y) + " of window " + std::to_string(window) +
                                 ": it must lie inside the window and on screen, and the window must be mapped");
    }
    // The masks come from the window's own visual, since a window need not share the screen's
    // default pixel layout.
    const Visual* visual = attributes.visual;
    Image result{area.width, area.height, {}};
    result.pixels.reserve(static_cast<std::size_t>(area.width) * static_cast<std::size_t>(area.height));
    for (int row = 0; row < area.height; ++row) {
        for (int column = 0; column < area.width; ++column) {
            unsigned long value = XGetPixel(image.get(), column, row);
            // Pixels are appended row by row, the order Image::at() indexes by. In a 5-6-5 layout
            // the value 0xF800 comes out as 0xFF0000.
            result.pixels.push_back(channel(value, visual->red_mask) << 16 | channel(value, visual->green_mask) << 8 |
                                    channel(value, visual->blue_mask));
        }
    }
    return result;
}

} // namespace e2e
