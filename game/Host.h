#pragma once

#include "canvas/CanvasEvents.h"
#include "core/Codes.h"
#include "core/Control.h"

#include <span>
#include <string_view>

namespace zelvor {

// The caption of a message box whose caller names none.
inline constexpr std::string_view defaultMessageBoxTitle = "信息：";

// What the game needs from the desktop. The real one is made of Qt widgets; tests hand in a fake.
class Host {
public:
    virtual ~Host() = default;

    // Makes the calling thread the user-interface thread and reads the window description.
    virtual void initPlatform() = 0;
    // The routine run once when the program ends normally (never after a fatal error).
    virtual void setEndHook(void (*hook)()) = 0;
    // Creates the main window and its controls with event delivery held, binds the handlers named by
    // the window description, raises Created (which hands the game its canvas and templates) and
    // shows the window.
    virtual void loadWindow(std::span<const NamedHandler> handlers) = 0;
    // Delivers messages and events until the last window is gone.
    virtual void runEventLoop() = 0;

    // Where a control stands on the window's client area, as the window description places it.
    virtual int controlLeft(Control control) const = 0;
    virtual int controlTop(Control control) const = 0;

    // Shows a box owned by no window and waits, running a nested loop, until the player dismisses it.
    // Gives the code of the button that closed it.
    virtual int showMessageBox(std::string_view text, int flags = MessageBoxFlags::ok,
                               std::string_view title = defaultMessageBoxTitle) = 0;
};

} // namespace zelvor
