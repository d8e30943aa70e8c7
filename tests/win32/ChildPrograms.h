#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

// The programs that some cases start from this same executable and watch from outside: the game as
// players run it (with a line on standard output when its end hook has run), the game meeting a fatal
// error once its window is up, and a recorder that stands in for the browser.
inline constexpr std::string_view childOption = "--child=";
inline constexpr std::string_view endHookLine = "zelvor-blocks: end hook ran";
namespace ChildName {
inline constexpr std::string_view game = "game";
inline constexpr std::string_view fatalDuringGame = "fatalDuringGame";
inline constexpr std::string_view recordAddress = "recordAddress";
} // namespace ChildName
// The recorder appends each address it is given, one a line, to the file this variable names.
inline constexpr const wchar_t* openedAddressesVariable = L"ZELVOR_TEST_OPENED";

int runChildProgram(std::string_view name, int argc, char** argv);

// A child program started by a test, its standard output and error read once it has ended.
class ChildProgram {
public:
    explicit ChildProgram(std::string_view name);
    ~ChildProgram();
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;

    // The first visible top-level window of the child of that class, once there is one; none after the limit.
    // The first window after a while without any starts Wine's desktop process, which has taken 3 to 10 s
    // on a slow machine; the windows after it show within a second.
    HWND waitForWindow(const wchar_t* className, int limitMs = 30000) const;
    // Waits for the child to end; false if it is still running after the limit.
    bool waitForEnd(int limitMs = 10000);
    DWORD exitCode() const { return m_exitCode; }
    const std::string& output() const { return m_output; }
    const std::string& errors() const { return m_errors; }

private:
    PROCESS_INFORMATION m_process{};
    HANDLE m_outputRead = nullptr;
    HANDLE m_errorRead = nullptr;
    DWORD m_exitCode = STILL_ACTIVE;
    std::string m_output;
    std::string m_errors;
};
