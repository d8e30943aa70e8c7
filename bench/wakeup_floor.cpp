// Does nothing but wake every 5 ms, as the canvas timer does while the ball flies: what those wake-ups
// cost on this machine by themselves, the floor under the game's CPU in flight.
#include <sys/timerfd.h>
#include <unistd.h>

#include <cstdint>

int main()
{
    const int timer = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC);
    const itimerspec every5Ms{{0, 5'000'000}, {0, 5'000'000}};
    timerfd_settime(timer, 0, &every5Ms, nullptr);
    std::uint64_t expirations = 0;
    while (read(timer, &expirations, sizeof expirations) == sizeof expirations) {
    }
    return 1;
}
