#include "core/FatalError.h"

#include <cstdio>
#include <cstdlib>

namespace {

FatalErrorReporter& reporter()
{
    static FatalErrorReporter installed;
    return installed;
}

} // namespace

void setFatalErrorReporter(FatalErrorReporter newReporter)
{
    reporter() = std::move(newReporter);
}

void fatalRuntimeError(std::string_view message)
{
    const std::string text = fatalErrorText(message);
    if (reporter())
        reporter()(std::string(fatalErrorCaption), text);
    else
        std::fprintf(stderr, "%s: %s", std::string(fatalErrorCaption).c_str(), text.c_str());
    std::fflush(stderr);
    // _Exit skips atexit handlers and static destructors: the end hook must not run, and nothing of
    // the toolkit is torn down half-way.
    std::_Exit(-1);
}
