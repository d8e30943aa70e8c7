#include "win32/platform/WebAddress.h"

#include "win32/platform/Com.h"
#include "win32/platform/Handles.h"
#include "win32/platform/MessageLoops.h"
#include "win32/platform/SystemFunction.h"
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
    static const auto queryAssociation =
        systemFunction<decltype(AssocQueryStringW)>(L"shlwapi.dll", "AssocQueryStringW");
    if (!queryAssociation)
        return {};
    DWORD length = 0;
    if (queryAssociation(ASSOCF_NONE, ASSOCSTR_COMMAND, L"http", L"open", nullptr, &length) != S_FALSE || length == 0)
        return {};
    std::wstring command(length, L'\0');
    if (FAILED(queryAssociation(ASSOCF_NONE, ASSOCSTR_COMMAND, L"http", L"open", command.data(), &length)))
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

// The shell may hand the address to components that need COM in a single-threaded apartment on the
// calling thread. It starts with the first address opened on the thread, and stays.
void startComOnThisThread()
{
    thread_local const bool started = SUCCEEDED(comInitialize(COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE));
    static_cast<void>(started);
}

} // namespace

bool openWebAddress(std::string_view address)
{
    if (address.empty())
        return false;
    const std::wstring wide = toWide(address);
    startComOnThisThread();
    static const auto shellExecute = systemFunction<decltype(ShellExecuteExW)>(L"shell32.dll", "ShellExecuteExW");
    // Whatever fails, nothing is shown to the player: the shell keeps its error boxes to itself.
    SHELLEXECUTEINFOW open{};
    open.cbSize = sizeof open;
    open.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
    open.lpVerb = L"open";
    open.lpFile = wide.c_str();
    open.nShow = SW_SHOWNORMAL;
    // The shell may run a loop of its own while it hands the address on.
    const MessageLoops::Nested shellLoop;
    if (shellExecute && shellExecute(&open))
        return true;
    return startCommand(registeredBrowserCommand(wide));
}

} // namespace zelvor
