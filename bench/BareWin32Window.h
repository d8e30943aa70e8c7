#pragma once

#include <windows.h>

// Registers a window class of the given name and procedure, and opens and shows a window of it titled
// `title`, whose client area is clientWidth × clientHeight under a frame of the given style.
inline HWND openBareWin32Window(const wchar_t* className, const wchar_t* title, WNDPROC procedure, DWORD style,
                                int clientWidth, int clientHeight)
{
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = className;
    RegisterClassW(&windowClass);
    RECT frame{0, 0, clientWidth, clientHeight};
    AdjustWindowRectEx(&frame, style, FALSE, 0);
    const HWND window = CreateWindowExW(0, className, title, style, CW_USEDEFAULT, CW_USEDEFAULT,
                                        frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                                        windowClass.hInstance, nullptr);
    ShowWindow(window, SW_SHOWNORMAL);
    return window;
}
