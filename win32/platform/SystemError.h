#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace zelvor {

// The system's own words for an error code, as one line of UTF-8.
std::string systemMessage(DWORD error);

// A call the game cannot do without has failed: the program ends through the fatal error path, with
// the game's message and, on the next line, the system's.
[[noreturn]] void fatalSystemError(std::string_view message, DWORD error = GetLastError());

// A call that only costs a service has failed: says so on the debugger's output and goes on. The
// caller keeps the flag, so that each service says it once.
void noteLostService(bool& alreadySaid, std::string_view what, DWORD error = GetLastError());

} // namespace zelvor
