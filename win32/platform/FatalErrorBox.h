#pragma once

#include <string>

namespace zelvor {

// The error box of a fatal run-time error: owned by no window, error icon, one OK button. With no
// desktop to show it on, the text goes to standard error.
void showFatalErrorBox(const std::string& caption, const std::string& text);

} // namespace zelvor
