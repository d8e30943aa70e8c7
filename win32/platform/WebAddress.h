#pragma once

#include <string_view>

namespace zelvor {

// Opens a web address in the user's default browser: hands it to the system shell to open in a normally
// shown window, and when the shell reports failure, starts the system's registered command for web pages
// with it instead. Returns whether the page was opened. Waits only for the shell or the command to be
// started, never for the browser.
bool openWebAddress(std::string_view address);

} // namespace zelvor
