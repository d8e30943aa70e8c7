/*
 * Drives the game's window with keyboard input and checks where the focus goes, which characters
 * are typed, which keys count as held and what closes the window. Effects arrive through the
 * message queue, so the tests pump messages until a condition holds, or for a fixed time where
 * nothing is meant to happen. The typing tests compare charInputs, which the fixture collects,
 * while the held-key tests ask the platform's HeldKeys.
 */
#include "core/Codes.h"
#include "tests/win32/Win32TestSupport.h"
#include "win32/platform/Platform.h"

#include <functional>

using namespace zelvor;

namespace {

using FocusAndKeys = LoadedWindow;

TEST_F(FocusAndKeys, theCanvasHasTheFocusOnceShownAndIsTheOnlyTabStop)
{
    EXPECT_EQ(createdCalls, 1);
    EXPECT_EQ(GetFocus(), canvas());
    int tabStops = 0;
    for (HWND child = GetWindow(window(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (GetWindowLongPtrW(child, GWL_STYLE) & WS_TABSTOP) {
            ++tabStops;
            EXPECT_EQ(child, canvas());
        }
    }
    EXPECT_EQ(tabStops, 1);
}

TEST_F(FocusAndKeys, tabAndShiftTabLeaveTheFocusOnTheCanvasAndTypeNothing)
{
    pressKey(VK_TAB);
    keyDown(VK_SHIFT);
    pressKey(VK_TAB);
    keyUp(VK_SHIFT);
    // No event tells that a key typed nothing, so the queue gets a fixed time to deliver a stray
    // character before the check.
    pumpFor(100);
    EXPECT_EQ(GetFocus(), canvas());
    EXPECT_TRUE(charInputs.empty());
}

TEST_F(FocusAndKeys, typedCharactersRaiseCharInputOncePerKeyRepeatAndOtherKeysNone)
{
    pressKey(VK_SPACE);
    pressKey('A');
    // A held key repeats: each repeat types its character again.
    keyDown(VK_SPACE);
    keyDown(VK_SPACE);
    keyDown(VK_SPACE);
    keyUp(VK_SPACE);
    for (WORD typesNothing : {VK_LEFT, VK_RIGHT, VK_UP, VK_F1, VK_SHIFT, VK_CONTROL})
        pressKey(typesNothing);
    // Space gives 32, A without Shift gives 'a', and the three presses of the held space give 32
    // each; letting it go adds nothing.
    const std::vector<int> expected{32, 'a', 32, 32, 32};
    EXPECT_TRUE(pumpUntil([&] { return charInputs.size() >= expected.size(); }));
    // The wait above stops as soon as five characters are there; pumping on lets a surplus sixth
    // arrive and fail the exact comparison.
    pumpFor(100);
    EXPECT_EQ(charInputs, expected);
}

TEST_F(FocusAndKeys, theCanvasHasTheFocusAgainWhenTheProgramIsActivatedAgain)
{
    OtherProgramWindow other;
    ASSERT_TRUE(other.activate());
    // Back by the desktop's window list, not by a click on the canvas, which would give it the focus
    // by itself.
    ASSERT_TRUE(activate(window()));
    EXPECT_TRUE(pumpUntil([this] { return GetFocus() == canvas(); }));
    pressKey(VK_SPACE);
    EXPECT_TRUE(pumpUntil([this] { return charInputs == std::vector<int>{32}; }));
}

TEST_F(FocusAndKeys, aKeyCountsAsHeldWhicheverWindowOfTheProgramHasTheFocus)
{
    const HeldKeys& keys = testPlatform().keys();
    keyDown(VK_LEFT);
    EXPECT_TRUE(pumpUntil([&] { return keys.isDown(VirtualKey::left); }));
    // Moves the focus from the canvas to its parent, so a key tracked only through the canvas's
    // own messages could be lost here.
    SetFocus(window());
    pumpFor(20);
    EXPECT_TRUE(keys.isDown(VirtualKey::left));
    EXPECT_FALSE(keys.isDown(VirtualKey::right));
    keyUp(VK_LEFT);
    EXPECT_TRUE(pumpUntil([&] { return !keys.isDown(VirtualKey::left); }));
}

TEST_F(FocusAndKeys, inTheGamesOwnLoopAKeyIsHeldFromTheMessageThatPressesItToTheOneThatLetsItGo)
{
    // The loop keeps what it read of the keyboard until it takes the next message.
    const HeldKeys& keys = testPlatform().keys();
    // Each value starts as the opposite of what is expected, so a step that never ran fails its
    // check. Each step reads before it changes the key: the second sees the press made by the
    // first, and the third the release made by the second.
    bool before = true;
    bool held = false;
    bool after = true;
    runTheGamesOwnLoop({[&] {
                            before = keys.isDown(VirtualKey::left);
                            keyDown(VK_LEFT);
                        },
                        [&] {
                            held = keys.isDown(VirtualKey::left);
                            keyUp(VK_LEFT);
                        },
                        [&] { after = keys.isDown(VirtualKey::left); }});
    EXPECT_FALSE(before);
    EXPECT_TRUE(held);
    EXPECT_FALSE(after);
}

TEST_F(FocusAndKeys, heldKeysAreReadAgainWhenTheProgramBecomesActive)
{
    const HeldKeys& keys = testPlatform().keys();
    xKeyDown("Left");
    ASSERT_TRUE(pumpUntil([&] { return keys.isDown(VirtualKey::left); }));

    // Away: no key counts as held. The left arrow is let go and the right one pressed while the other
    // program has the keyboard.
    OtherProgramWindow other;
    ASSERT_TRUE(other.activate());
    EXPECT_TRUE(pumpUntil([&] { return !keys.isDown(VirtualKey::left); }));
    xKeyUp("Left");
    xKeyDown("Right");
    pumpFor(50);

    ASSERT_TRUE(activate(window()));
    EXPECT_TRUE(pumpUntil([&] { return keys.isDown(VirtualKey::right); })) << "a key still held on return counts";
    // Checked only after the right key shows as held, which proves the keys were read again.
    // Earlier, left would be up merely because the program was away.
    EXPECT_FALSE(keys.isDown(VirtualKey::left)) << "a key let go while away is not left held";
    xKeyUp("Right");
    EXPECT_TRUE(pumpUntil([&] { return !keys.isDown(VirtualKey::right); }));
}

// Every way of closing the window, each on a window of its own.
struct ClosingWay {
    // Also ends the name of the generated test, so GoogleTest needs it unique and free of spaces
    // and punctuation.
    const char* name;
    std::function<void(HWND)> close;
    // GoogleTest finds this by its name and prints the way's name in place of the raw bytes of the
    // struct.
    friend void PrintTo(const ClosingWay& way, std::ostream* out) { *out << way.name; }
};

class ClosingTheWindow : public LoadedWindow, public ::testing::WithParamInterface<ClosingWay> {};

TEST_P(ClosingTheWindow, closesItAndTypesNothing)
{
    GetParam().close(window());
    EXPECT_TRUE(pumpUntil([this] { return !game().isOpen(); }));
    // Esc has a character code of its own, 27, which must not reach the game as typed input.
    EXPECT_TRUE(charInputs.empty());
}

INSTANTIATE_TEST_SUITE_P(
    EveryWay, ClosingTheWindow,
    ::testing::Values(ClosingWay{"Esc", [](HWND) { pressKey(VK_ESCAPE); }},
                      ClosingWay{"AltF4",
                                 [](HWND) {
                                     // F4 has to go down while Alt is held, or Windows does not
                                     // take it as the command to close.
                                     keyDown(VK_MENU);
                                     pressKey(VK_F4);
                                     keyUp(VK_MENU);
                                 }},
                      ClosingWay{"SystemMenu", [](HWND window) { PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0); }},
                      ClosingWay{"CloseRequest", [](HWND window) { PostMessageW(window, WM_CLOSE, 0, 0); }}),
    [](const ::testing::TestParamInfo<ClosingWay>& info) { return info.param.name; });

} // namespace
