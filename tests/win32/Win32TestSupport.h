#pragma once

#include "canvas/Geometry.h"
#include "win32/ui/WindowLoader.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace zelvor {

class Platform;

// The platform that the test program started.
Platform& testPlatform();

// Hands the thread's messages to the platform's loop, as the game's loop does, until the condition
// holds or the time is up; returns whether it held.
bool pumpUntil(const std::function<bool()>& condition, int limitMs = 3000);
void pumpFor(int ms);
// Runs the game's own message loop, as the program does, with each step run inside it in turn, spacingMs
// apart; the loop ends spacingMs after the last step, or after ten seconds whatever happens.
void runTheGamesOwnLoop(std::vector<std::function<void()>> steps, int spacingMs = 100);

// Real input, as the keyboard and the mouse give it, to whichever window is active.
void pressKey(WORD virtualKey);
void keyDown(WORD virtualKey, bool repeat = false);
void keyUp(WORD virtualKey);
void moveMouseTo(POINT screen);
void pressLeftButton();

// The pixels of a window's client area, as 0x00RRGGBB, row after row.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> rgb;
    std::uint32_t at(int x, int y) const { return rgb[static_cast<std::size_t>(y) * width + x]; }
};
Pixels readPixels(HWND window, const Rect& area);

// A top-level window of another thread, as another program's window would be: the program's own
// windows are deactivated when it is activated.
class OtherProgramWindow {
public:
    OtherProgramWindow();
    ~OtherProgramWindow();
    HWND handle() const { return m_window; }
    // Makes it the active window and waits until the system says so.
    bool activate();

private:
    HANDLE m_thread = nullptr;
    HWND m_window = nullptr;
    DWORD m_threadId = 0;
};

// Makes a window the active one, as a user's click on it in the desktop's window list does, and waits
// until the program sees it so.
bool activate(HWND window);

// Keys pressed and let go on the X server's own keyboard (through xdotool), as the player's are: unlike
// input sent inside the program, they are what the X server reports as held when a window gets the focus.
void xKeyDown(const char* key);
void xKeyUp(const char* key);

// The window as the game loads it, with a handler table of the test's own that records what it is called
// with. A test that needs sprites on the board makes them in whenCreated(), from the canvas and the templates
// that Created hands over, as the game does.
class LoadedWindow : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    virtual void whenCreated(const WindowCreated&) {}

    WindowLoader& game() { return *m_game; }
    HWND window() const;
    HWND canvas() const;

    int createdCalls = 0;
    std::vector<int> charInputs;

private:
    std::unique_ptr<WindowLoader> m_game;
};

// The message boxes of this thread that are open now.
std::vector<HWND> openMessageBoxes();
std::wstring windowText(HWND window);

} // namespace zelvor
