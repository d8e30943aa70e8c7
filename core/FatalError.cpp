#include "core/FatalError.h"

#include <cstdio>
#include <cstdlib>

namespace zelvor {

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

void brokenAssumption(std::string_view assumption, std::source_location where)
{
    // The file by its room and name, as the source tree names it, wherever it was built.
    std::string_view file = where.file_name();
    if (const auto last = file.find_last_of("/\\"); last != std::string_view::npos && last > 0) {
        if (const auto room = file.find_last_of("/\\", last - 1); room != std::string_view::npos)
            file.remove_prefix(room + 1);
    }
    std::string message = "assumed ";
    message += assumption;
    message += " (";
    message += file;
    message += ':';
    message += std::to_string(where.line());
    message += ')';
    fatalRuntimeError(message);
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

} // namespace zelvor
