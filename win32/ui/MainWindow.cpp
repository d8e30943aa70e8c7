#include "win32/ui/MainWindow.h"

#include "win32/platform/Dpi.h"
#include "win32/platform/MessageLoops.h"
#include "win32/platform/WideText.h"
#include "window/WindowDescription.h"
#include "window/WindowPlacement.h"

#include <algorithm>

namespace zelvor {

namespace {

// No maximise button: the window cannot be maximised, by its caption either.
constexpr DWORD windowStyle =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
constexpr DWORD windowExtendedStyle = WS_EX_APPWINDOW;

Rect primaryMonitorArea()
{
    // The primary monitor is the one whose top-left corner is the desktop's origin.
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT& area = monitor.rcMonitor;
    return {area.left, area.top, area.right - area.left, area.bottom - area.top};
}

} // namespace

MainWindow::MainWindow(HeldKeys& keys)
    : m_keys(keys)
{
    create(L"ZelvorBlocksWindow", windowStyle, windowExtendedStyle, {0, 0, 0, 0}, nullptr,
           toWide(WindowDescription::title).c_str());
    m_dpi = static_cast<int>(GetDpiForWindow(handle()));
    fitClientArea(m_dpi);
}

LRESULT MainWindow::handleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ACTIVATE: onActivate(wParam); return 0;
    case WM_SETFOCUS: handFocusOn(); return 0;
    case WM_ACTIVATEAPP: onActivateApp(wParam != 0); return 0;
    case WM_CLOSE: onClose(); return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    case WM_GETMINMAXINFO: limitTracking(*reinterpret_cast<MINMAXINFO*>(lParam)); return 0;
    case WM_DPICHANGED: onDpiChanged(LOWORD(wParam), *reinterpret_cast<const RECT*>(lParam)); return 0;
    // The system's own loops while the window is moved or sized, or its menu is open.
    case WM_ENTERSIZEMOVE:
    case WM_ENTERMENULOOP: MessageLoops::nestedBegins(); return 0;
    case WM_EXITSIZEMOVE:
    case WM_EXITMENULOOP: MessageLoops::nestedEnds(); return 0;
    default: return defaultHandling(message, wParam, lParam);
    }
}

void MainWindow::fitClientArea(int dpi, const POINT* at)
{
    RECT frame{0, 0, scaled(WindowDescription::clientWidth, dpi), scaled(WindowDescription::clientHeight, dpi)};
    AdjustWindowRectExForDpi(&frame, windowStyle, FALSE, windowExtendedStyle, static_cast<UINT>(dpi));
    const UINT keepPlace = at ? 0 : SWP_NOMOVE;
    const POINT topLeft = at ? *at : POINT{};
    SetWindowPos(handle(), nullptr, topLeft.x, topLeft.y, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOZORDER | SWP_NOACTIVATE | keepPlace);
    // The frame the system draws may be scaled otherwise than the DPI says (a window told of a new DPI
    // that its frame does not follow): the client area is what must come out right.
    RECT client;
    RECT outer;
    GetClientRect(handle(), &client);
    GetWindowRect(handle(), &outer);
    const int wrongWidth = scaled(WindowDescription::clientWidth, dpi) - client.right;
    const int wrongHeight = scaled(WindowDescription::clientHeight, dpi) - client.bottom;
    if (wrongWidth != 0 || wrongHeight != 0)
        SetWindowPos(handle(), nullptr, 0, 0, outer.right - outer.left + wrongWidth,
                     outer.bottom - outer.top + wrongHeight, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
}

void MainWindow::limitTracking(MINMAXINFO& limits) const
{
    // The window may be resized as large as the system allows, and never less than its own size on a
    // monitor smaller than the window.
    RECT frame{0, 0, scaled(WindowDescription::clientWidth, m_dpi), scaled(WindowDescription::clientHeight, m_dpi)};
    AdjustWindowRectExForDpi(&frame, windowStyle, FALSE, windowExtendedStyle, static_cast<UINT>(m_dpi));
    limits.ptMaxTrackSize.x = std::max<LONG>(limits.ptMaxTrackSize.x, frame.right - frame.left);
    limits.ptMaxTrackSize.y = std::max<LONG>(limits.ptMaxTrackSize.y, frame.bottom - frame.top);
}

void MainWindow::setIcons(HICON big, HICON small)
{
    SendMessageW(handle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
    SendMessageW(handle(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
}

void MainWindow::showCentred()
{
    RECT frame;
    GetWindowRect(handle(), &frame);
    const Rect placed = centredFrame(primaryMonitorArea(), frame.right - frame.left, frame.bottom - frame.top);
    SetWindowPos(handle(), nullptr, placed.left, placed.top, 0, 0, SWP_NOZORDER | SWP_NOSIZE | SWP_NOACTIVATE);
    ShowWindow(handle(), SW_SHOWNORMAL);
    SetForegroundWindow(handle());
    handFocusOn();
}

void MainWindow::takeFocusBack()
{
    SetForegroundWindow(handle());
    SetActiveWindow(handle());
    handFocusOn();
}

void MainWindow::close()
{
    if (handle())
        SendMessageW(handle(), WM_CLOSE, 0, 0);
}

bool MainWindow::filterKey(const MSG& message)
{
    if (message.message != WM_KEYDOWN || (message.hwnd != handle() && !IsChild(handle(), message.hwnd)))
        return false;
    switch (message.wParam) {
    case VK_ESCAPE:
        // The canvas claims no key for itself: Esc is the window's close request.
        close();
        return true;
    case VK_TAB:
        // The canvas is the only tab stop: the focus stays on it, and nothing is typed.
        return true;
    default: return false;
    }
}

void MainWindow::onActivate(WPARAM state)
{
    if (LOWORD(state) == WA_INACTIVE) {
        const HWND focus = GetFocus();
        if (focus && IsChild(handle(), focus))
            m_lastFocus = focus;
        return;
    }
    if (!HIWORD(state)) // Not while minimised: the focus follows when the window is restored.
        handFocusOn();
}

void MainWindow::handFocusOn()
{
    // To the control that had the focus when the window was last left, if it can still take it, else to
    // the tab stop: in this window both are the canvas.
    const bool lastCanTakeIt = m_lastFocus && IsWindow(m_lastFocus) && IsChild(handle(), m_lastFocus) &&
                               IsWindowVisible(m_lastFocus) && IsWindowEnabled(m_lastFocus);
    const HWND target = lastCanTakeIt ? m_lastFocus : m_focusTarget;
    if (target && GetFocus() != target)
        SetFocus(target);
}

void MainWindow::onActivateApp(bool active)
{
    m_keys.setActive(active);
    if (active && m_onActivated)
        m_onActivated();
}

void MainWindow::onClose()
{
    if (!m_closed) {
        m_closed = true;
        if (m_onClose)
            m_onClose();
    }
    DestroyWindow(handle());
}

void MainWindow::onDpiChanged(int dpi, const RECT& suggested)
{
    m_dpi = dpi;
    // Where the system suggests, with the designed client area at the new scale exactly.
    const POINT at{suggested.left, suggested.top};
    fitClientArea(dpi, &at);
    if (m_onScaleChanged)
        m_onScaleChanged(dpi);
}

} // namespace zelvor
