// The game as players run it on Windows, with one addition for the end-to-end tests driven from outside:
// a line on standard error when the end-of-program hook has run, as the Linux tests' build writes it.
#include "game/Game.h"
#include "win32/Win32Host.h"
#include "win32/platform/Platform.h"

#include <windows.h>

#include <string_view>

namespace {

void (*g_gameEndHook)() = nullptr;

void tracedEndHook()
{
    g_gameEndHook();
    // Written as it stands, without the C library's translation of line ends.
    constexpr std::string_view line = "zelvor-blocks: end hook ran\n";
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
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
    const int status = startProgram(host);
    return platform.finish(status);
}
