// The game as players run it on Windows, with one addition for the end-to-end tests driven from outside:
// a line on standard error when the end-of-program hook has run, as the Linux tests' build writes it, and
// one with the status that it ends with.
#include "game/Game.h"
#include "win32/Win32Host.h"
#include "win32/platform/Platform.h"

#include <windows.h>

#include <string>
#include <string_view>

namespace {

void (*g_gameEndHook)() = nullptr;

// Written as it stands, without the C library's translation of line ends.
void say(std::string_view line)
{
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

void tracedEndHook()
{
    g_gameEndHook();
    say("zelvor-blocks: end hook ran\n");
}

class TracedHost : public Win32Host {
public:
    using Win32Host::Win32Host;
    void setEndHook(void (*hook)()) override
    {
        g_gameEndHook = hook;
        Win32Host::setEndHook(tracedEndHook);
    }
};

} // namespace

int main()
{
    Platform platform;
    TracedHost host(platform);
    const int status = platform.finish(startProgram(host));
    say("zelvor-blocks: ends with status " + std::to_string(status) + "\n");
    return status;
}
