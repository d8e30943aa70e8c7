// The game as players run it, with one addition for the end-to-end tests: a line on standard error
// when the end-of-program hook has run. Through it the tests see that every way of ending the program
// runs the hook once, and that a fatal error does not run it.
#include "game/Game.h"
#include "qt/QtHost.h"
#include "qt/platform/Platform.h"
#include "qt/platform/StartupEnvironment.h"

#include <cstdio>

namespace {

void (*g_gameEndHook)() = nullptr;

void tracedEndHook()
{
    g_gameEndHook();
    std::fputs("zelvor-blocks: end hook ran\n", stderr);
}

class TracedHost : public QtHost {
public:
    using QtHost::QtHost;
    void setEndHook(void (*hook)()) override
    {
        g_gameEndHook = hook;
        QtHost::setEndHook(tracedEndHook);
    }
};

} // namespace

int main(int argc, char** argv)
{
    openMissingStandardStreams();
    letWritesToClosedPipesFail();
    Platform platform(argc, argv);
    TracedHost host(platform);
    const int status = startProgram(host);
    return platform.finish(status);
}
