// Process handling needs no X server, so these run everywhere.
#include "tests/e2e/ProcessRunner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using e2e::ProcessRunner;
using std::chrono::milliseconds;
using std::chrono::seconds;

TEST(ProcessRunnerTest, reportsExitCodesSignalsAndOutput)
{
    struct Case {
        std::string script;
        ProcessRunner::Environment environment;
        int status;
        std::string out;
        std::string err;
    };
    // The last script's shell signals itself, so its status is the negated signal number rather
    // than an exit code.
    const std::vector<Case> cases{
        {"echo out; echo err >&2; exit 3", {}, 3, "out\n", "err\n"},
        {"printf '%s' \"$GREETING\"", {{"GREETING", "hello"}}, 0, "hello", ""},
        {"kill -TERM $$", {}, -SIGTERM, "", ""},
    };
    ProcessRunner runner;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.script);
        pid_t pid = runner.launch("sh", {"-c", test.script}, test.environment);
        // Waiting comes first because the captured output is complete only once the shell has
        // exited.
        EXPECT_EQ(runner.waitForExit(pid, seconds(10)), test.status);
        EXPECT_EQ(runner.capturedStdout(pid), test.out);
        EXPECT_EQ(runner.capturedStderr(pid), test.err);
    }
}

TEST(ProcessRunnerTest, terminatesWhatDoesNotExitInTime)
{
    ProcessRunner runner;
    pid_t pid = runner.launch("sleep", {"600"});
    // The default leaves the child running after the timeout; the second wait ends it, yet also
    // returns nothing.
    EXPECT_EQ(runner.waitForExit(pid, milliseconds(50)), std::nullopt);
    EXPECT_TRUE(runner.isRunning(pid));
    EXPECT_EQ(runner.waitForExit(pid, milliseconds(50), ProcessRunner::OnTimeout::Terminate), std::nullopt);
    EXPECT_FALSE(runner.isRunning(pid));
    // Answered from the stored status without another signal. It shows that SIGTERM was enough and
    // SIGKILL was not what ended the child.
    EXPECT_EQ(runner.terminate(pid), -SIGTERM);
}

TEST(ProcessRunnerTest, refusesProgramsThatCannotRun)
{
    ProcessRunner runner;
    // Fails in the PATH search, before any fork.
    EXPECT_THROW(runner.launch("no-such-program-here"), std::runtime_error);
    // The slash skips that search, so here execve fails in the child and the error comes back
    // through the pipe.
    EXPECT_THROW(runner.launch("/dev/null"), std::runtime_error);
}

} // namespace
