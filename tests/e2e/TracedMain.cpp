// The game as players run it, with its end-of-program hook traced on standard error for the end-to-end
// tests.
#include "game/Game.h"
#include "qt/QtHost.h"
#include "qt/platform/Platform.h"
#include "qt/platform/StartupEnvironment.h"
#include "tests/support/TracedHost.h"

#include <cstdio>
#include <string_view>

using namespace zelvor;

namespace {

void sayOnStandardError(std::string_view line)
{
    std::fwrite(line.data(), 1, line.size(), stderr);
}

} // namespace

int main(int argc, char** argv)
{
    openMissingStandardStreams();
    letWritesToClosedPipesFail();
    Platform platform(argc, argv);
    TracedHost<QtHost, sayOnStandardError> host(platform);
    const int status = startProgram(host);
    return platform.finish(status);
}
