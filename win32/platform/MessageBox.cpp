/*
 * Shows the system's message box and refits its text when the box's own font lacks some of the
 * characters. showSystemMessageBox puts a thread hook in place for the length of the call; the
 * hook catches the box as it is set up, and fitFonts and growForText then change its fonts and
 * layout. The fonts made on the way belong to the BoxFontFitting on the stack, which the hook
 * reaches through t_boxFonts. showMessageBox wraps this with the translation of flags and answers.
 */
#include "win32/platform/MessageBox.h"

#include "canvas/Geometry.h"
#include "core/Codes.h"
#include "win32/platform/Handles.h"
#include "win32/platform/MessageLoops.h"
#include "win32/platform/UiFont.h"
#include "win32/platform/WideText.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

namespace zelvor {

namespace {

constexpr const wchar_t* fittedMark = L"ZelvorBlocksBoxFitted";

std::wstring textOf(HWND window)
{
    // The extra character is room for the terminating null that GetWindowTextW writes; the resize
    // then cuts the text to the length really copied.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

bool isMessageBox(HWND window)
{
    // Eight characters are enough: the name sought has six and a null. A longer class name is cut
    // to seven, so it cannot match by accident.
    wchar_t className[8]{};
    GetClassNameW(window, className, 8);
    return std::wstring_view(className) == L"#32770";
}

Rect placeOf(HWND child, HWND parent)
{
    RECT area;
    GetWindowRect(child, &area);
    // Maps the rectangle's two corners in one call, from screen coordinates to the parent's client
    // area, which SetWindowPos expects for a child.
    MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&area), 2);
    return {area.left, area.top, area.right - area.left, area.bottom - area.top};
}

// The fonts made for the boxes open on this thread. A hook procedure is handed no context of its own, so
// while a box is shown this names the fonts of the innermost one.
struct BoxFonts {
    HHOOK hook = nullptr;
    std::vector<UniqueFont> fonts;
};
thread_local BoxFonts* t_boxFonts = nullptr;

// Grows the box by what its text needs beyond its place, keeping the box centred where it was and the
// controls under the text (the buttons) under it and centred.
void growForText(HWND box, HWND text, HFONT font)
{
    const std::wstring content = textOf(text);
    RECT needed{};
    {
        const WindowDc dc(text);
        const Selection selected(dc.get(), font);
        // Only measures. Without DT_WORDBREAK lines break just where the text has line breaks, so
        // the width needed is that of the longest line.
        DrawTextW(dc.get(), content.c_str(), -1, &needed, DT_CALCRECT | DT_EXPANDTABS | DT_NOPREFIX);
    }
    const Rect place = placeOf(text, box);
    // A text place of 200 by 16 that needs 260 by 32 gives dx 60 and dy 16: the buttons move 30
    // right and 16 down, and the box grows by 60 and 16 while its corner moves 30 left and 8 up.
    // Text that needs less room never shrinks the box.
    const int dx = std::max<int>(0, needed.right - place.width);
    const int dy = std::max<int>(0, needed.bottom - place.height);
    if (dx == 0 && dy == 0)
        return;
    // The walk follows the z-order, so the moves inside it must leave that order alone, hence
    // SWP_NOZORDER.
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        const Rect other = placeOf(child, box);
        if (child != text && other.top >= place.bottom())
            SetWindowPos(child, nullptr, other.left + dx / 2, other.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    }
    SetWindowPos(text, nullptr, 0, 0, place.width + dx, place.height + dy, SWP_NOMOVE | SWP_NOZORDER);
    RECT outer;
    GetWindowRect(box, &outer);
    SetWindowPos(box, nullptr, outer.left - dx / 2, outer.top - dy / 2, outer.right - outer.left + dx,
                 outer.bottom - outer.top + dy, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Every text of the box that its font cannot draw gets the user-interface font, at the same height.
void fitFonts(HWND box, BoxFonts& made)
{
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        const std::wstring text = textOf(child);
        if (text.empty())
            continue;
        auto current = reinterpret_cast<HFONT>(SendMessageW(child, WM_GETFONT, 0, 0));
        LOGFONTW font{};
        // A control that answers null has had no font set, so the default GUI font stands in for
        // it in the check.
        GetObjectW(current ? current : GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
        if (drawsEveryCharacter(font, text))
            continue;
        LOGFONTW chosen = userInterfaceFont(text);
        chosen.lfHeight = font.lfHeight;
        chosen.lfWeight = font.lfWeight;
        // WM_SETFONT does not hand over ownership: the font must outlive the control that draws
        // with it, so it is kept in made and not in a local.
        made.fonts.emplace_back(CreateFontIndirectW(&chosen));
        const HFONT replacement = made.fonts.back().get();
        SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(replacement), TRUE);
        wchar_t className[8]{};
        GetClassNameW(child, className, 8);
        if (std::wstring_view(className) == L"Static")
            growForText(box, child, replacement);
    }
}

LRESULT CALLBACK onMessageHandled(int code, WPARAM wParam, LPARAM lParam)
{
    // A box is laid out as it answers WM_INITDIALOG, before it shows.
    const auto* handled = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
    // This hook runs after the window procedure has handled the message, so the box's controls
    // already exist. With one box open inside another, two hooks are installed and both see the
    // inner box; the mark lets only the first of them fit it, as a second pass could grow it
    // again.
    if (code == HC_ACTION && t_boxFonts && handled->message == WM_INITDIALOG && isMessageBox(handled->hwnd) &&
        !GetPropW(handled->hwnd, fittedMark)) {
        SetPropW(handled->hwnd, fittedMark, reinterpret_cast<HANDLE>(1));
        fitFonts(handled->hwnd, *t_boxFonts);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Watches the boxes that open on this thread for as long as it lives.
class BoxFontFitting {
public:
    BoxFontFitting()
        : m_outer(std::exchange(t_boxFonts, &m_fonts))
    {
        // If the hook cannot be set, the box still shows, with the system's own fonts.
        m_fonts.hook = SetWindowsHookExW(WH_CALLWNDPROCRET, onMessageHandled, nullptr, GetCurrentThreadId());
    }
    // Boxes can nest, so the outer box's fonts are put back as the current ones. The fonts of this
    // box are freed only after this body, when the hook is gone.
    ~BoxFontFitting()
    {
        if (m_fonts.hook)
            UnhookWindowsHookEx(m_fonts.hook);
        t_boxFonts = m_outer;
    }
    BoxFontFitting(const BoxFontFitting&) = delete;
    BoxFontFitting& operator=(const BoxFontFitting&) = delete;

private:
    BoxFonts m_fonts;
    BoxFonts* m_outer;
};

} // namespace

unsigned messageBoxStyle(int flags)
{
    const auto style = static_cast<unsigned>(flags);
    return (flags & MessageBoxFlags::systemModal) ? style : style | MB_TASKMODAL;
}

int buttonCode(int answer)
{
    constexpr std::array codes{
        std::pair{IDOK, MessageBoxButton::ok},          std::pair{IDCANCEL, MessageBoxButton::cancel},
        std::pair{IDABORT, MessageBoxButton::abort},    std::pair{IDRETRY, MessageBoxButton::retry},
        std::pair{IDIGNORE, MessageBoxButton::ignore},  std::pair{IDYES, MessageBoxButton::yes},
        std::pair{IDNO, MessageBoxButton::no},          std::pair{IDTRYAGAIN, MessageBoxButton::retry},
        std::pair{IDCONTINUE, MessageBoxButton::ignore}};
    for (const auto& [system, code] : codes) {
        if (system == answer)
            return code;
    }
    // Reached for an answer not in the table, such as the 0 of a box that failed to open.
    return MessageBoxButton::ok;
}

int showSystemMessageBox(std::string_view text, std::string_view title, unsigned style)
{
    // Both guards must stand before the box opens and last until it closes: the first fits its
    // fonts, the second makes ownLoopRuns() false while the box's own loop takes the messages.
    const BoxFontFitting fitting;
    const MessageLoops::Nested boxLoop;
    return MessageBoxW(nullptr, toWide(text).c_str(), toWide(title).c_str(), style);
}

int showMessageBox(std::string_view text, int flags, std::string_view title)
{
    return buttonCode(showSystemMessageBox(text, title, messageBoxStyle(flags)));
}

} // namespace zelvor
