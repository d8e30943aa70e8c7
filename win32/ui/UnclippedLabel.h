#pragma once

#include "canvas/Picture.h"
#include "win32/ui/NativeWindow.h"

#include <string>
#include <string_view>

namespace zelvor {

// A one-line label whose text is never cut off at the edges of its box: it runs on past them. A window
// draws only within its own rectangle, so this one reaches as far as its text does, the extra shared out
// evenly above and below so that the text stays centred on the box, while its box (its place and size as
// the window describes them) stays as it was. The mouse passes through it to whatever lies beneath.
class UnclippedLabel : public NativeWindow {
public:
    UnclippedLabel(HWND parent, std::string_view text, Rgb colour);

    // The box on the window's client area, and the font, both at the window's scale.
    void setBox(const Rect& box, HFONT font);
    const Rect& box() const { return m_box; }

private:
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void onPaint();

    std::wstring m_text;
    Rgb m_colour;
    Rect m_box;
    HFONT m_font = nullptr;
};

} // namespace zelvor
