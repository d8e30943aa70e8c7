/*
 * Launches child programs in process groups of their own, keeps their stdout and stderr in
 * in-memory files and tracks them by pid in m_children. launch() adds an entry once the fork has
 * worked; reading output, waiting and terminating look the entry up and throw for a pid that is
 * not there. An exit status enters the entry through reap(), which polls without blocking, or
 * through the blocking wait after SIGKILL in terminate(). It is then answered from the entry,
 * because the kernel hands out a child's status only once.
 */
#include "tests/e2e/ProcessRunner.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;
// The pause between two looks at a child, so a wait can notice an exit, or its own deadline, about
// this much late.
constexpr auto PollInterval = std::chrono::milliseconds(5);

std::string errnoText(const std::string& what)
{
    return what + ": " + std::strerror(errno);
}

// The path execve should get: the name itself when it holds a slash, as a shell would do, otherwise the
// first executable match in PATH. Resolving here keeps the forked child down to the calls that are safe there.
std::string resolveExecutable(const std::string& path)
{
    if (path.find('/') != std::string::npos) {
        return path;
    }
    const char* searchPath = std::getenv("PATH");
    std::string directories = searchPath ? searchPath : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    // The end itself is included so that an empty last entry is tried too: for "/bin:" the second
    // round has start 5, equal to the size, and an empty directory.
    while (start <= directories.size()) {
        std::size_t end = directories.find(':', start);
        if (end == std::string::npos) {
            end = directories.size();
        }
        std::string directory = directories.substr(start, end - start);
        // An empty entry in PATH stands for the current directory.
        std::string candidate = (directory.empty() ? std::string(".") : directory) + "/" + path;
        if (::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        start = end + 1;
    }
    throw std::runtime_error("ProcessRunner: '" + path + "' was not found in PATH");
}

// Inherited variables that extraEnv names are left out rather than followed by a second entry:
// with LANG=C inherited and LANG set to de, the child gets only LANG=de.
std::vector<std::string> mergedEnvironment(const ProcessRunner::Environment& extraEnv)
{
    std::vector<std::string> result;
    for (char** entry = environ; entry && *entry; ++entry) {
        std::string variable = *entry;
        std::string name = variable.substr(0, variable.find('='));
        bool replaced = false;
        for (const auto& [extraName, value] : extraEnv) {
            replaced = replaced || extraName == name;
        }
        if (!replaced) {
            result.push_back(std::move(variable));
        }
    }
    for (const auto& [name, value] : extraEnv) {
        result.push_back(name + "=" + value);
    }
    return result;
}

// The pointers borrow the strings' own buffers, so the vector must stay alive and unchanged until
// execve has used them. execve finds the end of the list by the null pointer.
std::vector<char*> pointersTo(std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    for (std::string& text : strings) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

std::string readWhole(int fd)
{
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0) {
        return {};
    }
    std::string text(static_cast<std::size_t>(info.st_size), '\0');
    // The child writes through a duplicate of this descriptor and shares its file offset. pread
    // leaves that offset alone, where a seek and read would move the place the child writes to
    // next.
    ssize_t length = ::pread(fd, text.data(), text.size(), 0);
    text.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    return text;
}

// The two forms cannot collide, since exit codes run from 0 to 255: exit 3 gives 3, while death by
// SIGTERM gives -15.
int decodeStatus(int status)
{
    if (WIFSIGNALED(status)) {
        return -WTERMSIG(status);
    }
    return WEXITSTATUS(status);
}

} // namespace

ProcessRunner::~ProcessRunner()
{
    for (auto& [pid, entry] : m_children) {
        try {
            if (!entry.status) {
                terminate(pid, std::chrono::milliseconds(1000));
            }
        } catch (const std::exception&) {
            // Nothing sensible is left to do for a child that cannot even be signalled.
        }
        ::close(entry.stdoutFd);
        ::close(entry.stderrFd);
    }
}

pid_t ProcessRunner::launch(const std::string& path, const std::vector<std::string>& args, const Environment& extraEnv)
{
    // Everything the child needs is prepared before fork, because only async-signal-safe calls may
    // follow it in a process that might have other threads.
    std::string executable = resolveExecutable(path);
    std::vector<std::string> argvStrings{path};
    argvStrings.insert(argvStrings.end(), args.begin(), args.end());
    std::vector<std::string> envStrings = mergedEnvironment(extraEnv);
    std::vector<char*> argv = pointersTo(argvStrings);
    std::vector<char*> envp = pointersTo(envStrings);

    Child entry;
    // Close-on-exec keeps the original descriptors out of the launched program; the copies dup2
    // makes in the child do not carry the flag and survive execve.
    entry.stdoutFd = ::memfd_create("child-stdout", MFD_CLOEXEC);
    entry.stderrFd = ::memfd_create("child-stderr", MFD_CLOEXEC);
    int devNull = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    // The child reports a failed execve through this pipe; a successful one closes it silently.
    int execPipe[2] = {-1, -1};
    if (entry.stdoutFd < 0 || entry.stderrFd < 0 || devNull < 0 || ::pipe2(execPipe, O_CLOEXEC) != 0) {
        // The text is built before the descriptors are closed, because close may overwrite errno.
        std::string message = errnoText("ProcessRunner: cannot prepare the child's files");
        for (int fd : {entry.stdoutFd, entry.stderrFd, devNull, execPipe[0], execPipe[1]}) {
            ::close(fd);
        }
        throw std::runtime_error(message);
    }

    // The child's mask is replaced as a whole and outlasts execve, so signals this process happens
    // to block are not passed on, only those in m_blockedSignals.
    sigset_t blocked;
    sigemptyset(&blocked);
    for (const int signal : m_blockedSignals) {
        sigaddset(&blocked, signal);
    }
    pid_t pid = ::fork();
    if (pid == 0) {
        ::sigprocmask(SIG_SETMASK, &blocked, nullptr);
        ::setpgid(0, 0);
        ::dup2(devNull, STDIN_FILENO);
        ::dup2(entry.stdoutFd, STDOUT_FILENO);
        ::dup2(entry.stderrFd, STDERR_FILENO);
        ::execve(executable.c_str(), argv.data(), envp.data());
        // Only a failed execve gets here. Its errno goes to the parent as a plain int, and _exit
        // then leaves without running the exit handlers or flushing the stdio buffers copied from
        // the parent.
        int error = errno;
        ssize_t ignored = ::write(execPipe[1], &error, sizeof error);
        (void)ignored;
        ::_exit(127);
    }
    // Kept now, since the closes below may change errno before the fork's result is looked at.
    int forkError = errno;
    ::close(devNull);
    ::close(execPipe[1]);
    if (pid < 0) {
        ::close(execPipe[0]);
        ::close(entry.stdoutFd);
        ::close(entry.stderrFd);
        throw std::runtime_error(std::string("ProcessRunner: fork failed: ") + std::strerror(forkError));
    }
    // Set the group from this side too, so that terminate() reaches it even before the child has run.
    ::setpgid(pid, pid);

    int execError = 0;
    ssize_t length;
    // Blocks until the child has either executed the program, which closes the pipe and gives
    // length 0, or sent its errno. The parent's own write end had to be closed first, or the end
    // of the pipe would never be seen.
    do {
        length = ::read(execPipe[0], &execError, sizeof execError);
    } while (length < 0 && errno == EINTR);
    ::close(execPipe[0]);
    // Entered before the failure is examined, so that the destructor closes the files in both
    // cases. The reap below does not wait: a child that has not quite exited is collected later.
    m_children[pid] = entry;
    if (length == sizeof execError) {
        reap(pid, m_children[pid]);
        throw std::runtime_error("ProcessRunner: cannot execute '" + executable + "': " + std::strerror(execError));
    }
    return pid;
}

std::string ProcessRunner::capturedStdout(pid_t pid) const
{
    return readWhole(child(pid).stdoutFd);
}

std::string ProcessRunner::capturedStderr(pid_t pid) const
{
    return readWhole(child(pid).stderrFd);
}

std::optional<int> ProcessRunner::waitForExit(pid_t pid, std::chrono::milliseconds timeout, OnTimeout onTimeout)
{
    Child& entry = child(pid);
    const auto deadline = Clock::now() + timeout;
    // Polling comes before the deadline check, so even a zero timeout notices a child that has
    // already exited.
    while (!reap(pid, entry)) {
        if (Clock::now() >= deadline) {
            if (onTimeout == OnTimeout::Terminate) {
                // The caller still gets nothing back, which tells a timeout from an exit; a later
                // terminate() returns the stored status.
                terminate(pid);
            }
            return std::nullopt;
        }
        std::this_thread::sleep_for(PollInterval);
    }
    return entry.status;
}

int ProcessRunner::terminate(pid_t pid, std::chrono::milliseconds grace)
{
    Child& entry = child(pid);
    // A child already collected is not signalled, as its pid may belong to another process by now.
    // Otherwise the negative pid below addresses the whole group that launch() made the child the
    // leader of.
    if (reap(pid, entry)) {
        return *entry.status;
    }
    ::kill(-pid, SIGTERM);
    const auto deadline = Clock::now() + grace;
    while (!reap(pid, entry) && Clock::now() < deadline) {
        std::this_thread::sleep_for(PollInterval);
    }
    if (!entry.status) {
        ::kill(-pid, SIGKILL);
        int status = 0;
        // This wait may block, because SIGKILL can be neither caught nor ignored; it is repeated
        // only when a signal interrupts it.
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        entry.status = decodeStatus(status);
    }
    // Helpers the program started in its own group must not outlive it either.
    ::kill(-pid, SIGKILL);
    return *entry.status;
}

// Not const, because looking also collects the status of a child that has just exited.
bool ProcessRunner::isRunning(pid_t pid)
{
    return !reap(pid, child(pid));
}

ProcessRunner::Child& ProcessRunner::child(pid_t pid)
{
    auto found = m_children.find(pid);
    if (found == m_children.end()) {
        throw std::invalid_argument("ProcessRunner: " + std::to_string(pid) + " was not started here");
    }
    return found->second;
}

const ProcessRunner::Child& ProcessRunner::child(pid_t pid) const
{
    // The cast is sound because the other overload only searches the map and changes nothing.
    return const_cast<ProcessRunner*>(this)->child(pid);
}

bool ProcessRunner::reap(pid_t pid, Child& entry)
{
    // A second waitpid for a collected child would fail and end in the exception below.
    if (entry.status) {
        return true;
    }
    int status = 0;
    pid_t result;
    do {
        // With WNOHANG a result of 0 means the child is still running, which leaves the status
        // empty.
        result = ::waitpid(pid, &status, WNOHANG);
    } while (result < 0 && errno == EINTR);
    if (result < 0) {
        throw std::runtime_error(errnoText("ProcessRunner: waitpid(" + std::to_string(pid) + ")"));
    }
    if (result == pid) {
        entry.status = decodeStatus(status);
    }
    return entry.status.has_value();
}

} // namespace e2e
