/*
 * Runs the game as a separate process and checks from outside how it ends. Each test waits for a
 * window by its class, posts it the message a player's action would cause, and reads the exit code
 * and output only after waitForEnd has succeeded, because the output is collected once the child
 * has ended.
 */
#include "tests/win32/ChildPrograms.h"
#include "tests/win32/Win32TestSupport.h"

using namespace zelvor;

namespace {

int linesOf(const std::string& text, std::string_view line)
{
    int count = 0;
    for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
        ++count;
    return count;
}

TEST(Ending, closingTheWindowEndsWithStatusZeroAndRunsTheEndHookOnce)
{
    ChildProgram game(ChildName::game);
    const HWND window = game.waitForWindow(L"ZelvorBlocksWindow");
    ASSERT_NE(window, nullptr);
    PostMessageW(window, WM_CLOSE, 0, 0);
    ASSERT_TRUE(game.waitForEnd());
    EXPECT_EQ(game.exitCode(), 0u);
    EXPECT_EQ(linesOf(game.output(), endHookLine), 1) << game.output();
}

TEST(Ending, aFatalErrorShowsTheErrorBoxThenEndsWithStatusMinusOneWithoutTheEndHook)
{
    ChildProgram game(ChildName::fatalDuringGame);
    const HWND box = game.waitForWindow(L"#32770");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(windowText(box), L"错误");
    std::wstring text;
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        // The box's icon and button are child windows too, so the message is picked out by its
        // content.
        if (windowText(child).find(L"运行时出错") != std::wstring::npos)
            text = windowText(child);
    }
    EXPECT_EQ(text, L"运行时出错!\r\n\r\n错误信息：不能求余数于零\r\n");
    EXPECT_NE(GetDlgItem(box, IDOK), nullptr);
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    ASSERT_TRUE(game.waitForEnd());
    // Status -1 read as an unsigned DWORD.
    EXPECT_EQ(game.exitCode(), 0xffffffffu);
    EXPECT_EQ(linesOf(game.output(), endHookLine), 0);
}

} // namespace
