#include "win32/platform/WebAddress.h"

#include "win32/platform/Handles.h"
#include "win32/platform/WideText.h"

#include <shellapi.h>
#include <shlwapi.h>

#include <string>

namespace zelvor {

namespace {

// The command registered for opening web pages, with the address in place of its %1 (or after it, for a
// command that names no place for it); empty when there is none.
std::wstring registeredBrowserCommand(const std::wstring& address)
{
    DWORD length = 0;
    if (AssocQueryStringW(ASSOCF_NONE, ASSOCSTR_COMMAND, L"http", L"open", nullptr, &length) != S_FALSE || length == 0)
        return {};
    std::wstring command(length, L'\0');
    if (FAILED(AssocQueryStringW(ASSOCF_NONE, ASSOCSTR_COMMAND, L"http", L"open", command.data(), &length)))
        return {};
    command.resize(wcslen(command.c_str()));
    bool placed = false;
    for (const std::wstring_view marker : {L"%1", L"%L", L"%l"}) {
        for (std::size_t at = command.find(marker); at != std::wstring::npos; at = command.find(marker, at)) {
            command.replace(at, marker.size(), address);
            at += address.size();
            placed = true;
        }
    }
    if (!placed)
        command += L" \"" + address + L"\"";
    return command;
}

bool startCommand(std::wstring command)
{
    if (command.empty())
        return false;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started))
        return false;
    const UniqueHandle process(started.hProcess);
    const UniqueHandle thread(started.hThread);
    return true;
}

} // namespace

bool openWebAddress(std::string_view address)
{
    if (address.empty())
        return false;
    const std::wstring wide = toWide(address);
    // Whatever fails, nothing is shown to the player: the shell keeps its error boxes to itself.
    SHELLEXECUTEINFOW open{};
    open.cbSize = sizeof open;
    open.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
    open.lpVerb = L"open";
    open.lpFile = wide.c_str();
    open.nShow = SW_SHOWNORMAL;
    if (ShellExecuteExW(&open))
        return true;
    return startCommand(registeredBrowserCommand(wide));
}

} // namespace zelvor
