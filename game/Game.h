#pragma once

#include "canvas/SpriteCanvas.h"
#include "core/FatalError.h"
#include "core/Random.h"
#include "game/Host.h"
#include "game/Rules.h"

#include <cstdint>
#include <vector>

namespace zelvor {

// The game's four integers of state, all 0 at start.
struct GameState {
    std::int32_t paddleId = 0;
    std::int32_t ballId = 0;
    std::int32_t ballLaunched = 0;
    std::int32_t launchHeading = 0;
};

// The block-breaking game on the host it was given: its state, the board, and the routines that the
// window description binds to events by name.
class Game {
public:
    explicit Game(Host& host)
        : m_host(host)
    {
    }
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // The program's start-up: prepares the platform, loads the main window and runs the event loop
    // until the window is closed. Returns 0.
    int run();
    void initProgramState();
    // The end-of-program hook. The platform calls it once the game has ended, so it touches nothing
    // of the game.
    static void onProgramEnd();

    // Takes the canvas and the templates of the window, and sets up the first board.
    void onWindowCreated(const WindowCreated& window);
    void onCanvasCharInput(int charCode);
    void onSpriteCollision(int moverId, int leftBefore, int topBefore, int otherId);
    void onBoundaryCollision(int spriteId, int leftBefore, int topBefore, int edges);
    void setUpBoard();

    // The routines above, by the names that the window description binds to events.
    std::vector<NamedHandler> handlers();

    const GameState& state() const { return m_state; }

private:
    // The routines that play run only once the window has handed its canvas over.
    SpriteCanvas& canvas()
    {
        assume(m_canvas != nullptr, "the window's canvas, handed over by Created");
        return *m_canvas;
    }
    const SpriteTemplate& spriteTemplate(Control control) const;
    void gameOver();
    void sendBallOn(SpriteId ball);
    void setNormalisedHeading(SpriteId sprite, int heading);

    Host& m_host;
    // The window's, from the moment it is created.
    SpriteCanvas* m_canvas = nullptr;
    const SpriteTemplates* m_templates = nullptr;
    GameState m_state;
    // The user-interface thread's generator, at its first state when the program starts: the game is
    // the only one that draws from it.
    RandomGenerator m_random;
};

// The program's entry: makes one game on the host and runs it. Returns 0.
int startProgram(Host& host);

} // namespace zelvor
