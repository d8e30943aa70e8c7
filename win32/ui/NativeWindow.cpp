/*
 * Ties a system window to a C++ object. create passes the object through CreateWindowExW,
 * procedure stores it in GWLP_USERDATA at WM_NCCREATE, and later messages go from there to the
 * virtual handleMessage. Whichever side ends first clears that pointer.
 */
#include "win32/ui/NativeWindow.h"

#include "core/FatalError.h"
#include "win32/platform/SystemError.h"

namespace zelvor {

NativeWindow::~NativeWindow()
{
    // The derived part is already gone and handleMessage is pure virtual here, so the pointer must
    // be cleared before m_window is destroyed.
    if (m_window)
        SetWindowLongPtrW(m_window.get(), GWLP_USERDATA, 0);
}

// Messages reach handleMessage before this returns, so call it from the constructor body of the
// class that overrides handleMessage, once its fields are set.
void NativeWindow::create(const wchar_t* className, DWORD style, DWORD extendedStyle, const Rect& place, HWND parent,
                          const wchar_t* title)
{
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass{};
    if (!GetClassInfoExW(instance, className, &windowClass)) {
        windowClass = {};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = procedure;
        windowClass.hInstance = instance;
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        // The system's face colour, as it is whenever the window is painted.
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        windowClass.lpszClassName = className;
        if (!RegisterClassExW(&windowClass))
            fatalSystemError(FatalMessage::startupWindowFailed);
    }
    // The procedure takes the window as its first message arrives; CreateWindowExW returns it too.
    const HWND window = CreateWindowExW(extendedStyle, className, title, style, place.left, place.top, place.width,
                                        place.height, parent, nullptr, instance, this);
    if (!window)
        fatalSystemError(FatalMessage::startupWindowFailed);
}

LRESULT CALLBACK NativeWindow::procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* owner = static_cast<NativeWindow*>(reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams);
        owner->m_window.reset(window);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(owner));
    }
    auto* owner = reinterpret_cast<NativeWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!owner)
        return DefWindowProcW(window, message, wParam, lParam);
    // Ownership is released, not reset, because the window is already being destroyed. handle() is
    // null afterwards, so the default procedure gets the window directly.
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        owner->m_window.release();
        return DefWindowProcW(window, message, wParam, lParam);
    }
    return owner->handleMessage(message, wParam, lParam);
}

HiddenControl::HiddenControl(HWND parent, const Rect& place)
{
    create(L"ZelvorBlocksTemplate", WS_CHILD, 0, place, parent);
}

} // namespace zelvor
