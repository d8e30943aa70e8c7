#include "win32/platform/FatalErrorBox.h"

#include "win32/platform/MessageBox.h"

#include <windows.h>

#include <string_view>

namespace zelvor {

namespace {

constexpr std::string_view noDesktopExplanation =
    "zelvor-blocks: cannot show the error box: there is no desktop to show it on.\r\n";

void writeToStandardError(std::string_view text)
{
    const HANDLE errors = GetStdHandle(STD_ERROR_HANDLE);
    DWORD written = 0;
    if (errors && errors != INVALID_HANDLE_VALUE)
        WriteFile(errors, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

} // namespace

void showFatalErrorBox(const std::string& caption, const std::string& text)
{
    // A box that could not be shown answers 0 (or, from a dialog that could not be made, -1).
    if (showSystemMessageBox(text, caption, MB_OK | MB_ICONERROR | MB_TASKMODAL) > 0)
        return;
    writeToStandardError(caption + ": " + text);
    writeToStandardError(noDesktopExplanation);
}

} // namespace zelvor
