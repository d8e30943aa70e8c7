#pragma once

#include "tests/e2e/ProcessRunner.h"

#include <string>
#include <thread>

// Displays of a test's own, for starting the game where the test's X server is not: a socket where an X
// server would listen but none does, and an X server the test may kill. Each takes a display number that
// nothing uses, from a range that the test script's own server does not use either.
namespace e2e {

// A display number with neither a server's socket nor its lock file, from the spare range.
int unusedDisplayNumber();
// The value DISPLAY takes for a number, such as ":301", and where that server's socket lies.
std::string displayName(int number);
std::string socketPath(int number);

// A display whose socket accepts connections and then never answers the client's greeting, or answers it
// with bytes that are no X protocol.
class FakeDisplay {
public:
    enum class Answer { Nothing, Garbage };

    explicit FakeDisplay(Answer answer);
    FakeDisplay(const FakeDisplay&) = delete;
    FakeDisplay& operator=(const FakeDisplay&) = delete;
    ~FakeDisplay();

    // The value DISPLAY takes to name it, such as ":301".
    std::string name() const;

private:
    void answerWithGarbage();

    int m_number;
    std::string m_path;
    int m_socket = -1;
    std::jthread m_answering;
};

// Xvfb on a display of its own, without a window manager.
class PrivateXServer {
public:
    PrivateXServer();
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;
    ~PrivateXServer() = default;

    std::string name() const;
    // Ends the server at once, as a crash would.
    void kill();

private:
    int m_number;
    ProcessRunner m_processes;
    pid_t m_pid = 0;
};

} // namespace e2e
