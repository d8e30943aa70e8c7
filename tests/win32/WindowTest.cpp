/*
 * Compares the game's main window, as Windows reports it, with the shared window description: its
 * title, styles, icons, place, background and controls, also after resizing. Most cases use the
 * LoadedWindow fixture, so each has a newly loaded window that is active and painted. The case for
 * a scaled monitor starts the game as a child program instead, because the dpi setting has to be
 * in place before the program starts, and it looks at that window from outside.
 */
#include "tests/win32/ChildPrograms.h"
#include "tests/win32/Win32TestSupport.h"
#include "win32/platform/Dpi.h"
#include "win32/platform/WideText.h"
#include "win32/ui/MainWindow.h"
#include "window/WindowDescription.h"
#include "window/WindowPlacement.h"

#include <cstdlib>

using namespace zelvor;

namespace {

using MainWindowTest = LoadedWindow;
using namespace WindowDescription;

// The right and bottom edges of a RECT lie just outside it, so the differences are the size: edges
// 10, 20, 110, 70 become a place at 10, 20 of 100 x 50.
Rect rectOf(const RECT& r)
{
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

Rect childPlace(HWND child)
{
    RECT r;
    GetWindowRect(child, &r);
    // GetWindowRect answers in screen coordinates. Mapping the RECT as two points makes it
    // relative to the parent's client area, so the result does not change when the parent moves.
    MapWindowPoints(HWND_DESKTOP, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
    return rectOf(r);
}

TEST_F(MainWindowTest, hasTheTitleTheClientAreaTheButtonsAndTheIconsOfTheDescription)
{
    EXPECT_EQ(windowText(window()), toWide(title));
    RECT client;
    GetClientRect(window(), &client);
    EXPECT_EQ(client.right, clientWidth);
    EXPECT_EQ(client.bottom, clientHeight);
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(window(), GWL_STYLE));
    // Compared with the whole mask, not with zero, because WS_CAPTION is made of two bits and one
    // alone would not be a caption.
    for (DWORD wanted : {WS_CAPTION, WS_SYSMENU, WS_MINIMIZEBOX, WS_THICKFRAME})
        EXPECT_EQ(style & wanted, wanted) << std::hex << wanted;
    EXPECT_EQ(style & WS_MAXIMIZEBOX, 0u) << "the window must not be maximised";
    EXPECT_FALSE(GetWindow(window(), GW_OWNER)) << "an unowned window has a taskbar button";
    EXPECT_TRUE(SendMessageW(window(), WM_GETICON, ICON_BIG, 0));
    EXPECT_TRUE(SendMessageW(window(), WM_GETICON, ICON_SMALL, 0));
}

TEST_F(MainWindowTest, opensWithItsFrameCentredOnThePrimaryMonitor)
{
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY), &monitor);
    RECT frame;
    GetWindowRect(window(), &frame);
    const Rect placed = rectOf(frame);
    // The window's own size goes into the expected frame, so this checks the position alone,
    // against the whole monitor and not the part that a taskbar leaves free.
    EXPECT_EQ(placed, centredFrame(rectOf(monitor.rcMonitor), placed.width, placed.height));
}

TEST_F(MainWindowTest, showsTheSystemFaceColourWhereNoControlIs)
{
    const std::uint32_t face = GetSysColor(COLOR_BTNFACE);
    // A system colour holds red in its lowest byte, while Pixels holds blue there, so the outer
    // bytes change places: 0x112233 becomes 0x332211.
    const std::uint32_t faceRgb = ((face & 0xff) << 16) | (face & 0xff00) | ((face >> 16) & 0xff);
    // The column right of the 688 pixels of the canvas, and the rows between the canvas and the help line.
    const Pixels column = readPixels(window(), {688, 0, 1, 496});
    const Pixels rows = readPixels(window(), {330, 496, 100, 2});
    for (std::uint32_t pixel : column.rgb)
        ASSERT_EQ(pixel, faceRgb);
    for (std::uint32_t pixel : rows.rgb)
        ASSERT_EQ(pixel, faceRgb);
}

TEST_F(MainWindowTest, keepsEveryControlInItsDesignedPlaceAndOnlyTheTemplatesHidden)
{
    for (const ControlDescription& control : controls) {
        SCOPED_TRACE(std::string(control.name));
        EXPECT_EQ(game().controlPlace(control.control), designedPlace(control.control));
    }
    const auto visibleChildren = [this] {
        int count = 0;
        for (HWND child = GetWindow(window(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            count += IsWindowVisible(child) ? 1 : 0;
        return count;
    };
    EXPECT_EQ(visibleChildren(), 3) << "the canvas, the help line and the link";
}

TEST_F(MainWindowTest, movesNothingInsideWhenItIsResized)
{
    std::vector<std::pair<HWND, Rect>> before;
    for (HWND child = GetWindow(window(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        before.emplace_back(child, childPlace(child));
    // Without this, a missing child would just make the loops below check less.
    ASSERT_EQ(before.size(), controls.size());
    // The second size is narrower than the canvas, so controls that gave way to the frame would
    // show it.
    for (const SIZE size : {SIZE{900, 700}, SIZE{300, 200}}) {
        SetWindowPos(window(), nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER);
        pumpFor(50);
        for (const auto& [child, place] : before)
            EXPECT_EQ(childPlace(child), place);
        for (const ControlDescription& control : controls)
            EXPECT_EQ(game().controlPlace(control.control), designedPlace(control.control));
    }
}

// The game started on a monitor of 144 dpi (the scale Wine gives every monitor, from the user's
// settings): the window opens at one and a half times its size, and stays centred. Wine 8 reads the
// setting as each program starts; Wine 10 gives it to the monitors only as its session starts, which a
// program inside the session cannot do: there the end-to-end cases, which start the session again,
// scale the game.
TEST(MainWindowOnAScaledMonitor, opensAtTheMonitorsScale)
{
    using WineVersion = const char* (*)();
    // Only Wine's ntdll exports this function; on Windows the pointer is null and the case runs.
    const auto wineVersion = reinterpret_cast<WineVersion>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version")));
    if (wineVersion && std::atoi(wineVersion()) >= 10)
        GTEST_SKIP() << "Wine " << wineVersion() << " gives the monitors the user's dpi only as its session starts";
    HKEY desktop = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, KEY_SET_VALUE, &desktop), ERROR_SUCCESS);
    const DWORD dpi = 144;
    RegSetValueExW(desktop, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi), sizeof dpi);
    ChildProgram game(ChildName::game);
    const HWND window = game.waitForWindow(L"ZelvorBlocksWindow");
    // The setting must stay until the game's window exists, and it is removed before the first
    // check on the window, since a failed ASSERT leaves the function and would leave later
    // programs scaled.
    RegDeleteValueW(desktop, L"LogPixels");
    RegCloseKey(desktop);
    ASSERT_NE(window, nullptr);
    RECT client;
    GetClientRect(window, &client);
    // Windows counts 96 dpi as full size, so 144 asks for one and a half times the described size.
    EXPECT_EQ(client.right, scaled(clientWidth, dpi));
    EXPECT_EQ(client.bottom, scaled(clientHeight, dpi));
    // Posted, so that the test does not wait inside the other program's handling of the close.
    PostMessageW(window, WM_CLOSE, 0, 0);
    ASSERT_TRUE(game.waitForEnd());
    EXPECT_EQ(game.exitCode(), 0u);
}

} // namespace
