// A bare Win32 window of the canvas's size that, at the ball's pace, moves a ball-sized square in a frame
// of 32-bit pixels and draws the old and the new place from it straight onto the window, as the game's
// canvas does for each of the ball's steps: the floor under the game's CPU while the ball flies, the
// system's own cost of one repaint included. The ball's interval comes from a high-resolution waitable timer
// that the message loop itself waits on, the least a program can do for that rhythm (the system's
// window timers go no faster than every 10 ms, and late).

#include "bench/BareWin32Window.h"
#include "game/Rules.h"

#include <windows.h>

#include <cstdint>
#include <vector>

using namespace zelvor;

namespace {

constexpr int fieldWidth = 688;
constexpr int fieldHeight = 496;
constexpr int ballSize = 21;
constexpr int ballRow = 200;
constexpr std::uint32_t sky = 0x00000080;
constexpr std::uint32_t ball = 0x00c0c0c0;
// Windows 10 (1803) and later; older headers do not name it.
constexpr DWORD highResolutionTimer = 0x00000002;

std::vector<std::uint32_t> frame(std::size_t{fieldWidth} * fieldHeight, sky);
int ballLeft = 0;

void fill(int left, std::uint32_t colour)
{
    for (int y = ballRow; y < ballRow + ballSize; ++y) {
        for (int x = left; x < left + ballSize; ++x)
            frame[static_cast<std::size_t>(y) * fieldWidth + x] = colour;
    }
}

// Draws rows of the frame, top-down, as the game's canvas does.
void draw(HDC dc, int left, int top, int width, int height)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = fieldWidth;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    SetDIBitsToDevice(dc, left, top, static_cast<DWORD>(width), static_cast<DWORD>(height), left, 0, 0,
                      static_cast<UINT>(height), frame.data() + static_cast<std::ptrdiff_t>(top) * fieldWidth, &info,
                      DIB_RGB_COLORS);
}

void step(HWND window)
{
    const int before = ballLeft;
    ballLeft = ballLeft + ballStep > fieldWidth - ballSize ? 0 : ballLeft + ballStep;
    fill(before, sky);
    fill(ballLeft, ball);
    const HDC dc = GetDC(window);
    draw(dc, before, ballRow, ballSize, ballSize);
    draw(dc, ballLeft, ballRow, ballSize, ballSize);
    ReleaseDC(window, dc);
}

LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        const HDC dc = BeginPaint(window, &paint);
        const RECT& r = paint.rcPaint;
        draw(dc, r.left, r.top, r.right - r.left, r.bottom - r.top);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

} // namespace

int main()
{
    constexpr DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    const HWND window =
        openBareWin32Window(L"Win32RepaintFloor", L"win32_repaint_floor", procedure, style, fieldWidth, fieldHeight);

    HANDLE timer = CreateWaitableTimerExW(nullptr, nullptr, highResolutionTimer, TIMER_ALL_ACCESS);
    if (!timer)
        timer = CreateWaitableTimerW(nullptr, FALSE, nullptr);
    LARGE_INTEGER due;
    due.QuadPart = -10'000LL * ballIntervalMs; // one interval from now, in 100 ns units, then every interval.
    SetWaitableTimer(timer, &due, ballIntervalMs, nullptr, nullptr, FALSE);
    for (;;) {
        if (MsgWaitForMultipleObjects(1, &timer, FALSE, INFINITE, QS_ALLINPUT) == WAIT_OBJECT_0) {
            step(window);
            continue;
        }
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                CloseHandle(timer);
                return 0;
            }
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
}
