/*
 * Opens real message boxes and checks their answers, modality, font and text width, and that the
 * canvas goes on stepping while another message loop runs. showMessageBox returns only once its
 * box is closed, so a test first arms an action with whenABoxOpens; a timer runs it inside the
 * box's loop, where it looks at the box and gets it closed. What it saw comes back in variables
 * captured by reference, which are checked after showMessageBox returns. Only one action can be
 * armed at a time.
 */
#include "win32/platform/MessageBox.h"
#include "canvas/SpriteCanvas.h"
#include "core/Codes.h"
#include "tests/win32/Win32TestSupport.h"
#include "win32/platform/UiFont.h"
#include "win32/platform/WideText.h"
#include "win32/ui/CanvasWidget.h"

#include <array>
#include <functional>
#include <utility>

using namespace zelvor;

namespace {

// Runs the action on the next message box that opens, from inside the box's own loop.
std::function<void(HWND)> g_whenOpen;

// Call this before opening the box. The timer belongs to no window, so whichever loop dispatches
// this thread's messages runs it, the box's own included, every 20 ms until a box is found. The
// action must close the box or arrange for that, or showMessageBox does not return.
void whenABoxOpens(std::function<void(HWND)> action)
{
    // Kept in a global because a timer callback is a plain function pointer and cannot capture the
    // action.
    g_whenOpen = std::move(action);
    SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR timer, DWORD) {
        const std::vector<HWND> boxes = openMessageBoxes();
        if (boxes.empty() || !g_whenOpen)
            return;
        // The timer is stopped and g_whenOpen emptied before the action runs, so an action that
        // pumps messages is not started a second time.
        KillTimer(nullptr, timer);
        std::exchange(g_whenOpen, nullptr)(boxes.front());
    });
}

void pressButton(HWND box, int button)
{
    // Posted rather than sent, so the caller's action finishes before the box handles the press.
    // The message has the form of a real click: button id, notification code and button handle.
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, button)));
}

// Presses OK on every open box once the box's loop has run for a while.
void dismissBoxesAfter300Ms()
{
    // Returns at once, so the box's loop keeps running meanwhile. The callback stops its own
    // timer, which would otherwise fire every 300 ms.
    SetTimer(nullptr, 0, 300, [](HWND, UINT, UINT_PTR timer, DWORD) {
        KillTimer(nullptr, timer);
        for (HWND open : openMessageBoxes())
            pressButton(open, IDOK);
    });
}

using MessageBoxes = LoadedWindow;

TEST_F(MessageBoxes, answerWithTheCodeOfTheButtonThatClosedThem)
{
    // The flags to open the box with, the Windows id of the button to press, and the game's own
    // code expected as the answer.
    struct Case {
        int flags;
        int button;
        int code;
    };
    constexpr std::array cases{
        Case{MessageBoxFlags::ok | MessageBoxFlags::iconInformation, IDOK, MessageBoxButton::ok},
        Case{MessageBoxFlags::okCancel, IDCANCEL, MessageBoxButton::cancel},
        Case{MessageBoxFlags::abortRetryIgnore, IDABORT, MessageBoxButton::abort},
        Case{MessageBoxFlags::abortRetryIgnore, IDRETRY, MessageBoxButton::retry},
        Case{MessageBoxFlags::abortRetryIgnore, IDIGNORE, MessageBoxButton::ignore},
        Case{MessageBoxFlags::yesNoCancel, IDYES, MessageBoxButton::yes},
        Case{MessageBoxFlags::yesNo, IDNO, MessageBoxButton::no},
        Case{MessageBoxFlags::retryCancel, IDRETRY, MessageBoxButton::retry},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        std::wstring caption;
        // Declared anew for each case, so a button found in an earlier box cannot pass for this
        // one.
        bool hadButton = false;
        whenABoxOpens([&](HWND box) {
            caption = windowText(box);
            hadButton = GetDlgItem(box, c.button) != nullptr;
            pressButton(box, c.button);
        });
        EXPECT_EQ(showMessageBox("游戏结束", c.flags, "提示："), c.code);
        EXPECT_EQ(caption, L"提示：");
        EXPECT_TRUE(hadButton);
    }
}

TEST_F(MessageBoxes, aTaskModalBoxBelongsToNoWindowAndDisablesTheProgramsWindowsWhileOpen)
{
    // These two start with values that the checks reject, so an action that never ran cannot pass.
    bool windowEnabled = true;
    HWND owner = window();
    LONG_PTR extendedStyle = 0;
    whenABoxOpens([&](HWND box) {
        // Has to be read while the box is open, since the window is enabled again once the box is
        // gone.
        windowEnabled = IsWindowEnabled(window());
        owner = GetWindow(box, GW_OWNER);
        extendedStyle = GetWindowLongPtrW(box, GWL_EXSTYLE);
        pressButton(box, IDOK);
    });
    showMessageBox("游戏结束", MessageBoxFlags::iconInformation, "提示：");
    EXPECT_FALSE(windowEnabled);
    EXPECT_EQ(owner, nullptr);
    EXPECT_FALSE(extendedStyle & WS_EX_TOPMOST);
    EXPECT_TRUE(IsWindowEnabled(window())) << "enabled again once the box is gone";
}

// Without waiting for the window manager to give the window the focus again, which it may do late or not at
// all: Esc, which only the focused window hears, must close the window at once.
TEST_F(MessageBoxes, theGamesBoxLeavesTheWindowActiveWithItsCanvasFocusedOnceItIsGone)
{
    whenABoxOpens([](HWND box) { pressButton(box, IDOK); });
    game().showMessageBox("游戏结束", MessageBoxFlags::iconInformation, "提示：");

    // No messages are pumped between the call and these checks, so the call itself must have
    // restored activation and focus before returning.
    EXPECT_EQ(GetActiveWindow(), window());
    EXPECT_EQ(GetFocus(), canvas());
}

TEST_F(MessageBoxes, aSystemModalBoxStaysOnTopOfEverything)
{
    // The kinds of modality are separate bits, and a system-modal box must not carry the
    // task-modal one as well.
    EXPECT_EQ(messageBoxStyle(MessageBoxFlags::systemModal) & MB_TASKMODAL, 0u);
    LONG_PTR extendedStyle = 0;
    whenABoxOpens([&](HWND box) {
        extendedStyle = GetWindowLongPtrW(box, GWL_EXSTYLE);
        pressButton(box, IDOK);
    });
    showMessageBox("游戏结束", MessageBoxFlags::systemModal, "提示：");
    EXPECT_TRUE(extendedStyle & WS_EX_TOPMOST);
}

TEST_F(MessageBoxes, showTheirChineseTextWholeInAFontThatDrawsEveryCharacter)
{
    const std::wstring text = L"游戏结束，官方网站zelvor.example";
    bool drawsAll = false;
    std::wstring face;
    int needed = 0;
    int shown = 0;
    whenABoxOpens([&](HWND box) {
        for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            // The box's icon and button are children too; only the control that holds exactly this
            // text is measured.
            if (windowText(child) != text)
                continue;
            // The font still belongs to the control, so it is not deleted here.
            const auto font = reinterpret_cast<HFONT>(SendMessageW(child, WM_GETFONT, 0, 0));
            LOGFONTW description{};
            GetObjectW(font, sizeof description, &description);
            drawsAll = drawsEveryCharacter(description, text);
            face = description.lfFaceName;
            const HDC dc = GetDC(child);
            // A fresh device context has the system font, so the control's own is selected for
            // measuring, and the former one goes back before the release.
            const HGDIOBJ before = SelectObject(dc, font);
            SIZE extent{};
            GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
            SelectObject(dc, before);
            ReleaseDC(child, dc);
            RECT area;
            GetClientRect(child, &area);
            // The width the text needs on one line against the width of the control, whose client
            // area starts at 0. If no child matched, needed stays 0 and the check that it is
            // positive fails.
            needed = extent.cx;
            shown = area.right;
        }
        pressButton(box, IDOK);
    });
    showMessageBox(toUtf8(text), MessageBoxFlags::iconInformation, "提示：");
    EXPECT_TRUE(drawsAll) << toUtf8(face);
    EXPECT_GT(needed, 0);
    EXPECT_GE(shown, needed) << "the line shows whole";
}

// Gives the canvas a ball that moves by itself, so each timer tick that gets through shows both in
// stepsTaken and in the ball's position.
class TicksDuringABox : public LoadedWindow {
protected:
    void whenCreated(const WindowCreated& created) override
    {
        SpriteCanvas& canvas = created.canvas;
        m_ball = canvas.createSprite(created.templates.at(Control::BallTemplate), 300, 200);
        // Heading 90 is to the right, so the ball's left edge grows as it moves.
        canvas.setSpriteHeading(m_ball, 90);
        canvas.startAutoForward(m_ball, 1, 10);
    }
    SpriteId m_ball = 0;
};

TEST_F(TicksDuringABox, keepArrivingWhileTheBoxRunsItsOwnLoop)
{
    SpriteCanvas& canvas = game().canvasWidget()->canvas();
    std::uint64_t stepsBefore = 0;
    std::uint64_t stepsWhileOpen = 0;
    whenABoxOpens([&](HWND) {
        // Read inside the box's loop, so steps taken while the box was still opening do not count.
        stepsBefore = canvas.stepsTaken();
        // Still inside the box's loop: wait there for steps, then dismiss it.
        dismissBoxesAfter300Ms();
    });
    const int leftBefore = canvas.spriteLeft(m_ball);
    showMessageBox("游戏结束", MessageBoxFlags::iconInformation, "提示：");
    stepsWhileOpen = canvas.stepsTaken() - stepsBefore;
    // The box stays open about 300 ms, some 30 steps at one every 10 ms; asking for more than 5
    // leaves room for a slow machine.
    EXPECT_GT(stepsWhileOpen, 5u);
    EXPECT_GT(canvas.spriteLeft(m_ball), leftBefore);
}

// The game's own loop waits on the canvas's timer itself; a loop that runs inside it knows nothing of
// that timer, and must get the ticks all the same. Each phase lasts 100 ms or more, ten steps.
TEST_F(TicksDuringABox, keepArrivingBeforeInsideAndAfterABoxOpenedFromTheGamesOwnLoop)
{
    SpriteCanvas& canvas = game().canvasWidget()->canvas();
    const std::uint64_t atStart = canvas.stepsTaken();
    std::uint64_t beforeTheBox = 0;
    std::uint64_t afterTheBox = 0;
    // The single step splits the run into three phases: the game's loop up to this step, the box's
    // loop, and the game's loop again until it ends.
    runTheGamesOwnLoop({[&] {
        beforeTheBox = canvas.stepsTaken();
        whenABoxOpens([](HWND) { dismissBoxesAfter300Ms(); });
        showMessageBox("游戏结束", MessageBoxFlags::iconInformation, "提示：");
        afterTheBox = canvas.stepsTaken();
    }});
    EXPECT_GT(beforeTheBox - atStart, 5u) << "in the game's own loop";
    // At least 300 ms pass in the box, about 30 steps, so this bound is higher than those of the
    // shorter phases.
    EXPECT_GT(afterTheBox - beforeTheBox, 15u) << "in the box's loop";
    EXPECT_GT(canvas.stepsTaken() - afterTheBox, 5u) << "back in the game's own loop";
}

TEST_F(TicksDuringABox, keepArrivingWhileTheSystemRunsItsLoopForMovingTheWindow)
{
    SpriteCanvas& canvas = game().canvasWidget()->canvas();
    std::uint64_t whileMoving = 0;
    runTheGamesOwnLoop({[&] {
        // The system's loop for moving a window starts and ends with these messages, and dispatches
        // what comes in between.
        SendMessageW(window(), WM_ENTERSIZEMOVE, 0, 0);
        const std::uint64_t before = canvas.stepsTaken();
        // Plays the part of the system's loop, dispatching messages between the two notices. At 10
        // ms a step, 200 ms give about 20 steps, of which more than 10 must arrive.
        pumpFor(200);
        whileMoving = canvas.stepsTaken() - before;
        SendMessageW(window(), WM_EXITSIZEMOVE, 0, 0);
    }});
    EXPECT_GT(whileMoving, 10u);
}

} // namespace
