#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// The sound server that the Windows suites play through, the same one the Linux suites use
// (tools/sound-server.sh): its services' process ids and its null sink come in SOUND_SERVER_PIDS and
// SOUND_SERVER_SINK. The tests reach it with its own Unix tools, which Wine starts as it starts Windows
// programs, though without a handle to wait on: each tool's end is seen in a file it leaves.
namespace soundServer {

using Clock = std::chrono::steady_clock;

// Whether the environment names a running sound server.
bool available();
std::string sink();

// Runs a shell command line on the Unix side and returns what it wrote on standard output, or none when it
// failed or did not end within `limit`.
std::optional<std::string> runUnix(const std::string& commandLine, std::chrono::milliseconds limit);

// The server's services stopped as a hung server's are, for as long as this lives.
class HungServer {
public:
    HungServer();
    HungServer(const HungServer&) = delete;
    HungServer& operator=(const HungServer&) = delete;
    ~HungServer() { resume(); }
    void resume();

private:
    bool m_stopped = false;
};

// What the sink plays, recorded from its monitor as 16-bit samples at `rate`, with each sample placed in
// time. Its left channel is read: the server would add the two up into one at a level of its own. The recorder writes
// samples to a file as they come; a thread looks at the file's length every millisecond, and the earliest moment any
// look allows for the first sample is taken for it (late by the recorder's own small latency). The clock is Wine's
// monotonic one, the same as the host's.
class MonitorRecording {
public:
    static constexpr int rate = 48000;

    MonitorRecording();
    MonitorRecording(const MonitorRecording&) = delete;
    MonitorRecording& operator=(const MonitorRecording&) = delete;
    ~MonitorRecording();

    // Waits until the recorder has written a tenth of a second.
    bool started();
    std::vector<std::int16_t> samples() const;
    Clock::time_point timeOf(std::size_t sample) const;

private:
    std::size_t length() const;
    void watch(std::stop_token stop);

    std::string m_path;
    std::string m_pidPath;
    mutable std::mutex m_mutex;
    std::optional<Clock::time_point> m_firstSample;
    std::jthread m_watch;
};

} // namespace soundServer
