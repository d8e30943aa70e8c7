#pragma once

#include "tests/e2e/ProcessRunner.h"

#include <cstddef>
#include <string>

namespace e2e {

// A sound server of the test's own that it can restart while the game plays on it: the suite's server
// goes on for the other tests. Ended by its process id with everything it started.
class RestartableSoundServer {
public:
    explicit RestartableSoundServer(ProcessRunner& processes);
    RestartableSoundServer(const RestartableSoundServer&) = delete;
    RestartableSoundServer& operator=(const RestartableSoundServer&) = delete;
    ~RestartableSoundServer() { m_processes.terminate(m_pid); }

    bool ready() const { return m_ready; }
    std::string log() const { return m_processes.capturedStdout(m_pid) + m_processes.capturedStderr(m_pid); }
    // What a client needs to reach it, the sink's name among it.
    const ProcessRunner::Environment& environment() const { return m_environment; }
    std::string sink() const;

    // Stops its services and starts them again; returns once the server answers again.
    bool restart();

private:
    std::size_t said(const std::string& word) const;

    ProcessRunner& m_processes;
    pid_t m_pid;
    bool m_ready = false;
    ProcessRunner::Environment m_environment;
};

} // namespace e2e
