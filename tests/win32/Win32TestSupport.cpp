/*
 * Drives the game's real window from inside the test process and reads back what it shows. One
 * shared Platform dispatches the messages, and because input and focus changes reach the program
 * through its message queue, most waits go through pumpUntil, which empties the queue between
 * looks at a condition. The LoadedWindow fixture loads a window, waits until it is active and
 * painted, and closes the sound device after the test. A window on a second thread plays another
 * program, and a timer feeds steps into the game's own loop.
 */
#include "tests/win32/Win32TestSupport.h"

#include "win32/platform/Platform.h"
#include "win32/ui/CanvasWidget.h"
#include "win32/ui/MainWindow.h"

#include <chrono>
#include <cstring>
#include <vector>

namespace zelvor {

Platform& testPlatform()
{
    // Built by the first call and shared from then on, so what one test leaves in the platform is
    // still there for the next.
    static Platform platform;
    return platform;
}

bool pumpUntil(const std::function<bool()>& condition, int limitMs)
{
    const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(limitMs);
    while (!condition()) {
        // The condition is asked once more at the limit, since it may have come true after the
        // look above; it must therefore bear being called again.
        if (GetTickCount64() >= end)
            return condition();
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            // A closed window's quit request is the game loop's business, not the tests'.
            if (message.message != WM_QUIT)
                testPlatform().dispatch(message);
        }
        // With no handles to wait for, this sleeps until a new message comes or 5 ms pass. The
        // short limit is for conditions that change without a message, such as the clock in
        // pumpFor.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
    return true;
}

void pumpFor(int ms)
{
    const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(ms);
    // The clock is the condition, so messages are handled for the whole time. The limit lies a
    // second later to keep it from ending the wait first: pumpFor(50) waits for 50 ms under a
    // limit of 1050.
    pumpUntil([end] { return GetTickCount64() >= end; }, ms + 1000);
}

namespace {

struct OwnLoopSteps {
    std::vector<std::function<void()>> steps;
    std::size_t next = 0;
    // A step that opens a loop of its own sees the timer's messages there: the next waits for it to end.
    bool inStep = false;
    ULONGLONG giveUpAt = 0;
    UINT spacingMs = 0;
};
// Global because a timer procedure is given no pointer of the caller's; hence one run at a time.
OwnLoopSteps g_ownLoopSteps;

void CALLBACK runTheNextStep(HWND, UINT, UINT_PTR self, DWORD)
{
    OwnLoopSteps& run = g_ownLoopSteps;
    if (run.inStep)
        return;
    // Reached one spacing after the last step, or once the time is up, when the steps left over
    // are dropped. The time is looked at between steps, so a step that is still running is not cut
    // short.
    if (run.next == run.steps.size() || GetTickCount64() >= run.giveUpAt) {
        PostQuitMessage(0);
        return;
    }
    run.inStep = true;
    run.steps[run.next++]();
    run.inStep = false;
    // The next comes a whole spacing after this one has ended.
    SetTimer(nullptr, self, run.spacingMs, runTheNextStep);
}

} // namespace

void runTheGamesOwnLoop(std::vector<std::function<void()>> steps, int spacingMs)
{
    g_ownLoopSteps = {std::move(steps), 0, false, GetTickCount64() + 10000, static_cast<UINT>(spacingMs)};
    // Without a window SetTimer makes up the timer's id. The procedure receives it as self and
    // passes it back, which restarts the same timer instead of adding one, so the id kept here
    // still fits KillTimer. Two steps 100 ms apart run at about 100 and 200 ms, and the quit
    // follows at about 300, plus the time the steps take.
    const UINT_PTR timer = SetTimer(nullptr, 0, g_ownLoopSteps.spacingMs, runTheNextStep);
    testPlatform().runEventLoop();
    KillTimer(nullptr, timer);
    // Lets go of the steps, and of whatever they captured, before the test goes on.
    g_ownLoopSteps = {};
}

namespace {

void sendKey(WORD virtualKey, DWORD flags)
{
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC));
    // Page Up, Page Down, End, Home and the arrows have neighbouring key codes and share their
    // scan codes with the numeric keypad; the extended flag tells the two groups apart.
    const bool extended = virtualKey >= VK_PRIOR && virtualKey <= VK_DOWN;
    input.ki.dwFlags = flags | (extended ? KEYEVENTF_EXTENDEDKEY : 0);
    SendInput(1, &input, sizeof input);
}

void sendMouse(DWORD flags, POINT screen = {})
{
    INPUT input{};
    input.type = INPUT_MOUSE;
    if (flags & MOUSEEVENTF_ABSOLUTE) {
        const int width = GetSystemMetrics(SM_CXSCREEN);
        const int height = GetSystemMetrics(SM_CYSCREEN);
        // Absolute positions run from 0 to 65535 across the primary monitor, whatever its size. On
        // a width of 1920, x = 0 gives 0, x = 1919 gives 65535 and x = 960 gives 32785; MulDiv
        // rounds and does not overflow in between.
        input.mi.dx = MulDiv(screen.x, 65535, width - 1);
        input.mi.dy = MulDiv(screen.y, 65535, height - 1);
    }
    input.mi.dwFlags = flags;
    SendInput(1, &input, sizeof input);
}

LRESULT CALLBACK plainProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

void keyDown(WORD virtualKey, bool)
{
    sendKey(virtualKey, 0);
}

void keyUp(WORD virtualKey)
{
    sendKey(virtualKey, KEYEVENTF_KEYUP);
}

void pressKey(WORD virtualKey)
{
    keyDown(virtualKey);
    keyUp(virtualKey);
}

void moveMouseTo(POINT screen)
{
    sendMouse(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, screen);
}

// The click lands wherever the pointer is, so moveMouseTo comes first.
void pressLeftButton()
{
    sendMouse(MOUSEEVENTF_LEFTDOWN);
    sendMouse(MOUSEEVENTF_LEFTUP);
}

Pixels readPixels(HWND window, const Rect& area)
{
    Pixels pixels{area.width, area.height,
                  std::vector<std::uint32_t>(static_cast<std::size_t>(area.width) * area.height)};
    const HDC source = GetDC(window);
    const HDC memory = CreateCompatibleDC(source);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = area.width;
    // A negative height puts the top row first in memory, the order that Pixels::at counts in.
    info.bmiHeader.biHeight = -area.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HGDIOBJ before = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, area.width, area.height, source, area.left, area.top, SRCCOPY);
    // GDI may hold drawing calls back in a batch; they must be carried out before the bits are
    // read directly.
    GdiFlush();
    // Rows of 32-bit pixels need no padding, so the whole picture is one run of width x height x 4
    // bytes.
    std::memcpy(pixels.rgb.data(), bits, pixels.rgb.size() * 4);
    for (std::uint32_t& pixel : pixels.rgb)
        pixel &= 0xffffff;
    // A bitmap cannot be deleted while it is selected into a device context.
    SelectObject(memory, before);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(window, source);
    return pixels;
}

OtherProgramWindow::OtherProgramWindow()
{
    struct Start {
        HWND window = nullptr;
        HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    } start;
    // A window belongs to the thread that creates it and gets its messages there, so the thread
    // both creates the window and runs a loop for it.
    m_thread = CreateThread(
        nullptr, 0,
        [](void* parameter) -> DWORD {
            auto* start = static_cast<Start*>(parameter);
            WNDCLASSW windowClass{};
            windowClass.lpfnWndProc = plainProcedure;
            windowClass.hInstance = GetModuleHandleW(nullptr);
            windowClass.lpszClassName = L"OtherProgramWindow";
            windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
            RegisterClassW(&windowClass);
            start->window = CreateWindowExW(0, L"OtherProgramWindow", L"another program", WS_OVERLAPPEDWINDOW, 50, 50,
                                            200, 150, nullptr, nullptr, windowClass.hInstance, nullptr);
            // Shown without being activated, so the game's window stays active until a test calls
            // activate().
            ShowWindow(start->window, SW_SHOWNOACTIVATE);
            // The constructor waits for this, for up to five seconds, before it copies the handle.
            SetEvent(start->ready);
            MSG message;
            while (GetMessageW(&message, nullptr, 0, 0) > 0) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
            DestroyWindow(start->window);
            return 0;
        },
        &start, 0, &m_threadId);
    WaitForSingleObject(start.ready, 5000);
    CloseHandle(start.ready);
    m_window = start.window;
}

OtherProgramWindow::~OtherProgramWindow()
{
    // PostQuitMessage would reach the calling thread's own queue, so the quit is posted to the
    // window's thread, where it ends the GetMessageW loop.
    PostThreadMessageW(m_threadId, WM_QUIT, 0, 0);
    WaitForSingleObject(m_thread, 5000);
    CloseHandle(m_thread);
}

namespace {

// Runs a program of the host system, as Wine starts one whose path is not a Windows program's.
void runHostProgram(std::wstring commandLine)
{
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    // CreateProcessW may write into the command line, which is why the string is taken by value. A
    // program that does not start is passed over silently; the caller notices by the missing
    // effect.
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started))
        return;
    WaitForSingleObject(started.hProcess, 10000);
    CloseHandle(started.hProcess);
    CloseHandle(started.hThread);
}

void xdotool(const std::wstring& arguments)
{
    runHostProgram(L"Z:\\usr\\bin\\xdotool " + arguments);
}

} // namespace

bool activate(HWND window)
{
    // The X window under a Win32 window, as Wine's X11 driver names it.
    const auto xWindow = reinterpret_cast<std::uintptr_t>(GetPropW(window, L"__wine_x11_whole_window"));
    if (xWindow)
        xdotool(L"windowactivate --sync " + std::to_wstring(xWindow));
    else
        SetForegroundWindow(window);
    // Both ways only ask for activation, so the answer comes from the system, with messages
    // handled meanwhile for up to the default three seconds.
    return pumpUntil([window] { return GetForegroundWindow() == window; });
}

void xKeyDown(const char* key)
{
    xdotool(L"keydown " + std::wstring(key, key + std::strlen(key)));
}

void xKeyUp(const char* key)
{
    xdotool(L"keyup " + std::wstring(key, key + std::strlen(key)));
}

bool OtherProgramWindow::activate()
{
    // Qualified because the member's name hides the free function.
    return zelvor::activate(m_window);
}

void LoadedWindow::SetUp()
{
    m_game = std::make_unique<WindowLoader>(testPlatform());
    const std::vector<NamedHandler> handlers{
        {"onWindowCreated", Handler<WindowCreated>([this](const WindowCreated& created) {
             ++createdCalls;
             whenCreated(created);
         })},
        {"onCanvasCharInput",
         Handler<CharInput>([this](const CharInput& input) { charInputs.push_back(input.charCode); })},
        {"onSpriteCollision", Handler<SpriteCollision>([](const SpriteCollision&) {})},
        {"onBoundaryCollision", Handler<BoundaryCollision>([](const BoundaryCollision&) {})},
    };
    m_game->load(handlers);
    // Input sent by SendInput goes to the active window, so a test may not begin before the canvas
    // has the focus.
    ASSERT_TRUE(pumpUntil([this] { return GetForegroundWindow() == window() && GetFocus() == canvas(); }))
        << "the window did not become active with the canvas focused";
    // The link's cursor is made once the first frame is painted.
    ASSERT_TRUE(pumpUntil([this] { return m_game->linkCursor() != nullptr; })) << "the window painted no frame";
    pumpFor(50);
}

void LoadedWindow::TearDown()
{
    // The window goes first, while the fixture that its handlers point to still exists; the
    // pumping after it handles the messages left behind.
    m_game.reset();
    pumpFor(20);
    // A key pressed in the test started opening the sound device. The sound thread is let finish here,
    // so that the test program never ends with it still inside the audio system: Wine may crash on its
    // way out of a process whose threads it has to stop there.
    EXPECT_TRUE(testPlatform().sound().closeDevice(std::chrono::seconds(10))) << "the sound device did not close";
}

HWND LoadedWindow::window() const
{
    return m_game->window()->handle();
}

HWND LoadedWindow::canvas() const
{
    return m_game->canvasWidget()->handle();
}

std::vector<HWND> openMessageBoxes()
{
    std::vector<HWND> boxes;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM found) -> BOOL {
            wchar_t className[16]{};
            GetClassNameW(window, className, 16);
            // The system's class for dialogs, which message boxes use; any other visible dialog of
            // this thread would be listed too.
            if (std::wstring_view(className) == L"#32770" && IsWindowVisible(window))
                reinterpret_cast<std::vector<HWND>*>(found)->push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&boxes));
    return boxes;
}

std::wstring windowText(HWND window)
{
    // The length leaves out the closing null, for which GetWindowTextW needs room: "Play" takes a
    // buffer of 5 and is then cut to the 4 characters copied.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

} // namespace zelvor
