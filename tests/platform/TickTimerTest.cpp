#include "qt/platform/TickTimer.h"
#include "qt/platform/DesktopClock.h"

#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <vector>

using namespace zelvor;

namespace {

// Runs the event loop until the condition holds or a second has passed.
bool runUntil(const std::function<bool()>& condition)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (condition())
            loop.quit();
    });
    QTimer::singleShot(1000, &loop, &QEventLoop::quit);
    poll.start(1);
    loop.exec();
    return condition();
}

TEST(TickTimer, firesInTheMillisecondItWasArmedForOrLaterWhateverTheRhythm)
{
    // A steady rhythm (which the system timer repeats by itself), a shorter and a longer step, a time
    // armed over a later one, and the steady rhythm again.
    struct Step {
        int spacingMs;
        bool laterTimeArmedFirst;
    };
    constexpr std::array steps{Step{10, false}, Step{10, false}, Step{10, false}, Step{5, false},
                               Step{15, true},  Step{10, false}, Step{10, false}};
    const DesktopClock clock;
    std::vector<std::int64_t> armed{clock.nowMs() + 10};
    std::vector<std::int64_t> firedAt;
    TickTimer* timer = nullptr;
    TickTimer steadyTimer(clock, [&] {
        firedAt.push_back(clock.nowMs());
        if (firedAt.size() > steps.size())
            return;
        const Step& step = steps[firedAt.size() - 1];
        armed.push_back(armed.back() + step.spacingMs);
        if (step.laterTimeArmedFirst)
            timer->startAt(armed.back() + 20);
        timer->startAt(armed.back());
    });
    timer = &steadyTimer;
    steadyTimer.startAt(armed.front());

    ASSERT_TRUE(runUntil([&] { return firedAt.size() == steps.size() + 1; }));
    for (std::size_t i = 0; i < firedAt.size(); ++i)
        EXPECT_GE(firedAt[i], armed[i]) << "tick " << i << " came early";
    EXPECT_FALSE(steadyTimer.isActive());
}

TEST(TickTimer, firesNoMoreOnceStopped)
{
    const DesktopClock clock;
    int fired = 0;
    TickTimer timer(clock, [&] { ++fired; });
    timer.startAt(clock.nowMs() + 5);
    timer.stop();
    const std::int64_t until = clock.nowMs() + 30;
    runUntil([&] { return clock.nowMs() > until; });
    EXPECT_EQ(fired, 0);
    EXPECT_FALSE(timer.isActive());
}

} // namespace
