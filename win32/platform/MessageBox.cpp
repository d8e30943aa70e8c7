#include "win32/platform/MessageBox.h"

#include "core/Codes.h"
#include "win32/platform/WideText.h"

#include <windows.h>

#include <array>
#include <utility>

unsigned messageBoxStyle(int flags)
{
    const auto style = static_cast<unsigned>(flags);
    return (flags & MessageBoxFlags::systemModal) ? style : style | MB_TASKMODAL;
}

int buttonCode(int answer)
{
    constexpr std::array codes{
        std::pair{IDOK, MessageBoxButton::ok},          std::pair{IDCANCEL, MessageBoxButton::cancel},
        std::pair{IDABORT, MessageBoxButton::abort},    std::pair{IDRETRY, MessageBoxButton::retry},
        std::pair{IDIGNORE, MessageBoxButton::ignore},  std::pair{IDYES, MessageBoxButton::yes},
        std::pair{IDNO, MessageBoxButton::no},          std::pair{IDTRYAGAIN, MessageBoxButton::retry},
        std::pair{IDCONTINUE, MessageBoxButton::ignore}};
    for (const auto& [system, code] : codes) {
        if (system == answer)
            return code;
    }
    return MessageBoxButton::ok;
}

int showMessageBox(std::string_view text, int flags, std::string_view title)
{
    return buttonCode(MessageBoxW(nullptr, toWide(text).c_str(), toWide(title).c_str(), messageBoxStyle(flags)));
}
