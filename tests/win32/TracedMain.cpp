// The game as players run it on Windows, with its end-of-program hook traced on standard error for the
// end-to-end tests driven from outside, as the Linux tests' build traces it, and a line with the status
// that it ends with.
#include "game/Game.h"
#include "tests/support/TracedHost.h"
#include "win32/Win32Host.h"
#include "win32/platform/Platform.h"

#include <windows.h>

#include <string>
#include <string_view>

using namespace zelvor;

namespace {

// Written as it stands, without the C library's translation of line ends.
void say(std::string_view line)
{
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

} // namespace

int main()
{
    Platform platform;
    TracedHost<Win32Host, say> host(platform);
    const int status = platform.finish(startProgram(host));
    say("zelvor-blocks: ends with status " + std::to_string(status) + "\n");
    return status;
}
