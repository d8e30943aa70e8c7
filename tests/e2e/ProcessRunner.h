#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace e2e {

// Starts programs for end-to-end tests and keeps what they print, so that a failing test can show the
// program's own complaint. Every child gets its own process group, and whatever is still running when the
// runner is destroyed is terminated, so that one failing test does not leave windows behind for the next.
class ProcessRunner {
public:
    using Environment = std::vector<std::pair<std::string, std::string>>;

    enum class OnTimeout { Leave, Terminate };

    ProcessRunner() = default;
    ProcessRunner(const ProcessRunner&) = delete;
    ProcessRunner& operator=(const ProcessRunner&) = delete;
    ~ProcessRunner();

    // Runs `path` (looked up in PATH when it has no slash) with the given arguments and this process's
    // environment, in which `extraEnv` adds or replaces variables. Standard input is /dev/null; standard
    // output and error go to anonymous in-memory files. Throws std::runtime_error when the program cannot
    // be executed at all.
    pid_t launch(const std::string& path, const std::vector<std::string>& args = {}, const Environment& extraEnv = {});

    // What the child has printed so far; it stays readable after the child has exited.
    std::string capturedStdout(pid_t pid) const;
    std::string capturedStderr(pid_t pid) const;

    // Waits until the child exits and returns its exit code, or minus the signal number when a signal
    // ended it. Returns nothing when it is still running after `timeout`; with OnTimeout::Terminate it is
    // then terminated and reaped before returning.
    std::optional<int> waitForExit(pid_t pid, std::chrono::milliseconds timeout,
                                   OnTimeout onTimeout = OnTimeout::Leave);

    // Sends SIGTERM to the child's process group, then SIGKILL once `grace` has passed, and reaps the
    // child. Returns the status in the same form as waitForExit.
    int terminate(pid_t pid, std::chrono::milliseconds grace = std::chrono::milliseconds(2000));

    bool isRunning(pid_t pid);

    // Children launched from now on start with these signals blocked, as a parent that blocked them would
    // leave them; otherwise with none blocked.
    void setBlockedSignals(const std::vector<int>& signals) { m_blockedSignals = signals; }
    bool isChild(pid_t pid) const { return m_children.contains(pid); }

private:
    struct Child {
        int stdoutFd = -1;
        int stderrFd = -1;
        std::optional<int> status;
    };

    Child& child(pid_t pid);
    const Child& child(pid_t pid) const;
    bool reap(pid_t pid, Child& child);

    std::map<pid_t, Child> m_children;
    std::vector<int> m_blockedSignals;
};

} // namespace e2e
