/*
 * Turns Windows error codes into UTF-8 text and reports failed calls, either by ending the program
 * or by one line on the debugger's output. Both kinds of report take the system's wording from the
 * same lookup.
 */
#include "win32/platform/SystemError.h"

#include "core/FatalError.h"
#include "win32/platform/WideText.h"

namespace zelvor {

std::string systemMessage(DWORD error)
{
    wchar_t* buffer = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text = length > 0 ? std::wstring(buffer, length) : L"";
    // FormatMessageW allocated this buffer, so it is freed once its text is copied. After a failed
    // lookup it is still null, which LocalFree accepts.
    LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' '))
        text.pop_back();
    if (text.empty())
        text = L"error " + std::to_wstring(error);
    return toUtf8(text);
}

void fatalSystemError(std::string_view message, DWORD error)
{
    fatalRuntimeError(std::string(message) + "\r\n" + systemMessage(error));
}

void noteLostService(bool& alreadySaid, std::string_view what, DWORD error)
{
    if (alreadySaid)
        return;
    alreadySaid = true;
    OutputDebugStringW(toWide("zelvor-blocks: " + std::string(what) + ": " + systemMessage(error) + "\n").c_str());
}

} // namespace zelvor
