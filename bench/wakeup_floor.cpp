// Wakes every PERIOD milliseconds and does nothing else. Run alone, it shows what such wake-ups cost
// on this machine by themselves, the floor under the game's CPU while the ball flies (5 ms). Given a
// number of SECONDS, it also measures how long the machine held it back: the time between two
// wake-ups beyond 2 ms over the period, which a ball step due at that moment loses as well.
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

double nowMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fputs("usage: wakeup_floor PERIOD_MS [SECONDS]\n", stderr);
        return 2;
    }
    const long periodMs = std::max(1L, std::atol(argv[1]));
    const double seconds = argc > 2 ? std::atof(argv[2]) : 0.0;
    const int timer = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC);
    const timespec period{periodMs / 1000, (periodMs % 1000) * 1'000'000};
    const itimerspec periodic{period, period};
    timerfd_settime(timer, 0, &periodic, nullptr);

    const double start = nowMs();
    double last = start;
    double heldBackMs = 0;
    double longestMs = 0;
    int times = 0;
    std::uint64_t expirations = 0;
    while (read(timer, &expirations, sizeof expirations) == sizeof expirations) {
        const double now = nowMs();
        const double gap = now - last;
        last = now;
        if (gap > static_cast<double>(periodMs) + 2.0) {
            heldBackMs += gap - static_cast<double>(periodMs);
            longestMs = std::max(longestMs, gap);
            ++times;
        }
        if (seconds > 0 && now - start >= seconds * 1e3)
            break;
    }
    if (seconds > 0)
        std::printf("| time this machine held back a %ld ms timer by over 2 ms | %.1f %% (%d times, longest %.0f ms) |\n",
                    periodMs, 100.0 * heldBackMs / (last - start), times, longestMs);
    return 0;
}
