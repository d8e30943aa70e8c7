// Ball pacing in the real canvas widget with the real timer: the game is started in-process, the
// ball launched, and a bot keeps the paddle under it while the ball's steps are timed by the tick
// times the canvas records for them. Also reports the CPU the process used while the ball flew.
// Runs on any Qt platform (offscreen by default).
#include "Game.h"
#include "MainWindow.h"
#include "Platform.h"
#include "QtHost.h"

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <vector>

namespace {

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Measurement {
    std::vector<double> gapsMs;
    std::uint64_t firstStep = 0;
    std::uint64_t lastStep = 0;
    std::int64_t firstStepTime = 0;
    std::int64_t lastStepTime = 0;
    double cpuAtStart = 0;
    double cpuAtEnd = 0;
    double seconds = 0;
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
    Measurement measurement;
    QElapsedTimer clock;
    QTimer sampler;
    sampler.setTimerType(Qt::PreciseTimer);

    // Launches once the window is up, then watches the ball every 3 ms.
    QTimer::singleShot(200, [&] {
        onCanvasCharInput(' ');
        clock.start();
        measurement.cpuAtStart = cpuSeconds();
        sampler.start(3);
    });
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        SpriteCanvas& canvas = host.canvas();
        const GameState& game = gameState();
        for (const Sprite& sprite : canvas.sprites()) {
            if (sprite.id != game.ballId || !sprite.motion)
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
            }
            if (steps != measurement.lastStep) {
                measurement.lastStep = steps;
                measurement.lastStepTime = stepTime;
            }
            // The bot: the paddle goes under the ball while the ball is well above it, so the game
            // never ends and the paddle is never put onto the ball.
            if (sprite.intTop() < 440) {
                const int left = std::clamp(sprite.intLeft() + 10 - 36, 4, 612);
                canvas.moveSpriteTo(game.paddleId, left, canvas.spriteTop(game.paddleId));
            }
        }
        if (clock.elapsed() >= seconds * 1000) {
            measurement.cpuAtEnd = cpuSeconds();
            measurement.seconds = clock.elapsed() / 1000.0;
            sampler.stop();
            host.window().window()->close();
        }
    });

    startProgram(host);
    platform.finish(0);

    const std::vector<double>& gaps = measurement.gapsMs;
    if (gaps.size() < 2) {
        std::puts("The ball did not move.");
        return 1;
    }
    std::vector<double> sorted = gaps;
    std::sort(sorted.begin(), sorted.end());
    const double span = static_cast<double>(measurement.lastStepTime - measurement.firstStepTime) / 1000.0;
    const double speed = 4.0 * static_cast<double>(measurement.lastStep - measurement.firstStep) / span;
    const auto under12 = std::count_if(gaps.begin(), gaps.end(), [](double gap) { return gap < 12.0; });
    std::printf("| ball speed | %.1f px/s (%.1f %% of 400) |\n", speed, speed / 4.0);
    std::printf("| step gaps under 12 ms | %.1f %% |\n", 100.0 * under12 / gaps.size());
    std::printf("| step gap median / 95th percentile | %.2f ms / %.2f ms |\n", sorted[sorted.size() / 2],
                sorted[sorted.size() * 95 / 100]);
    std::printf("| CPU while the ball flies (in-process, with the bot and its 3 ms watcher) | %.2f %% of a core |\n",
                100.0 * (measurement.cpuAtEnd - measurement.cpuAtStart) / measurement.seconds);
    return 0;
}
