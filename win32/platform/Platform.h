#pragma once

#include "win32/platform/DesktopClock.h"
#include "win32/platform/HeldKeys.h"
#include "win32/platform/SoundPlayer.h"

#include <windows.h>

#include <functional>

namespace zelvor {

// The desktop under the game: the user-interface thread and its message loop, the end-of-program hook,
// the clock, the held keys and the sound output.
class Platform {
public:
    Platform() = default;
    ~Platform();
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

    // Makes the calling thread the user-interface thread, with the error box for fatal errors. (The
    // program's manifest makes it draw in every monitor's own pixels.)
    void start();
    void setEndHook(void (*hook)()) { m_endHook = hook; }
    // What looks at each keyboard message before it is dispatched: the window, for its own keys. It
    // returns true for a message it has used up.
    void setKeyboardFilter(std::function<bool(const MSG&)> filter) { m_keyboardFilter = std::move(filter); }
    // Runs until the quit request that the last window's end posts.
    void runEventLoop();
    // One message as the loop hands it on: to the keyboard filter first, then translated into
    // characters and dispatched.
    void dispatch(const MSG& message);
    // Ends the program normally: the end hook runs once, the sound device closes. Returns the status;
    // when the sound device cannot be closed at once, ends the program here with that status.
    int finish(int status);

    const DesktopClock& clock() const { return m_clock; }
    HeldKeys& keys() { return m_keys; }
    SoundPlayer& sound() { return m_sound; }

private:
    DesktopClock m_clock;
    HeldKeys m_keys;
    SoundPlayer m_sound;
    std::function<bool(const MSG&)> m_keyboardFilter;
    void (*m_endHook)() = nullptr;
    bool m_finished = false;
};

} // namespace zelvor
