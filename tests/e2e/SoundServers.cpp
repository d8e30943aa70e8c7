/*
 * Reaches the sound server through two environment variables and the parec and pactl programs,
 * which run as child processes of the caller's runner.
 */
#include "tests/e2e/SoundServers.h"

#include "tests/e2e/XHarness.h"

#include <cstdlib>
#include <sstream>

namespace e2e {

using namespace std::chrono_literals;

std::vector<pid_t> soundServerPids()
{
    std::vector<pid_t> pids;
    if (const char* listed = std::getenv("SOUND_SERVER_PIDS")) {
        std::istringstream in(listed);
        // Reading stops at the first word that is no number: "12 34 x 56" gives 12 and 34.
        for (pid_t pid; in >> pid;)
            pids.push_back(pid);
    }
    return pids;
}

std::optional<std::string> soundServerSink()
{
    const char* sink = std::getenv("SOUND_SERVER_SINK");
    // A variable that is set but empty still gives a sink, with an empty name.
    return sink ? std::optional<std::string>(sink) : std::nullopt;
}

pid_t recordSinkMonitor(ProcessRunner& processes, const std::string& sink, const std::string& path, int rate,
                        int channels, const ProcessRunner::Environment& server)
{
    return processes.launch("parec",
                            {"--device=" + sink + ".monitor", "--raw", "--format=s16le", "--rate=" + std::to_string(rate),
                             "--channels=" + std::to_string(channels), "--latency-msec=5", path},
                            server);
}

std::optional<std::string> playingStreams(ProcessRunner& processes, std::chrono::milliseconds patience,
                                          const ProcessRunner::Environment& server)
{
    std::optional<std::string> streams;
    XHarness::waitUntil(
        [&] {
            const pid_t lister = processes.launch("pactl", {"list", "sink-inputs"}, server);
            // The listing is read only after pactl's exit or the timeout. A pactl that gets no
            // answer can hold one try for 5 s, even when patience is shorter.
            processes.waitForExit(lister, 5s, ProcessRunner::OnTimeout::Terminate);
            const std::string listing = processes.capturedStdout(lister);
            // A listing without a stream leaves the result unset, so the polling goes on.
            if (listing.find("Sink Input #") != std::string::npos)
                streams = listing;
            return streams.has_value();
        },
        patience, 50ms);
    return streams;
}

} // namespace e2e
