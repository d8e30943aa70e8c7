// The program's entry: the Qt desktop of ui/ and platform/ is handed to the game as its host.
#include "game/Game.h"
#include "qt/QtHost.h"
#include "qt/platform/Platform.h"
#include "qt/platform/StartupEnvironment.h"

using namespace zelvor;

int main(int argc, char** argv)
{
    // Before anything opens a descriptor that could take a closed stream's number.
    openMissingStandardStreams();
    letWritesToClosedPipesFail();
    Platform platform(argc, argv);
    QtHost host(platform);
    const int status = startProgram(host);
    return platform.finish(status);
}
