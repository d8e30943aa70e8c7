// The program's entry on Windows: the Win32 desktop of ui/ and platform/ is handed to the game as its host.
#include "game/Game.h"
#include "win32/Win32Host.h"
#include "win32/platform/Platform.h"

using namespace zelvor;

int main()
{
    Platform platform;
    Win32Host host(platform);
    const int status = startProgram(host);
    return platform.finish(status);
}
