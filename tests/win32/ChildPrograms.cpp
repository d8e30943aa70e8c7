/*
 * Lets the test executable run itself as a child process and observe it from outside. In the
 * parent, ChildProgram starts the same executable with a --child= argument, captures its output
 * and errors through pipes, and waits for its window or its end. In the child, runChildProgram()
 * picks the role by name: the game, the game with a forced failure, or an opener that records an
 * address. The exit code and the captured text are filled in by waitForEnd().
 */
#include "tests/win32/ChildPrograms.h"

#include "core/RealMath.h"
#include "game/Game.h"
#include "tests/win32/Win32TestSupport.h"
#include "win32/Win32Host.h"
#include "win32/platform/Platform.h"

#include <cstdio>
#include <fstream>
#include <utility>

using namespace zelvor;

namespace {

// A global, because the hook is a plain function pointer and cannot carry the host or the wrapped
// hook with it.
void (*g_gameEndHook)() = nullptr;

void tracedEndHook()
{
    // The game's own hook runs first, so the traced line shows that it has returned.
    g_gameEndHook();
    std::printf("%s\n", std::string(endHookLine).c_str());
    // Output to a pipe is buffered, and the line would be lost if the process then ended without
    // flushing.
    std::fflush(stdout);
}

// The game's host with the end hook traced; and, when asked, a remainder by zero soon after the window
// is up, as a fault in the game would.
class TracedHost : public Win32Host {
public:
    TracedHost(Platform& platform, bool failOnceShown)
        : Win32Host(platform)
        , m_failOnceShown(failOnceShown)
    {
    }
    void setEndHook(void (*hook)()) override
    {
        // Stored before the wrapper is registered, since the wrapper calls through it.
        g_gameEndHook = hook;
        Win32Host::setEndHook(tracedEndHook);
    }
    void loadWindow(std::span<const NamedHandler> handlers) override
    {
        Win32Host::loadWindow(handlers);
        // A timer without a window is run by the thread's message loop, so the failure strikes
        // about 200 ms later inside the running game and not during loading.
        if (m_failOnceShown)
            SetTimer(nullptr, 0, 200, [](HWND, UINT, UINT_PTR, DWORD) { (void)realRemainder(1.0, 0.0); });
    }

private:
    bool m_failOnceShown;
};

int runGame(bool failOnceShown)
{
    Platform platform;
    TracedHost host(platform, failOnceShown);
    const int status = startProgram(host);
    return platform.finish(status);
}

int recordAddress(int argc, char** argv)
{
    // Here argv starts with the address itself, not with a program name. Without an address or the
    // variable naming the log file, nothing is written and the result is 1.
    wchar_t file[MAX_PATH]{};
    if (argc < 1 || !GetEnvironmentVariableW(openedAddressesVariable, file, MAX_PATH))
        return 1;
    std::ofstream(file, std::ios::app) << argv[0] << '\n';
    return 0;
}

std::string readAll(HANDLE pipe)
{
    std::string text;
    char buffer[4096];
    DWORD read = 0;
    // ReadFile fails once every write end of the pipe is closed and the data is used up, which
    // ends the loop.
    while (ReadFile(pipe, buffer, sizeof buffer, &read, nullptr) && read > 0)
        text.append(buffer, read);
    return text;
}

} // namespace

int runChildProgram(std::string_view name, int argc, char** argv)
{
    if (name == ChildName::game)
        return runGame(false);
    if (name == ChildName::fatalDuringGame)
        return runGame(true);
    if (name == ChildName::recordAddress)
        return recordAddress(argc, argv);
    return 2;
}

namespace {

std::wstring thisExecutable()
{
    wchar_t executable[MAX_PATH]{};
    GetModuleFileNameW(nullptr, executable, MAX_PATH);
    return executable;
}

} // namespace

ChildProgram::ChildProgram(std::string_view name)
{
    const std::wstring executable = thisExecutable();
    // The quotes keep a path with spaces together as one argument. The string is not const because
    // CreateProcessW may write to its command line.
    std::wstring commandLine = L"\"" + executable + L"\" --child=" + std::wstring(name.begin(), name.end());

    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    HANDLE outputWrite = nullptr;
    HANDLE errorWrite = nullptr;
    CreatePipe(&m_outputRead, &outputWrite, &inherited, 0);
    CreatePipe(&m_errorRead, &errorWrite, &inherited, 0);
    // Both ends of a pipe are created inheritable, but the child should receive only the write
    // ends.
    SetHandleInformation(m_outputRead, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(m_errorRead, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = outputWrite;
    startup.hStdError = errorWrite;
    CreateProcessW(executable.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                   &m_process);
    // The parent must give up its own copies of the write ends, or readAll() would wait forever
    // for an end of data after the child has exited.
    CloseHandle(outputWrite);
    CloseHandle(errorWrite);
}

ChildProgram::~ChildProgram()
{
    // The code is still STILL_ACTIVE if waitForEnd() has not seen the child end, so a child left
    // running by a failed test is stopped here.
    if (m_process.hProcess && m_exitCode == STILL_ACTIVE) {
        TerminateProcess(m_process.hProcess, 1);
        // TerminateProcess only starts the ending, so wait for it, though for no more than five
        // seconds.
        WaitForSingleObject(m_process.hProcess, 5000);
    }
    for (HANDLE handle : {m_process.hProcess, m_process.hThread, m_outputRead, m_errorRead}) {
        if (handle)
            CloseHandle(handle);
    }
}

HWND ChildProgram::waitForWindow(const wchar_t* className, int limitMs) const
{
    // EnumWindows takes a plain function, so the criteria and the result travel through its single
    // parameter in this struct.
    struct Search {
        DWORD processId;
        const wchar_t* className;
        HWND found = nullptr;
    } search{m_process.dwProcessId, className};
    pumpUntil(
        [&search] {
            EnumWindows(
                [](HWND window, LPARAM parameter) -> BOOL {
                    auto* search = reinterpret_cast<Search*>(parameter);
                    DWORD processId = 0;
                    GetWindowThreadProcessId(window, &processId);
                    wchar_t className[64]{};
                    GetClassNameW(window, className, 64);
                    // The process id keeps a window of the same class in another process from
                    // being taken for the child's. Returning FALSE then stops the enumeration.
                    if (processId == search->processId && IsWindowVisible(window) &&
                        std::wstring_view(className) == search->className) {
                        search->found = window;
                        return FALSE;
                    }
                    return TRUE;
                },
                reinterpret_cast<LPARAM>(&search));
            return search.found != nullptr;
        },
        limitMs);
    return search.found;
}

bool ChildProgram::waitForEnd(int limitMs)
{
    if (!m_process.hProcess)
        return false;
    // A wait of zero milliseconds just tests the process, leaving the waiting to pumpUntil(). On a
    // timeout the exit code and texts stay as they were.
    if (!pumpUntil([this] { return WaitForSingleObject(m_process.hProcess, 0) == WAIT_OBJECT_0; }, limitMs))
        return false;
    GetExitCodeProcess(m_process.hProcess, &m_exitCode);
    m_output = readAll(m_outputRead);
    m_errors = readAll(m_errorRead);
    return true;
}
