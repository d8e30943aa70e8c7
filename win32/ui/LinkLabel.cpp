#include "win32/ui/LinkLabel.h"

#include "win32/platform/WideText.h"

#include <windowsx.h>

namespace zelvor {

namespace {

COLORREF colourRef(Rgb colour)
{
    return RGB(colour.red, colour.green, colour.blue);
}

} // namespace

LinkLabel::LinkLabel(HWND parent, const Rect& place, std::string_view text, std::string_view address, Opener opener)
    : m_text(toWide(text.empty() ? address : text))
    , m_address(address)
    , m_opener(std::move(opener))
{
    create(L"ZelvorBlocksLink", WS_CHILD | WS_CLIPSIBLINGS, 0, place, parent, m_text.c_str());
}

LRESULT LinkLabel::handleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: onPaint(); return 0;
    case WM_MOUSEMOVE: onMouseMove({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}); return 0;
    case WM_CAPTURECHANGED: onCaptureLost(); return 0;
    case WM_SETCURSOR:
        if (onSetCursor(wParam, lParam))
            return TRUE;
        return defaultHandling(message, wParam, lParam);
    case WM_LBUTTONDOWN:
        if (isOver({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}))
            open();
        return 0;
    default: return defaultHandling(message, wParam, lParam);
    }
}

void LinkLabel::setColours(Rgb normal, Rgb visited, Rgb hover)
{
    m_normal = normal;
    m_visitedColour = visited;
    m_hover = hover;
    InvalidateRect(handle(), nullptr, TRUE);
}

void LinkLabel::setFont(HFONT font)
{
    m_font = font;
    InvalidateRect(handle(), nullptr, TRUE);
}

Rgb LinkLabel::textColour() const
{
    if (m_hovered)
        return m_hover;
    return m_visited ? m_visitedColour : m_normal;
}

void LinkLabel::onPaint()
{
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(handle(), &paint);
    RECT box;
    GetClientRect(handle(), &box);
    FillRect(dc, &box, GetSysColorBrush(COLOR_BTNFACE));
    const Selection font(dc, m_font ? m_font : GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, colourRef(textColour()));
    // One line, centred both ways, an ampersand just an ampersand, nothing cut off at the box.
    DrawTextW(dc, m_text.c_str(), static_cast<int>(m_text.size()), &box,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
    EndPaint(handle(), &paint);
}

RECT LinkLabel::visibleBox() const
{
    RECT box;
    GetClientRect(handle(), &box);
    RECT parentArea;
    const HWND parent = GetParent(handle());
    GetClientRect(parent, &parentArea);
    MapWindowPoints(parent, handle(), reinterpret_cast<POINT*>(&parentArea), 2);
    RECT visible;
    IntersectRect(&visible, &box, &parentArea);
    return visible;
}

bool LinkLabel::isOver(POINT pointer) const
{
    const RECT visible = visibleBox();
    return PtInRect(&visible, pointer) != FALSE;
}

void LinkLabel::onMouseMove(POINT pointer)
{
    // While the pointer is over the link the link holds the capture, so that it also sees the movement
    // that takes the pointer away, past the window's edge as well.
    if (!isOver(pointer)) {
        if (m_hovered) {
            setHovered(false);
            ReleaseCapture();
        }
        return;
    }
    setHovered(true);
    if (GetCapture() != handle())
        SetCapture(handle());
}

void LinkLabel::onCaptureLost()
{
    // Another window took the capture (a program switch, say): a pointer that is no longer over the link
    // would send it no movement to say so.
    POINT pointer;
    if (GetCursorPos(&pointer) && ScreenToClient(handle(), &pointer) && !isOver(pointer))
        setHovered(false);
}

void LinkLabel::setCursor(HCURSOR cursor)
{
    m_cursor = cursor;
    // A pointer already over the link takes the new cursor at once, not at its next move.
    if (m_hovered && m_cursor)
        SetCursor(m_cursor);
}

bool LinkLabel::onSetCursor(WPARAM wParam, LPARAM lParam)
{
    if (reinterpret_cast<HWND>(wParam) != handle() || LOWORD(lParam) != HTCLIENT || !m_cursor)
        return false;
    SetCursor(m_cursor);
    return true;
}

void LinkLabel::open()
{
    setVisited(m_opener && m_opener(m_address));
}

void LinkLabel::setVisited(bool visited)
{
    m_visited = visited;
    InvalidateRect(handle(), nullptr, TRUE);
}

void LinkLabel::setHovered(bool hovered)
{
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    InvalidateRect(handle(), nullptr, TRUE);
}

} // namespace zelvor
