#include "tests/e2e/XHarness.h"

#include <X11/keysym.h>
#include <array>
#include <gtest/gtest.h>
#include <optional>

namespace {

using namespace std::chrono_literals;

// The window manager's close box on message boxes of every button set, as the platform shows them for
// any game: it answers as Cancel where there is one and as OK in a box with OK alone; elsewhere it does
// nothing, and the box waits for a button.
TEST(MessageBoxWindow, theCloseBoxAnswersOnlyWhereThereIsACancelButtonOrASingleOk)
{
    if (!e2e::XHarness::displayAvailable())
        GTEST_SKIP() << "DISPLAY is not set; the end-to-end tests need an X server";
    e2e::XHarness x;
    struct Case {
        int flags;
        std::optional<int> answer;
        e2e::KeySym keyAfterwards; // Where the box is still there: a button's key, and its code.
        int codeAfterwards;
    };
    constexpr std::array cases{
        Case{0, 0, 0, 0},
        Case{64, 0, 0, 0},
        Case{1, 1, 0, 0},
        Case{3, 1, 0, 0},
        Case{5, 1, 0, 0},
        Case{2, std::nullopt, XK_i, 4},
        Case{4, std::nullopt, XK_y, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        const pid_t probe = x.launch(MESSAGEBOX_PROBE, {std::to_string(c.flags)});
        const e2e::Window box = x.waitForClientWindow(probe);
        ASSERT_NE(box, e2e::NoWindow) << x.capturedStderr(probe);
        ASSERT_TRUE(x.activate(box));
        x.requestClose(box);
        ASSERT_TRUE(
            e2e::XHarness::waitUntil([&] { return x.capturedStdout(probe).find("close") != std::string::npos; }, 10s))
            << "the close request never arrived";
        if (!c.answer)
            x.tapKey(c.keyAfterwards);
        EXPECT_EQ(x.waitForExit(probe, 10s, e2e::ProcessRunner::OnTimeout::Terminate),
                  c.answer.value_or(c.codeAfterwards));
    }
}

} // namespace
