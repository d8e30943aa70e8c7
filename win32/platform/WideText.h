#pragma once

#include <string>
#include <string_view>

namespace zelvor {

// The game keeps its texts as UTF-8; the system's wide interfaces take UTF-16. Every text crosses
// here, and only here.
std::wstring toWide(std::string_view text);
// Back the other way, for what the system tells in words (its error messages).
std::string toUtf8(std::wstring_view text);

} // namespace zelvor
