#pragma once

#include <functional>
#include <string_view>

namespace zelvor {

// Opens a web address in the user's default browser: hands it to the desktop's opener (xdg-open), and
// when that cannot be started or ends in failure, starts the system's registered command for web
// pages (x-www-browser) with it instead. Tells `done` once, later, whether the page was opened. Only
// the opener is waited for, in the event loop; the browser is not.
void openWebAddress(std::string_view address, std::function<void(bool opened)> done);

} // namespace zelvor
