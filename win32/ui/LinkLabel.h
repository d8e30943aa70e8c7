#pragma once

#include "canvas/Picture.h"
#include "win32/ui/NativeWindow.h"

#include <functional>
#include <string>
#include <string_view>

namespace zelvor {

// A line of text that opens a web address when the left mouse button is pressed anywhere on the visible
// part of its box. Its text is centred; it turns to the hover colour while the pointer is over it, when it
// holds the mouse capture so that it sees the pointer leave, and the cursor is a pointing hand over the
// whole box.
class LinkLabel : public NativeWindow {
public:
    // Hands the address to the desktop and tells whether the page was opened.
    using Opener = std::function<bool(std::string_view address)>;

    LinkLabel(HWND parent, const Rect& place, std::string_view text, std::string_view address, Opener opener);

    void setColours(Rgb normal, Rgb visited, Rgb hover);
    void setFont(HFONT font);
    void setCursor(HCURSOR cursor);
    // Opens the address as a left press does: it is visited when the opener succeeded.
    void open();
    bool isHovered() const { return m_hovered; }
    bool isVisited() const { return m_visited; }
    Rgb textColour() const;

private:
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void onPaint();
    void onMouseMove(POINT pointer);
    void onCaptureLost();
    bool onSetCursor(WPARAM wParam, LPARAM lParam);
    // The part of the box that the window's client area shows, in the link's own pixels.
    RECT visibleBox() const;
    bool isOver(POINT pointer) const;
    void setHovered(bool hovered);
    void setVisited(bool visited);

    std::wstring m_text;
    std::string m_address;
    Opener m_opener;
    Rgb m_normal{};
    Rgb m_visitedColour{};
    Rgb m_hover{0, 0, 255};
    HFONT m_font = nullptr;
    HCURSOR m_cursor = nullptr;
    bool m_hovered = false;
    bool m_visited = false;
};

} // namespace zelvor
