// Prints the pace the game is written for as shell assignments, so that bench/report compares what
// it sees on the screen with the game's own numbers rather than with copies of them.
#include "game/Rules.h"
#include "canvas/TimerBeat.h"

#include <cstdio>

using namespace zelvor;

int main()
{
    // The ball steps on the first beat at least its interval after its last step; a held arrow steps
    // the paddle on the first beat more than its interval after the last check.
    const long long ballEveryMs =
        (ballIntervalMs + TimerBeat::periodMs - 1) / TimerBeat::periodMs * TimerBeat::periodMs;
    const long long paddleEveryMs = TimerBeat::rhythmOf(paddleIntervalMs);
    std::printf("ballStep=%d\nballStepEveryMs=%lld\nballSpeed=%.3f\n", ballStep, ballEveryMs,
                ballStep * 1000.0 / static_cast<double>(ballEveryMs));
    std::printf("paddleStep=%d\npaddleStepEveryMs=%lld\npaddleSpeed=%.3f\n", paddleStep, paddleEveryMs,
                paddleStep * 1000.0 / static_cast<double>(paddleEveryMs));
    return 0;
}
