/*
 * Tries the X harness on xmessage before anything is concluded from it about the game: finding a
 * window by process id, reading title, geometry, pixels and cursor, sending keys, clicks and close
 * requests, and collecting exit status and output. SetUp gives each test a new harness, or skips
 * the test when there is no display or no xmessage. A test then starts the program with
 * launchMessage and passes the process id to windowOf, whose window the harness calls work on.
 */
#include "tests/e2e/XHarness.h"

#include <X11/keysym.h>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <stdexcept>
#include <unistd.h>

namespace {

using e2e::NoWindow;
using e2e::ProcessRunner;
using e2e::Rect;
using e2e::Window;
using e2e::XHarness;
using std::chrono::seconds;

// These must stay equal to the -bg and -fg colours in launchMessage. Pixels are compared as whole
// values, so the harness has to deliver them as red, green and blue with the top byte zero.
constexpr std::uint32_t Background = 0x3366cc;
constexpr std::uint32_t Foreground = 0xffffff;

bool onPath(const std::string& program)
{
    const char* path = std::getenv("PATH");
    std::string directories = path ? path : "";
    std::size_t start = 0;
    // For "/bin:/usr/bin", 13 characters long, the entries end at 4 and 13, and start then becomes
    // 14, which ends the loop. The last entry has no colon after it: find gives npos there, and
    // min cuts that down to the length.
    while (start <= directories.size()) {
        std::size_t end = std::min(directories.find(':', start), directories.size());
        if (::access((directories.substr(start, end - start) + "/" + program).c_str(), X_OK) == 0) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

// The harness is proved on xmessage, a small program that every X installation has, in colours chosen so
// that its pixels can be told apart: white text on blue.
class HarnessSelfTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip returns from SetUp and the test body does not run, so harness() is not reached
        // while m_harness is still empty.
        if (!XHarness::displayAvailable()) {
            GTEST_SKIP() << "DISPLAY is not set; the end-to-end tests need an X server";
        }
        if (!onPath("xmessage")) {
            GTEST_SKIP() << "xmessage is not installed";
        }
        m_harness.emplace();
    }

    XHarness& harness() { return *m_harness; }

    pid_t launchMessage(const std::vector<std::string>& buttons)
    {
        // The first test relies on this position and title. With -print xmessage writes the label
        // of the chosen button to standard output, which the exit test reads back.
        std::vector<std::string> args{"-geometry", "+100+100", "-title",  "harness hello", "-bg",
                                      "#3366cc",   "-fg",      "#ffffff", "-print"};
        // Options have to come before the message text, which is the last argument. An empty list
        // leaves xmessage with its default button.
        args.insert(args.end(), buttons.begin(), buttons.end());
        args.push_back("hello there");
        return harness().launch("xmessage", args);
    }

    Window windowOf(pid_t pid)
    {
        Window window = harness().waitForClientWindow(pid, seconds(10));
        if (window == NoWindow) {
            // This records a failure without stopping the test, so callers still have to assert
            // that they were given a window.
            ADD_FAILURE() << "no window for xmessage; it said: " << harness().capturedStderr(pid);
        }
        return window;
    }

private:
    std::optional<XHarness> m_harness;
};

TEST_F(HarnessSelfTest, findsAWindowByPidAndReadsItsTitleGeometryAndPixels)
{
    pid_t pid = launchMessage({});
    Window window = windowOf(pid);
    ASSERT_NE(window, NoWindow);

    EXPECT_EQ(harness().windowPid(window), pid);
    EXPECT_EQ(harness().title(window), "harness hello");

    // The window manager places the frame at the requested position and draws a title bar above the client.
    Rect client = harness().clientRect(window);
    Rect frame = harness().frameRect(window);
    EXPECT_EQ(frame.x, 100);
    EXPECT_EQ(frame.y, 100);
    EXPECT_TRUE(frame.contains(client));
    EXPECT_GT(client.y, frame.y);
    EXPECT_TRUE(harness().screenRect().contains(frame));

    // The corner is clear of the text, so it shows the plain background. The position counts from
    // the client area, not from the frame.
    EXPECT_EQ(harness().pixel(window, 1, 1), Background);
    e2e::Image image = harness().grab(window);
    ASSERT_EQ(image.width, client.width);
    ASSERT_EQ(image.height, client.height);
    EXPECT_GT(std::ranges::count(image.pixels, Background), image.width * image.height / 2);
    EXPECT_GT(std::ranges::count(image.pixels, Foreground), 0) << "the text should show in white";
    // One column more than the client area has: the harness must refuse such a rectangle, not
    // return a narrower picture.
    EXPECT_THROW(harness().grab(window, {0, 0, client.width + 1, 1}), std::runtime_error);

    EXPECT_TRUE(harness().windowAllowsMaximize(window)) << "xmessage can be resized freely";
    EXPECT_TRUE(harness().hasIcon(window));
}

TEST_F(HarnessSelfTest, inputReachesTheWindowAndItsExitStatusIsReported)
{
    // Where the only button is: the white label text in the lower half, below the message.
    const auto buttonCentre = [this](Window window) {
        e2e::Image image = harness().grab(window);
        // The bounds start inside out, so the first white pixel sets all four. Label pixels from x
        // 40 to 51 and y 60 to 67 give the centre (45, 63), rounded down.
        int left = image.width, right = -1, top = image.height, bottom = -1;
        for (int y = image.height / 2; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) {
                if (image.at(x, y) == Foreground) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        }
        return std::pair{(left + right) / 2, (top + bottom) / 2};
    };
    struct Case {
        const char* how;
        std::vector<std::string> buttons;
        std::function<void(XHarness&, Window)> close;
        // For a button this is the number after the colon in its definition: "yes:3" makes
        // xmessage exit with 3.
        int exitStatus;
        std::string printed;
    };
    // xmessage prints the label of a clicked button only; keys and the window manager leave stdout empty.
    const std::vector<Case> cases{
        {"Return on the default button",
         {"-buttons", "yes:3,no:4", "-default", "yes"},
         [](XHarness& h, Window) { h.tapKey(XK_Return); },
         3,
         ""},
        {"a click on the button",
         {"-buttons", "no:4"},
         [&](XHarness& h, Window w) {
             // The picture was taken of the whole client area, so its coordinates serve as they
             // are for a click in the window.
             auto [x, y] = buttonCentre(w);
             h.clickAt(w, x, y);
         },
         4,
         "no\n"},
        // xmessage leaves with 1 when the window manager closes it.
        {"Alt+F4 to the window manager",
         {},
         [](XHarness& h, Window) {
             h.tapKeyCombo({XK_Alt_L, XK_F4});
         },
         1,
         ""},
        {"a close request", {}, [](XHarness& h, Window w) { h.requestClose(w); }, 1, ""},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.how);
        pid_t pid = launchMessage(test.buttons);
        Window window = windowOf(pid);
        ASSERT_NE(window, NoWindow);
        // tapKey and tapKeyCombo name no window: what they type goes wherever the focus is, so the
        // window must have it first.
        ASSERT_TRUE(harness().activate(window));
        EXPECT_EQ(harness().focusedWindow(), window);

        harness().movePointerTo(window, 5, 6);
        Rect client = harness().clientRect(window);
        // A place in the window becomes a place on the screen by adding the client area's origin:
        // with the client at (101, 120) the pointer should be at (106, 126). The two offsets
        // differ so that swapped axes would show.
        EXPECT_EQ(harness().pointerPosition(), std::pair(client.x + 5, client.y + 6));

        test.close(harness(), window);
        // If the window did not close, xmessage is ended after five seconds, so it does not stand
        // in the way of the next case. The output is read only after this wait, when nothing more
        // can be added to it.
        EXPECT_EQ(harness().waitForExit(pid, seconds(5), ProcessRunner::OnTimeout::Terminate), test.exitStatus);
        EXPECT_EQ(harness().capturedStdout(pid), test.printed);
    }
}

TEST_F(HarnessSelfTest, theCursorImageFollowsThePointer)
{
    pid_t pid = launchMessage({});
    Window window = windowOf(pid);
    ASSERT_NE(window, NoWindow);

    // The root window shows the plain arrow; xmessage's text area sets a cursor of its own.
    harness().movePointer(harness().screenRect().width - 5, harness().screenRect().height - 5);
    e2e::CursorImage overRoot = harness().cursorImage();
    harness().movePointerTo(window, 10, 10);
    e2e::CursorImage overText = harness().cursorImage();

    EXPECT_GT(overRoot.image.width, 0);
    // The hot spot is a position within the cursor's picture, so it must be less than the width.
    EXPECT_LT(overRoot.xHot, overRoot.image.width);
    // The serial shows that another cursor is in force, and the pixels show that its picture was
    // read afresh too.
    EXPECT_NE(overRoot.serial, overText.serial);
    EXPECT_NE(overRoot.image.pixels, overText.image.pixels);
}

} // namespace
