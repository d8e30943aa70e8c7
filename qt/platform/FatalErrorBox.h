#pragma once

#include <string>

namespace zelvor {

// The text of a fatal error for a terminal: line feeds only.
constexpr std::string forTerminal(const std::string& text)
{
    std::string plain;
    for (char c : text) {
        if (c != '\r')
            plain += c;
    }
    return plain;
}

// The error box of a fatal run-time error: owned by no window, error icon, one OK button.
void showFatalErrorBox(const std::string& caption, const std::string& text);

} // namespace zelvor
