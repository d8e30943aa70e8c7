/*
 * Runs a helper program that reports through lines on its stdout and restarts its server on
 * SIGUSR1. The constructor waits for "ready" and gathers the NAME=value lines as the clients'
 * environment.
 */
#include "tests/e2e/RestartableSoundServer.h"

#include "tests/e2e/XHarness.h"

#include <algorithm>
#include <csignal>
#include <sstream>

namespace e2e {

using namespace std::chrono_literals;

RestartableSoundServer::RestartableSoundServer(ProcessRunner& processes)
    : m_processes(processes)
    , m_pid(processes.launch(RESTARTABLE_SOUND_SERVER))
{
    // The wait also ends when the helper exits early, hence the second look for "ready".
    m_ready = XHarness::waitUntil([&] { return said("ready") > 0 || !m_processes.isRunning(m_pid); }, 20s) &&
              said("ready") > 0;
    std::istringstream lines(m_processes.capturedStdout(m_pid));
    for (std::string line; std::getline(lines, line);) {
        // Only the first equals sign splits, so A=b=c gives A the value b=c.
        if (const std::size_t equals = line.find('='); equals != std::string::npos)
            m_environment.emplace_back(line.substr(0, equals), line.substr(equals + 1));
    }
}

std::string RestartableSoundServer::sink() const
{
    const auto found =
        std::ranges::find(m_environment, "SOUND_SERVER_SINK", &ProcessRunner::Environment::value_type::first);
    return found == m_environment.end() ? "" : found->second;
}

bool RestartableSoundServer::restart()
{
    // Captured output accumulates, so only a count above the earlier one proves this restart.
    const std::size_t before = said("restarted");
    kill(m_pid, SIGUSR1);
    return XHarness::waitUntil([&] { return said("restarted") > before; }, 20s);
}

std::size_t RestartableSoundServer::said(const std::string& word) const
{
    std::istringstream lines(m_processes.capturedStdout(m_pid));
    std::size_t count = 0;
    for (std::string line; std::getline(lines, line);)
        count += line == word;
    return count;
}

} // namespace e2e
