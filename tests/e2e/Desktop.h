#pragma once

#include "tests/e2e/ProcessRunner.h"
#include "tests/e2e/XHarness.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

// One game on one desktop, driven from outside as a player would drive it: the Linux build on an X server,
// the Linux build under a Wayland compositor, the Windows build under Wine on the X server. The core cases
// run against each through this, and ask it what the desktop cannot do rather than keep copies of their own.
namespace e2e {

enum class Key { Space, Left, Right, Return, Escape, IgnoredLetter };
enum class Closing { Escape, AltF4, CloseBox };

// What differs between the desktops, beyond how each is driven.
struct DesktopTraits {
    // The window manager puts the frame where the program asks; a tiling compositor places it itself.
    bool programPlacesItsFrame = true;
    // How far the frame the window manager draws may lie from the middle of the screen. Under Wine the
    // program centres the frame of the system's own metrics, which the window manager draws again in its
    // own sizes around the same client area: its caption is up to ten pixels taller or shorter.
    int centringSlack = 1;
    // Alt+F4 belongs to the window manager or the program; the compositor here binds nothing to it.
    bool altF4Closes = true;
    // The test can move the pointer and press its buttons.
    bool pointer = true;
    // The Windows build: its field is compared with the Linux build's, and it runs at Wine's own dpi.
    bool windowsBuild = false;
};

class Desktop {
public:
    using Environment = ProcessRunner::Environment;
    static constexpr auto patience = std::chrono::seconds(10);

    virtual ~Desktop() = default;
    virtual DesktopTraits traits() const = 0;

    // Starts the game and waits until its window has the focus and shows the board. Silent unless `sound`,
    // when it plays through the test's sound server; `extraEnv` is added to its environment. False, with
    // a failure reported, when the board did not show.
    virtual bool startGame(bool sound = false, const Environment& extraEnv = {}) = 0;
    // Starts the game at `dpi`, the monitor's pixels per inch, without waiting for anything.
    virtual void launchAtDpi(int dpi) = 0;
    virtual std::string title() = 0;
    // The client area, and the frame around it, in screen coordinates; the screen itself.
    virtual Rect clientRect() = 0;
    virtual Rect frameRect() = 0;
    virtual Rect screen() = 0;
    // The screen's pixels over an area given in client coordinates.
    virtual Image grab(const Rect& area) = 0;
    Image field();

    virtual void tapKey(Key key) = 0;
    // Holds the key down for `duration`, calling `whileHeld` over and over meanwhile; false when the key
    // could not be held.
    virtual bool holdKey(Key key, std::chrono::milliseconds duration, const std::function<void()>& whileHeld) = 0;
    virtual void click(int clientX, int clientY) = 0;
    virtual bool isFocused() = 0;

    // The game's second window, once the desktop shows it with the focus; its title, or nothing.
    virtual std::optional<std::string> waitForMessageBox() = 0;
    virtual bool messageBoxShows() = 0;
    // Presses the box's button: its default one, as Return does.
    void pressMessageBoxButton() { tapKey(Key::Return); }

    virtual void close(Closing how) = 0;
    // Waits for the exit and gives the status; after `patience` the game is ended and nothing is given.
    virtual std::optional<int> exitStatus() = 0;
    virtual std::string errors() = 0;
    // Ends the game at once, as the test's own clean-up, whatever it shows.
    virtual void endGame() = 0;
    virtual ProcessRunner& processes() = 0;

    // Types a space and waits until the ball shows.
    bool launchBall();
    // Types a space and holds the key from straight after it, as holdKey does. The ball is in play for the
    // whole of the hold, however soon it falls.
    virtual bool launchBallAndHoldKey(Key key, std::chrono::milliseconds duration,
                                      const std::function<void()>& whileHeld);
};

std::unique_ptr<Desktop> linuxOnX11();
std::unique_ptr<Desktop> linuxOnWayland();
// Needs the Windows build in ZELVOR_WINDOWS_BINARY and a Wine prefix in WINEPREFIX (tools/wine.sh).
std::unique_ptr<Desktop> windowsUnderWine();

} // namespace e2e
