#pragma once

#include "EventHandlers.h"
#include "SpriteCanvas.h"

#include <span>
#include <string_view>

// The controls of the main window that the game names.
enum class Control { MainWindow, HomeLink, InstructionsLabel, PaddleTemplate, BlockTemplate, BallTemplate, Canvas };

// Message-box style bits and the buttons it returns.
namespace MessageBoxFlags {
inline constexpr int ok = 0;
inline constexpr int okCancel = 1;
inline constexpr int abortRetryIgnore = 2;
inline constexpr int yesNoCancel = 3;
inline constexpr int yesNo = 4;
inline constexpr int retryCancel = 5;
inline constexpr int iconError = 16;
inline constexpr int iconQuestion = 32;
inline constexpr int iconWarning = 48;
inline constexpr int iconInformation = 64;
inline constexpr int systemModal = 4096;
inline constexpr int taskModal = 8192;
} // namespace MessageBoxFlags

// The caption of a message box whose caller names none.
inline constexpr std::string_view defaultMessageBoxTitle = "信息：";

namespace MessageBoxButton {
inline constexpr int ok = 0;
inline constexpr int cancel = 1;
inline constexpr int abort = 2;
inline constexpr int retry = 3;
inline constexpr int ignore = 4;
inline constexpr int yes = 5;
inline constexpr int no = 6;
} // namespace MessageBoxButton

// What the game needs from the desktop. The real one is made of Qt widgets; tests hand in a fake.
class Host {
public:
    virtual ~Host() = default;

    // Makes the calling thread the user-interface thread and reads the window description.
    virtual void initPlatform() = 0;
    // The routine run once when the program ends normally (never after a fatal error).
    virtual void setEndHook(void (*hook)()) = 0;
    // Creates the main window and its controls with event delivery held, binds the handlers named by
    // the window description, raises Created and shows the window.
    virtual void loadWindow(std::span<const NamedHandler> handlers) = 0;
    // Delivers messages and events until the last window is gone.
    virtual void runEventLoop() = 0;

    virtual int controlLeft(Control control) const = 0;
    virtual int controlTop(Control control) const = 0;
    virtual int controlWidth(Control control) const = 0;
    virtual int controlHeight(Control control) const = 0;

    // Shows a box owned by no window and waits, running a nested loop, until the player dismisses it.
    // Gives the code of the button that closed it.
    virtual int showMessageBox(std::string_view text, int flags = MessageBoxFlags::ok,
                               std::string_view title = defaultMessageBoxTitle) = 0;

    virtual SpriteCanvas& canvas() = 0;
    virtual const SpriteTemplate& spriteTemplate(Control control) const = 0;
};
