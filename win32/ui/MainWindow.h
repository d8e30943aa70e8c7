#pragma once

#include "win32/platform/HeldKeys.h"
#include "win32/ui/NativeWindow.h"

#include <functional>

namespace zelvor {

// The game's top-level window: a client area of 689 x 514 designed pixels, at the scale of the monitor it
// is on, centred on the primary monitor; a caption, the system menu, close and minimise buttons and a
// sizing frame, never maximised, and nothing inside moves when it is resized. Esc closes it, Tab leaves
// the focus where it is, and whenever it is activated it hands the focus on to its tab stop.
class MainWindow : public NativeWindow {
public:
    explicit MainWindow(HeldKeys& keys);

    // Called once when the window is closed, before anything of it is taken down.
    void setOnClose(std::function<void()> onClose) { m_onClose = std::move(onClose); }
    // Called when the program has become active again.
    void setOnActivated(std::function<void()> onActivated) { m_onActivated = std::move(onActivated); }
    // Called when the window has been moved to a monitor of another DPI and resized for it.
    void setOnScaleChanged(std::function<void(int dpi)> onScaleChanged)
    {
        m_onScaleChanged = std::move(onScaleChanged);
    }
    // The control that takes the focus when the window does and no other had it before.
    void setFocusTarget(HWND tabStop) { m_focusTarget = tabStop; }
    void setIcons(HICON big, HICON small);

    // Shows the window centred on the primary monitor, active, with the focus handed on.
    void showCentred();
    // Makes the window the active one again, with the focus handed on.
    void takeFocusBack();
    // Closes the window as its close box does.
    void close();
    bool isClosed() const { return m_closed; }
    int dpi() const { return m_dpi; }
    // Looks at a keyboard message before it is dispatched: Esc closes the window and Tab leaves the focus
    // on the only tab stop. Returns true for a message used up here.
    bool filterKey(const MSG& message);

private:
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void onActivate(WPARAM state);
    void onActivateApp(bool active);
    void onClose();
    void onDpiChanged(int dpi, const RECT& suggested);
    void handFocusOn();
    // Gives the window the designed client area at a DPI, its top-left corner where it was or at `at`.
    void fitClientArea(int dpi, const POINT* at = nullptr);
    void limitTracking(MINMAXINFO& limits) const;

    HeldKeys& m_keys;
    HWND m_focusTarget = nullptr;
    HWND m_lastFocus = nullptr;
    int m_dpi = USER_DEFAULT_SCREEN_DPI;
    bool m_closed = false;
    std::function<void()> m_onClose;
    std::function<void()> m_onActivated;
    std::function<void(int)> m_onScaleChanged;
};

} // namespace zelvor
