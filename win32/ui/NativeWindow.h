#pragma once

#include "canvas/Geometry.h"
#include "win32/platform/Handles.h"

#include <windows.h>

namespace zelvor {

// A window of one of the program's own classes, owned by the object that made it. The class's window
// procedure is the same for every class: it finds the object in the window's GWLP_USERDATA and hands it
// the message, and the object's handleMessage is a thin switch to its member functions. When the system
// destroys the window (with its parent, say) the object lets go of it; when the object goes first, it
// destroys the window, whose last messages then get the default handling.
class NativeWindow {
public:
    HWND handle() const { return m_window.get(); }

protected:
    NativeWindow() = default;
    ~NativeWindow();
    NativeWindow(const NativeWindow&) = delete;
    NativeWindow& operator=(const NativeWindow&) = delete;

    // Registers the class on its first use, then creates the window; a window that cannot be created is
    // fatal to the start-up.
    void create(const wchar_t* className, DWORD style, DWORD extendedStyle, const Rect& place, HWND parent,
                const wchar_t* title = L"");
    virtual LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;
    LRESULT defaultHandling(UINT message, WPARAM wParam, LPARAM lParam)
    {
        return DefWindowProcW(handle(), message, wParam, lParam);
    }

private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    UniqueWindow m_window;
};

// A hidden control that only holds a place and a size on the window: a sprite template.
class HiddenControl : public NativeWindow {
public:
    HiddenControl(HWND parent, const Rect& place);

private:
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        return defaultHandling(message, wParam, lParam);
    }
};

} // namespace zelvor
