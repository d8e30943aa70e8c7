/*
 * Checks the home page link and the help line in the real window: hover colour, cursor, mouse
 * capture, opening through the shell, and where the text is drawn. Before the window is set up,
 * the fixture points the system's http association at this executable's recordAddress child and
 * passes it the path of a file through an environment variable. A press on the link thus ends as a
 * line in that file, which openedAddresses reads back. The association belongs to the whole
 * machine, so TearDown writes the earlier value back.
 */
#include "tests/win32/ChildPrograms.h"
#include "tests/win32/Win32TestSupport.h"
#include "win32/ui/LinkLabel.h"
#include "win32/ui/UnclippedLabel.h"
#include "window/WindowDescription.h"

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace zelvor;

namespace {

// The window, with web pages opened by a recorder of this program's own that the system's association
// for web addresses names, as a browser's installer names the browser.
class LinkAndLabel : public LoadedWindow {
protected:
    void SetUp() override
    {
        wchar_t folder[MAX_PATH]{};
        GetTempPathW(MAX_PATH, folder);
        // The process id keeps test runs at the same time apart, and deleting the file keeps a
        // leftover from an earlier process with the same id from being read as a result.
        m_opened = std::wstring(folder) + L"zelvor-opened-" + std::to_wstring(GetCurrentProcessId()) + L".txt";
        DeleteFileW(m_opened.c_str());
        // Set in this process's own environment, which the processes started from it inherit.
        SetEnvironmentVariableW(openedAddressesVariable, m_opened.c_str());
        wchar_t executable[MAX_PATH]{};
        GetModuleFileNameW(nullptr, executable, MAX_PATH);
        // The quotes keep a path with spaces in one piece; the shell puts the address in place of
        // %1.
        const std::wstring command = L"\"" + std::wstring(executable) + L"\" --child=recordAddress \"%1\"";
        RegCreateKeyExW(HKEY_LOCAL_MACHINE, associationKey, 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr,
                        &m_association, nullptr);
        // The first query asks only for the size in bytes, the second fetches the value. The size
        // covers the stored terminating null: three letters take 8 bytes and make a string of 4
        // characters, the last one null.
        DWORD size = 0;
        if (RegQueryValueExW(m_association, nullptr, nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS) {
            m_associationBefore.resize(size / sizeof(wchar_t));
            RegQueryValueExW(m_association, nullptr, nullptr, nullptr,
                             reinterpret_cast<BYTE*>(m_associationBefore.data()), &size);
        }
        setAssociation(command);
        LoadedWindow::SetUp();
    }
    void TearDown() override
    {
        LoadedWindow::TearDown();
        // Passing c_str() builds a string that stops at the null kept in m_associationBefore, so
        // setAssociation does not write two of them.
        setAssociation(m_associationBefore.c_str());
        RegCloseKey(m_association);
        DeleteFileW(m_opened.c_str());
    }

    void setAssociation(const std::wstring& command)
    {
        // The registry wants the size in bytes with the terminating null: 10 characters give 22
        // bytes.
        RegSetValueExW(m_association, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                       static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
    }

    static constexpr const wchar_t* associationKey = L"Software\\Classes\\http\\shell\\open\\command";
    HKEY m_association = nullptr;
    std::wstring m_associationBefore;

    std::string openedAddresses() const
    {
        // Until the recorder has written something the file does not exist; copying from the
        // unopened stream then adds nothing and the result is empty, which the tests wait on.
        std::stringstream text;
        text << std::ifstream(std::filesystem::path(m_opened)).rdbuf();
        return text.str();
    }

    // A point of the window's client area on the screen.
    POINT onScreen(int x, int y) const
    {
        POINT point{x, y};
        ClientToScreen(window(), &point);
        return point;
    }

    int pixelsOfColour(HWND control, std::uint32_t rgb)
    {
        RECT area;
        GetClientRect(control, &area);
        const Pixels pixels = readPixels(control, {0, 0, area.right, area.bottom});
        // Only exact matches count, so pixels blended at the edge of a letter are left out.
        return static_cast<int>(std::count(pixels.rgb.begin(), pixels.rgb.end(), rgb));
    }

    std::wstring m_opened;
};

constexpr std::uint32_t hoverRgb = 0x0a246a;

TEST_F(LinkAndLabel, theLinkTakesTheHoverColourTheHandAndTheCaptureWhileThePointerIsOverIt)
{
    LinkLabel& link = *game().homeLink();
    moveMouseTo(onScreen(600, 505));
    ASSERT_TRUE(pumpUntil([&] { return link.isHovered(); }));
    EXPECT_EQ(GetCapture(), link.handle());
    EXPECT_EQ(GetCursor(), game().linkCursor());
    ICONINFO cursor{};
    ASSERT_TRUE(GetIconInfo(game().linkCursor(), &cursor));
    // GetIconInfo hands out copies of the cursor's bitmaps, which the caller must delete; the
    // cursor itself stays the game's.
    DeleteObject(cursor.hbmColor);
    DeleteObject(cursor.hbmMask);
    EXPECT_EQ(cursor.xHotspot, 6u);
    EXPECT_EQ(cursor.yHotspot, 1u);
    // The hover state changes before the link is painted again, so the colour is waited for.
    EXPECT_TRUE(pumpUntil([&] { return pixelsOfColour(link.handle(), hoverRgb) > 0; }));

    moveMouseTo(onScreen(300, 300));
    ASSERT_TRUE(pumpUntil([&] { return !link.isHovered(); }));
    EXPECT_NE(GetCapture(), link.handle());
    EXPECT_TRUE(pumpUntil([&] { return pixelsOfColour(link.handle(), hoverRgb) == 0; }));
    EXPECT_GT(pixelsOfColour(link.handle(), 0x000000), 0) << "black again, as normal and visited";
}

TEST_F(LinkAndLabel, aLeftPressAnywhereOnTheVisibleBoxOpensTheHomePageThroughTheShell)
{
    // Near the box's left end, well away from the centred text.
    moveMouseTo(onScreen(440, 512));
    ASSERT_TRUE(pumpUntil([this] { return game().homeLink()->isHovered(); }));
    pressLeftButton();
    // The address comes from another process that the shell must start first, so this wait has a
    // limit of its own.
    ASSERT_TRUE(pumpUntil([this] { return !openedAddresses().empty(); }, 10000));
    EXPECT_EQ(openedAddresses(), std::string(WindowDescription::homeAddress) + "\n");
    EXPECT_TRUE(game().homeLink()->isVisited());
    EXPECT_EQ(GetFocus(), canvas());
}

TEST_F(LinkAndLabel, aLinkThatNothingCanOpenShowsNothingAndIsNotVisited)
{
    // Replaces the recorder by a program that does not exist; TearDown restores the value saved in
    // SetUp, whatever is set here.
    setAssociation(L"Z:\\nowhere\\no-browser.exe \"%1\"");
    moveMouseTo(onScreen(600, 505));
    ASSERT_TRUE(pumpUntil([this] { return game().homeLink()->isHovered(); }));
    pressLeftButton();
    pumpFor(500);
    EXPECT_FALSE(game().homeLink()->isVisited());
    EXPECT_TRUE(openMessageBoxes().empty()) << "no error box for the player";
    EXPECT_TRUE(game().isOpen());
}

TEST_F(LinkAndLabel, theHelpLineIsBlackLeftAlignedWholeAndCentredOnItsBoxAndTakesNoClick)
{
    const UnclippedLabel& label = *game().label();
    RECT area;
    GetClientRect(label.handle(), &area);
    const Pixels pixels = readPixels(label.handle(), {0, 0, area.right, area.bottom});
    // The bounds start inside out, so the first text pixel sets all four. If nothing is drawn,
    // black stays 0 and the first check fails.
    int left = area.right;
    int right = -1;
    int top = area.bottom;
    int bottom = -1;
    int black = 0;
    // The corner pixel is taken as the background; every pixel that differs from it counts as
    // text.
    const std::uint32_t face = pixels.at(0, 0);
    for (int y = 0; y < pixels.height; ++y) {
        for (int x = 0; x < pixels.width; ++x) {
            if (pixels.at(x, y) == face)
                continue;
            black += pixels.at(x, y) == 0 ? 1 : 0;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    EXPECT_GT(black, 20);
    EXPECT_LE(left, 2) << "left-aligned on its box";
    EXPECT_LT(right, area.right - 1) << "the whole line shows";
    RECT window;
    GetWindowRect(label.handle(), &window);
    // Treats the rectangle as two points and turns both from screen coordinates into those of the
    // window's client area.
    MapWindowPoints(HWND_DESKTOP, this->window(), reinterpret_cast<POINT*>(&window), 2);
    // Both rows are inclusive, hence the 1: rows 3 to 12 have their middle at 8. The box's middle
    // is 498 + 8 = 506, so 503.5 to 508.5 passes.
    const double textMiddle = window.top + (top + bottom + 1) / 2.0;
    EXPECT_NEAR(textMiddle, 498 + 16 / 2.0, 2.5) << "centred on the box from top to bottom";

    moveMouseTo(onScreen(20, 505));
    pressLeftButton();
    pumpFor(100);
    EXPECT_EQ(GetFocus(), canvas());
    EXPECT_TRUE(openedAddresses().empty());
}

} // namespace
