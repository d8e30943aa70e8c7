#include "win32/platform/TickTimer.h"
#include "tests/win32/Win32TestSupport.h"
#include "win32/platform/DesktopClock.h"

#include <vector>

using namespace zelvor;

namespace {

// A window of the test's own that takes the timer's posted messages, as the canvas does.
class TimerWindow {
public:
    explicit TimerWindow(const DesktopClock& clock)
        : m_clock(clock)
    {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = procedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"TickTimerTestWindow";
        RegisterClassW(&windowClass);
        m_window = CreateWindowExW(0, L"TickTimerTestWindow", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                   windowClass.hInstance, nullptr);
        SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        timer = std::make_unique<TickTimer>(clock, m_window, tickMessage);
    }
    ~TimerWindow()
    {
        timer.reset();
        DestroyWindow(m_window);
    }

    static constexpr UINT tickMessage = WM_APP + 7;
    std::unique_ptr<TickTimer> timer;
    int posted = 0;
    std::vector<std::int64_t> takenAt;
    std::function<void()> onTick;

private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        auto* self = reinterpret_cast<TimerWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (!self || message != tickMessage)
            return DefWindowProcW(window, message, wParam, lParam);
        ++self->posted;
        if (self->timer->takeTick()) {
            self->takenAt.push_back(self->m_clock.nowMs());
            if (self->onTick)
                self->onTick();
        }
        return 0;
    }
    const DesktopClock& m_clock;
    HWND m_window = nullptr;
};

TEST(TickTimer, firesInTheMillisecondItWasArmedForOrLaterWhateverTheRhythm)
{
    const DesktopClock clock;
    TimerWindow window(clock);
    std::vector<std::int64_t> armed;
    // A steady rhythm, a shorter and a longer spacing, and an arming replaced by an earlier one.
    const std::vector<int> spacings{10, 10, 5, 15, 10, 5, 5};
    window.onTick = [&] {
        if (window.takenAt.size() > spacings.size())
            return;
        armed.push_back(armed.back() + spacings[window.takenAt.size() - 1]);
        window.timer->startAt(armed.back() + 30);
        window.timer->startAt(armed.back());
    };
    armed.push_back(clock.nowMs() + 10);
    window.timer->startAt(armed.back());
    ASSERT_TRUE(pumpUntil([&] { return window.takenAt.size() == spacings.size() + 1; }));
    for (std::size_t i = 0; i < window.takenAt.size(); ++i)
        EXPECT_GE(window.takenAt[i], armed[i]) << "tick " << i << " came early";
}

TEST(TickTimer, isWokenEarlyWhenArmedForAnEarlierTimeAndPostsNothingOnceStopped)
{
    const DesktopClock clock;
    TimerWindow window(clock);
    window.timer->startAt(clock.nowMs() + 10'000);
    const std::int64_t soon = clock.nowMs() + 20;
    window.timer->startAt(soon);
    ASSERT_TRUE(pumpUntil([&] { return window.takenAt.size() == 1; }, 2000));

    window.timer->startAt(clock.nowMs() + 30);
    window.timer->stop();
    const int postedBefore = window.posted;
    pumpFor(150);
    EXPECT_EQ(window.posted, postedBefore) << "a stopped timer costs no wake-up";
    EXPECT_EQ(window.takenAt.size(), 1u);
}

TEST(TickTimer, aSteadyRhythmRepeatsByItselfUntilTheTickThatArmsNothing)
{
    // The ball's 10 ms, then a longer step, then the ball's again: armed one tick at a time as the canvas
    // does, the timer repeats the steady steps by itself, and the first tick that neither arms the next nor
    // stops the timer ends the repeats.
    const DesktopClock clock;
    TimerWindow window(clock);
    const std::vector<int> spacings{10, 10, 10, 10, 15, 10, 10, 10};
    std::vector<std::int64_t> armed{clock.nowMs() + 10};
    window.onTick = [&] {
        if (window.takenAt.size() > spacings.size())
            return;
        armed.push_back(armed.back() + spacings[window.takenAt.size() - 1]);
        window.timer->startAt(armed.back());
    };
    window.timer->startAt(armed.back());
    ASSERT_TRUE(pumpUntil([&] { return window.takenAt.size() == spacings.size() + 1; }));
    for (std::size_t i = 0; i < window.takenAt.size(); ++i)
        EXPECT_GE(window.takenAt[i], armed[i]) << "tick " << i << " came early";

    pumpFor(60);
    const int postedAfterTheRepeatsEnded = window.posted;
    pumpFor(100);
    EXPECT_EQ(window.posted, postedAfterTheRepeatsEnded) << "repeats nobody armed for";
    EXPECT_EQ(window.takenAt.size(), spacings.size() + 1);
}

// A clock a few milliseconds behind the one the waitable timer keeps, so that every wait ends before the
// millisecond it was armed for has begun by this clock.
class LaggingClock : public DesktopClock {
public:
    std::int64_t nowMs() const override { return DesktopClock::nowMs() - 3; }
};

TEST(TickTimer, aWaitThatEndsBeforeItsMillisecondWaitsOnInsteadOfLosingTheTick)
{
    const LaggingClock clock;
    TimerWindow window(clock);
    const std::int64_t armed = clock.nowMs() + 5;
    window.timer->startAt(armed);
    ASSERT_TRUE(pumpUntil([&] { return window.takenAt.size() == 1; }, 2000)) << "the tick was lost";
    EXPECT_GE(window.takenAt[0], armed);
}

TEST(TickTimer, reachesTheWindowInsideAMessageBoxsLoop)
{
    const DesktopClock clock;
    TimerWindow window(clock);
    window.onTick = [] {
        for (HWND box : openMessageBoxes())
            PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    };
    window.timer->startAt(clock.nowMs() + 200);
    MessageBoxW(nullptr, L"tick", L"tick", MB_OK | MB_TASKMODAL);
    EXPECT_EQ(window.takenAt.size(), 1u);
}

} // namespace
