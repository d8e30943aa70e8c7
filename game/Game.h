#pragma once

#include "Host.h"

#include <cstdint>

// The game's four integers of state, all 0 at start.
struct GameState {
    std::int32_t paddleId = 0;
    std::int32_t ballId = 0;
    std::int32_t ballLaunched = 0;
    std::int32_t launchHeading = 0;
};

GameState& gameState();

// The program's entry: prepares the platform, loads the main window and runs the event loop until
// it is closed. Returns 0.
int startProgram(Host& host);
void initProgramState();
void onProgramEnd();

// The handlers that the window description binds to events by these names.
void onWindowCreated();
void onCanvasCharInput(int charCode);
void onSpriteCollision(int moverId, int leftBefore, int topBefore, int otherId);
void onBoundaryCollision(int spriteId, int leftBefore, int topBefore, int edges);
void setUpBoard();

// The game's routines by name, for the window description's event bindings.
std::span<const NamedHandler> gameHandlers();

// Tests drive the handlers without startProgram: they set the host and clear the state themselves.
void setGameHost(Host* host);
