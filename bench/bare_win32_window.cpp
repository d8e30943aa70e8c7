// The smallest Win32 program with a window of the game's client size and the game's help line at the
// game's place, in the font the game's shell chooses for its texts: what start-up costs before the game
// itself does anything, for startup_bench to compare against.

#include "bench/BareWin32Window.h"
#include "win32/platform/UiFont.h"
#include "win32/platform/WideText.h"
#include "window/WindowDescription.h"

#include <windows.h>

#include <string>

using namespace zelvor;

namespace {

// The game's window style: caption, system menu, sizing frame and minimise button.
constexpr DWORD windowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX;

std::wstring helpText;
HFONT font = nullptr;

void paint(HWND window)
{
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(window, &paint);
    RECT area;
    GetClientRect(window, &area);
    FillRect(dc, &area, GetSysColorBrush(COLOR_BTNFACE));
    const HGDIOBJ before = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    const Rgb colour = WindowDescription::labelTextColour;
    SetTextColor(dc, RGB(colour.red, colour.green, colour.blue));
    const Rect place = WindowDescription::designedPlace(Control::InstructionsLabel);
    RECT line{place.left, place.top, place.left + place.width, place.top + place.height};
    DrawTextW(dc, helpText.c_str(), static_cast<int>(helpText.size()), &line,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
    SelectObject(dc, before);
    EndPaint(window, &paint);
}

LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: paint(window); return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

} // namespace

int main()
{
    helpText = toWide(WindowDescription::instructionsText);
    // The shell chooses one font for the help line and the link together; so does this, so that the
    // choice costs the same and falls on the same face.
    const UniqueFont chosen = createFontAt(userInterfaceFont(helpText + toWide(WindowDescription::homeLinkText)), 96);
    font = chosen.get();

    openBareWin32Window(L"BareWin32Window", L"bare_win32_window", procedure, windowStyle, WindowDescription::clientWidth,
                        WindowDescription::clientHeight);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
