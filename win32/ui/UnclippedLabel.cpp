/*
 * Draws one line of text in a window grown to fit it. The constructor creates the window with no
 * size; setBox then measures the text in the given font, stores the box as asked for and sizes the
 * window around it. onPaint later centres the text in that larger area with the same font.
 */
#include "win32/ui/UnclippedLabel.h"

#include "win32/platform/WideText.h"

#include <algorithm>

namespace zelvor {

UnclippedLabel::UnclippedLabel(HWND parent, std::string_view text, Rgb colour)
    : m_text(toWide(text))
    , m_colour(colour)
{
    create(L"ZelvorBlocksLabel", WS_CHILD | WS_CLIPSIBLINGS, 0, {}, parent, m_text.c_str());
}

LRESULT UnclippedLabel::handleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: onPaint(); return 0;
    // Where the text runs on over another control, that control still answers the pointer there.
    case WM_NCHITTEST: return HTTRANSPARENT;
    default: return defaultHandling(message, wParam, lParam);
    }
}

void UnclippedLabel::setBox(const Rect& box, HFONT font)
{
    m_box = box;
    m_font = font;
    SIZE text{};
    {
        const WindowDc dc(handle());
        const Selection selected(dc.get(), font);
        GetTextExtentPoint32W(dc.get(), m_text.c_str(), static_cast<int>(m_text.size()), &text);
    }
    const int width = std::max<int>(box.width, text.cx);
    // Rounded up so that an odd excess still fits: text 25 high in a box of 20 gives 3, so the
    // window starts 3 higher and is 26 high. Text lower than the box gives 0.
    const int overhang = std::max<int>(0, (text.cy - box.height + 1) / 2);
    SetWindowPos(handle(), nullptr, box.left, box.top - overhang, width, box.height + 2 * overhang,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    // A new font can leave the window's size unchanged, which alone would cause no repaint.
    InvalidateRect(handle(), nullptr, TRUE);
}

void UnclippedLabel::onPaint()
{
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(handle(), &paint);
    RECT area;
    GetClientRect(handle(), &area);
    FillRect(dc, &area, GetSysColorBrush(COLOR_BTNFACE));
    const Selection font(dc, m_font ? m_font : GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(m_colour.red, m_colour.green, m_colour.blue));
    // Left, one line, centred on the box from top to bottom, an ampersand just an ampersand.
    DrawTextW(dc, m_text.c_str(), static_cast<int>(m_text.size()), &area,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
    EndPaint(handle(), &paint);
}

} // namespace zelvor
