#pragma once

#include "qt/platform/DesktopClock.h"
#include "qt/platform/HeldKeys.h"
#include "qt/platform/SoundPlayer.h"

#include <QApplication>

#include <functional>
#include <memory>

namespace zelvor {

// The desktop under the game: the application object and its event loop, the end-of-program hook,
// the clock, the held keys and the sound output. With no display to open a window on, or one that
// does not answer, the program ends with the start-up error before the toolkit gets a chance to abort
// or to wait on its own.
class Platform {
public:
    Platform(int& argc, char** argv)
        : m_argc(argc)
        , m_argv(argv)
    {
    }
    ~Platform();
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

    // Makes the application object on the calling thread, which becomes the user-interface thread.
    void start();
    void setEndHook(void (*hook)()) { m_endHook = hook; }
    // What SIGTERM, SIGINT and SIGHUP do: the program is asked to close as if by the window's close box.
    void setOnTerminationRequest(std::function<void()> onRequest) { m_onTerminationRequest = std::move(onRequest); }
    // Runs until the last window is gone.
    void runEventLoop();
    // Ends the program normally: the end hook runs once, the sound device closes. Returns the status; when
    // the sound device cannot be closed at once, ends the program here with that status.
    int finish(int status);

    const DesktopClock& clock() const { return m_clock; }
    HeldKeys& keys() { return *m_keys; }
    SoundPlayer& sound() { return m_sound; }

private:
    int& m_argc;
    char** m_argv;
    std::unique_ptr<QApplication> m_application;
    DesktopClock m_clock;
    HeldKeys* m_keys = nullptr;
    SoundPlayer m_sound;
    void (*m_endHook)() = nullptr;
    std::function<void()> m_onTerminationRequest;
    bool m_finished = false;
};

} // namespace zelvor
