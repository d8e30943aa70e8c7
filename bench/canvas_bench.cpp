// The engine's hot paths: the overlap test, a tick with many moving sprites, composing a whole
// frame, building a board, and a whole game played headless.
#include "canvas/Collision.h"
#include "game/Game.h"
#include "tests/support/FakeHost.h"
#include "tests/support/TestTemplates.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace zelvor;

namespace {

Picture ballPicture()
{
    const SpriteTemplate ball = ballTemplate();
    return prepareSpritePicture(ball.frames->front().picture, ball.settings, 0);
}

void overlapHit(benchmark::State& state)
{
    const Picture ball = ballPicture();
    const Picture block = blockTemplate().frames->front().picture;
    for (auto _ : state)
        benchmark::DoNotOptimize(picturesOverlap(ball, 140, 100, block, 80, 88));
}
BENCHMARK(overlapHit);

void overlapMissOnTransparentCorner(benchmark::State& state)
{
    // The ball's square reaches into the block's corner with its transparent corner only.
    const Picture ball = ballPicture();
    const Picture block = blockTemplate().frames->front().picture;
    for (auto _ : state)
        benchmark::DoNotOptimize(picturesOverlap(ball, 174, 102, block, 80, 88));
}
BENCHMARK(overlapMissOnTransparentCorner);

void composeWholeFrameWithFullBoard(benchmark::State& state)
{
    FakeHost host;
    Game game(host);
    game.run();
    host.field.setBackgroundTile(blockTemplate().frames->front().picture);
    for (auto _ : state) {
        host.field.destroySprite(host.field.createSprite(blockTemplate(), 0, 0)); // marks nothing new
        host.field.setBackgroundTile(blockTemplate().frames->front().picture);    // marks the whole field
        benchmark::DoNotOptimize(host.field.compose());
    }
}
BENCHMARK(composeWholeFrameWithFullBoard)->Unit(benchmark::kMicrosecond);

void createAndDestroyABoard(benchmark::State& state)
{
    FakeHost host;
    Game game(host);
    game.run();
    for (auto _ : state) {
        host.field.destroyAllSprites();
        game.setUpBoard();
    }
}
BENCHMARK(createAndDestroyABoard)->Unit(benchmark::kMicrosecond);

void hundredTicksWithThousandMovingSprites(benchmark::State& state)
{
    // Each measured tick sees the same kind of board: a thousand sprites all moving inside the field. (Left
    // to run on, they leave it and cost next to nothing, and the figure would depend on how many ticks the
    // library chose to run.) So the board is made anew, untimed, for each hundred ticks.
    constexpr int ticksPerBoard = 100;
    const SpriteTemplate ball = ballTemplate();
    // The fake host's listener keeps every event for the tests to read: two for each step of each sprite
    // here, megabytes a board, whose memory would cost more than the ticks themselves, and more or less
    // depending on what the process had freed before. The canvas's events are heard and none is kept.
    CanvasListener listener;
    for (auto _ : state) {
        state.PauseTiming();
        auto host = std::make_unique<FakeHost>();
        host->field.setListener(&listener);
        for (int i = 0; i < 1000; ++i) {
            const SpriteId id = host->field.createSprite(ball, 20 + (i * 37) % 640, 20 + (i * 53) % 440);
            host->field.setSpriteHeading(id, i * 7);
            host->field.startAutoForward(id, 1, 0);
        }
        state.ResumeTiming();
        for (int tick = 0; tick < ticksPerBoard; ++tick) {
            host->clock.advance(1);
            benchmark::DoNotOptimize(host->field.tick());
        }
        state.PauseTiming();
        host.reset();
        state.ResumeTiming();
    }
    // items_per_second: ticks per second.
    state.SetItemsProcessed(state.iterations() * ticksPerBoard);
}
BENCHMARK(hundredTicksWithThousandMovingSprites)->Unit(benchmark::kMicrosecond);

// A bot keeps the paddle under the ball until every block is gone. Reports the game's ticks.
void wholeGameHeadless(benchmark::State& state)
{
    for (auto _ : state) {
        FakeHost host;
        Game game(host);
        game.run();
        host.typeChar(' ');
        int ticks = 0;
        while (host.field.sprites().size() > 2 && ticks < 400000) {
            const GameState& played = game.state();
            const int ballCentre = host.field.spriteLeft(played.ballId) + host.field.spriteWidth(played.ballId) / 2;
            const int paddleCentre =
                host.field.spriteLeft(played.paddleId) + host.field.spriteWidth(played.paddleId) / 2;
            host.keys.releaseAll();
            if (ballCentre < paddleCentre - 8)
                host.keys.press(VirtualKey::left);
            else if (ballCentre > paddleCentre + 8)
                host.keys.press(VirtualKey::right);
            host.tick();
            ++ticks;
        }
        state.counters["ticks"] = ticks;
        state.counters["spritesLeft"] = static_cast<double>(host.field.sprites().size());
    }
}
BENCHMARK(wholeGameHeadless)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
