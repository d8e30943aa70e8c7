// Ball pacing in the real canvas widget with the real timer: the game is started in-process, the
// ball launched, and a bot keeps the paddle under it while the ball's steps are timed by the tick
// times the canvas records for them. A VM may stop all its processes for tens of milliseconds, and
// the ball then loses the steps that fall due meanwhile: a thread of the benchmark's own notes when
// the machine stood still, and a second speed is taken over the quarter seconds in which it never
// did. Runs on any Qt platform (offscreen by default).
#include "canvas/TimerBeat.h"
#include "game/Game.h"
#include "game/Rules.h"
#include "qt/QtHost.h"
#include "qt/platform/Platform.h"
#include "qt/ui/CanvasWidget.h"
#include "qt/ui/MainWindow.h"

#include <QElapsedTimer>
#include <QTimer>

#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

using namespace zelvor;

namespace {

// The ball steps on the first beat at least its interval after its last step: the gap between two
// steps, and the speed the game is written for.
constexpr std::int64_t ballStepEveryMs =
    (ballIntervalMs + TimerBeat::periodMs - 1) / TimerBeat::periodMs * TimerBeat::periodMs;
constexpr double ballSpeed = ballStep * 1000.0 / ballStepEveryMs;

std::int64_t monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// Wakes every millisecond; a wake-up more than 5 ms after the one before means the machine held
// this thread back, and the time in between is noted as a pause.
class PauseWatch {
public:
    using Interval = std::pair<std::int64_t, std::int64_t>;

    PauseWatch()
        : m_timer(timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC))
        , m_thread([this] { run(); })
    {
    }
    ~PauseWatch()
    {
        m_stop = true;
        m_thread.join();
        close(m_timer);
    }
    std::vector<Interval> pauses() const
    {
        const std::lock_guard lock(m_mutex);
        return m_pauses;
    }

private:
    void run()
    {
        const itimerspec everyMs{{0, 1'000'000}, {0, 1'000'000}};
        timerfd_settime(m_timer, 0, &everyMs, nullptr);
        std::int64_t last = monotonicNs();
        std::uint64_t expirations = 0;
        while (!m_stop && read(m_timer, &expirations, sizeof expirations) == sizeof expirations) {
            const std::int64_t now = monotonicNs();
            if (now - last > 5'000'000) {
                const std::lock_guard lock(m_mutex);
                m_pauses.emplace_back(last, now);
            }
            last = now;
        }
    }

    int m_timer;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::vector<Interval> m_pauses;
    std::thread m_thread;
};

using StepsSeen = std::vector<std::pair<std::int64_t, std::uint64_t>>;

// How much of the flight the machine stood still, from the first step seen to the last.
void printStillTime(const std::vector<PauseWatch::Interval>& pauses, const StepsSeen& seen)
{
    const std::int64_t first = seen.front().first;
    const std::int64_t last = seen.back().first;
    std::int64_t stillNs = 0;
    std::int64_t longestNs = 0;
    int times = 0;
    for (const auto& [from, to] : pauses) {
        if (to <= first || from >= last)
            continue;
        stillNs += std::min(to, last) - std::max(from, first);
        longestNs = std::max(longestNs, to - from);
        ++times;
    }
    std::printf(
        "| time the machine stood still (a 1 ms timer held back over 5 ms) | %.1f %% (%d times, longest %lld ms) |\n",
        100.0 * static_cast<double>(stillNs) / static_cast<double>(last - first), times,
        static_cast<long long>(longestNs / 1'000'000));
}

// The ball's speed over the quarter seconds, end to end, that no pause came near (20 ms either side).
void printSpeedWhileQuiet(const std::vector<PauseWatch::Interval>& pauses, const StepsSeen& seen)
{
    constexpr std::int64_t windowNs = 250'000'000;
    constexpr std::int64_t marginNs = 20'000'000;
    const auto stepsBy = [&](std::int64_t time) {
        const auto after = std::ranges::upper_bound(seen, time, {}, &StepsSeen::value_type::first);
        return after == seen.begin() ? seen.front().second : std::prev(after)->second;
    };
    std::uint64_t quietSteps = 0;
    int quietWindows = 0;
    int windows = 0;
    for (std::int64_t start = seen.front().first; start + windowNs <= seen.back().first; start += windowNs) {
        ++windows;
        const std::int64_t end = start + windowNs;
        const bool paused = std::ranges::any_of(pauses, [&](const PauseWatch::Interval& pause) {
            return pause.first < end + marginNs && pause.second > start - marginNs;
        });
        if (paused)
            continue;
        ++quietWindows;
        quietSteps += stepsBy(end) - stepsBy(start);
    }
    if (quietWindows == 0) {
        std::puts("| ball speed while the machine did not pause | no quarter second without a pause |");
        return;
    }
    const double speed = ballStep * static_cast<double>(quietSteps) / (quietWindows * 0.25);
    std::printf(
        "| ball speed while the machine did not pause (%d of %d quarter seconds) | %.1f px/s (%.1f %% of %.0f) |\n",
        quietWindows, windows, speed, 100.0 * speed / ballSpeed, ballSpeed);
}

// Of the gaps seen away from every pause (20 ms either side, and the gap itself), how many are exactly
// the ball's.
void printGapsWhileQuiet(const std::vector<PauseWatch::Interval>& pauses, const std::vector<double>& gapsMs,
                         const std::vector<std::int64_t>& seenNs)
{
    constexpr std::int64_t marginNs = 20'000'000;
    std::size_t quiet = 0;
    std::size_t exact = 0;
    for (std::size_t i = 0; i < gapsMs.size(); ++i) {
        const std::int64_t end = seenNs[i];
        const std::int64_t start = end - static_cast<std::int64_t>(gapsMs[i] * 1e6);
        const bool paused = std::ranges::any_of(pauses, [&](const PauseWatch::Interval& pause) {
            return pause.first < end + marginNs && pause.second > start - marginNs;
        });
        if (paused)
            continue;
        ++quiet;
        exact += gapsMs[i] == static_cast<double>(ballStepEveryMs);
    }
    std::printf("| step gaps of exactly %lld ms while the machine did not pause | %.2f %% of %zu |\n",
                static_cast<long long>(ballStepEveryMs),
                quiet ? 100.0 * static_cast<double>(exact) / static_cast<double>(quiet) : 0.0, quiet);
}

struct Measurement {
    std::vector<double> gapsMs;
    // When each gap was seen, on the monotonic clock.
    std::vector<std::int64_t> gapSeenNs;
    // When the watcher saw the step count change, and to what.
    StepsSeen stepsSeen;
    std::uint64_t firstStep = 0;
    std::uint64_t lastStep = 0;
    std::int64_t firstStepTime = 0;
    std::int64_t lastStepTime = 0;
};

} // namespace

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (!std::getenv("SDL_AUDIODRIVER"))
        setenv("SDL_AUDIODRIVER", "dummy", 1);

    Platform platform(argc, argv);
    platform.start();
    QtHost host(platform);
    Game game(host);
    Measurement measurement;
    const PauseWatch pauseWatch;
    QElapsedTimer clock;
    QTimer sampler;
    sampler.setTimerType(Qt::PreciseTimer);

    // Launches once the window is up, then watches the ball every 3 ms.
    QTimer::singleShot(200, [&] {
        game.onCanvasCharInput(' ');
        clock.start();
        sampler.start(3);
    });
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        SpriteCanvas& canvas = host.window().canvasWidget()->canvas();
        const GameState& state = game.state();
        for (const Sprite& sprite : canvas.sprites()) {
            if (sprite.id != state.ballId || !sprite.motion)
                continue;
            // Every step records its tick's time. A gap counts only when exactly one step was taken
            // since the last look, so that a late look is not taken for a late step.
            const std::uint64_t steps = canvas.stepsTaken();
            const std::int64_t stepTime = sprite.motion->lastStepTime;
            if (measurement.firstStep == 0) {
                measurement.firstStep = steps;
                measurement.firstStepTime = stepTime;
            } else if (steps == measurement.lastStep + 1) {
                measurement.gapsMs.push_back(static_cast<double>(stepTime - measurement.lastStepTime));
                measurement.gapSeenNs.push_back(monotonicNs());
            }
            if (steps != measurement.lastStep) {
                measurement.stepsSeen.emplace_back(monotonicNs(), steps);
                measurement.lastStep = steps;
                measurement.lastStepTime = stepTime;
            }
            // The bot: the paddle goes under the ball while the ball is well above it, so the game
            // never ends and the paddle is never put onto the ball.
            if (sprite.intTop() < 440) {
                const int left = std::clamp(sprite.intLeft() + 10 - 36, 4, 612);
                canvas.moveSpriteTo(state.paddleId, left, canvas.spriteTop(state.paddleId));
            }
        }
        if (clock.elapsed() >= seconds * 1000) {
            sampler.stop();
            host.window().window()->close();
        }
    });

    game.run();
    platform.finish(0);

    const std::vector<double>& gaps = measurement.gapsMs;
    if (gaps.size() < 2) {
        std::puts("The ball did not move.");
        return 1;
    }
    std::vector<double> sorted = gaps;
    std::sort(sorted.begin(), sorted.end());
    const double span = static_cast<double>(measurement.lastStepTime - measurement.firstStepTime) / 1000.0;
    const double speed = ballStep * static_cast<double>(measurement.lastStep - measurement.firstStep) / span;
    // A gap within 2 ms of the ball's own counts as on time.
    const double onTime = static_cast<double>(ballStepEveryMs) + 2.0;
    const auto onTimeGaps = std::count_if(gaps.begin(), gaps.end(), [&](double gap) { return gap < onTime; });
    std::printf("| ball speed | %.1f px/s (%.1f %% of %.0f) |\n", speed, 100.0 * speed / ballSpeed, ballSpeed);
    std::printf("| step gaps under %.0f ms | %.1f %% |\n", onTime, 100.0 * onTimeGaps / gaps.size());
    std::printf("| step gap median / 95th percentile | %.2f ms / %.2f ms |\n", sorted[sorted.size() / 2],
                sorted[sorted.size() * 95 / 100]);

    const std::vector<PauseWatch::Interval> pauses = pauseWatch.pauses();
    printStillTime(pauses, measurement.stepsSeen);
    printSpeedWhileQuiet(pauses, measurement.stepsSeen);
    printGapsWhileQuiet(pauses, gaps, measurement.gapSeenNs);
    return 0;
}
