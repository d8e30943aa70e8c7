#pragma once

#include <csignal>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace e2e {

// A sound server stopped as a hung one is, its services stopped with SIGSTOP, for as long as this lives.
class HungServer {
public:
    explicit HungServer(std::vector<pid_t> pids)
        : m_pids(std::move(pids))
    {
        for (pid_t pid : m_pids)
            kill(pid, SIGSTOP);
    }
    HungServer(const HungServer&) = delete;
    HungServer& operator=(const HungServer&) = delete;
    ~HungServer() { resume(); }

    void resume()
    {
        for (pid_t pid : m_pids)
            kill(pid, SIGCONT);
        m_pids.clear();
    }

private:
    std::vector<pid_t> m_pids;
};

} // namespace e2e
