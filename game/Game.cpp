#include "Game.h"

#include "GameHost.h"
#include "RealMath.h"

#include <array>

namespace {

Host* g_host = nullptr;

Host& host()
{
    return *g_host;
}

SpriteCanvas& canvas()
{
    return g_host->canvas();
}

} // namespace

Host& gameHost()
{
    return *g_host;
}

GameState& gameState()
{
    static GameState state;
    return state;
}

void setGameHost(Host* newHost)
{
    g_host = newHost;
}

int startProgram(Host& newHost)
{
    g_host = &newHost;
    host().initPlatform();
    resetFloatingPointEnvironment();
    initProgramState();
    host().setEndHook(onProgramEnd);
    host().loadWindow(gameHandlers());
    host().runEventLoop();
    return 0;
}

void initProgramState()
{
    // The state needs nothing beyond its start at 0.
}

void onProgramEnd()
{
}

void onWindowCreated()
{
    setUpBoard();
}

std::span<const NamedHandler> gameHandlers()
{
    static constexpr std::array handlers{
        NamedHandler{"onWindowCreated", [](EventArguments) { onWindowCreated(); }},
        NamedHandler{"onCanvasCharInput", [](EventArguments a) { onCanvasCharInput(a[0]); }},
        NamedHandler{"onSpriteCollision", [](EventArguments a) { onSpriteCollision(a[0], a[1], a[2], a[3]); }},
        NamedHandler{"onBoundaryCollision", [](EventArguments a) { onBoundaryCollision(a[0], a[1], a[2], a[3]); }},
    };
    return handlers;
}

void setUpBoard()
{
    constexpr int rows = 10;
    constexpr int columns = 5;
    const SpriteTemplate& paddle = host().spriteTemplate(Control::PaddleTemplate);
    const SpriteTemplate& block = host().spriteTemplate(Control::BlockTemplate);

    // The paddle stands centred on the bottom edge, its left truncated, not rounded.
    const double paddleLeft = (host().controlWidth(Control::Canvas) - canvas().templateWidth(paddle)) / 2.0;
    const double paddleTop = static_cast<double>(host().controlHeight(Control::Canvas)) - canvas().templateHeight(paddle);
    gameState().paddleId = canvas().createSprite(paddle, truncateToInt(paddleLeft), truncateToInt(paddleTop));

    // The blocks start where the block template stands on the window, row by row from the top, and
    // touch each other: the pitch is the picture's size, not the template control's.
    for (int row = 1; row <= rows; ++row) {
        for (int column = 1; column <= columns; ++column) {
            const double left = host().controlLeft(Control::BlockTemplate) +
                                static_cast<double>(column - 1) * canvas().templateWidth(block);
            const double top = host().controlTop(Control::BlockTemplate) +
                               static_cast<double>(row - 1) * canvas().templateHeight(block);
            canvas().createSprite(block, truncateToInt(left), truncateToInt(top), true);
        }
    }
}
