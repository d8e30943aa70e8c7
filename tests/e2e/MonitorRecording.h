#pragma once

#include "tests/e2e/ProcessRunner.h"

#include <chrono>
#include <cstddef>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace e2e {

// What a sink plays, as 16-bit mono samples at 48 kHz, with a clock to place each sample in time. parec
// writes the samples to a file as they come; a thread looks at the file's length every millisecond. A sample
// can only be in the file after it was played, so the earliest moment that any look allows for the first
// sample is the closest bound on when it was played; it errs late by the recorder's own small latency.
class MonitorRecording {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int rate = 48000;

    MonitorRecording(ProcessRunner& processes, const std::string& sink, const std::string& path,
                     const ProcessRunner::Environment& server = {});
    MonitorRecording(const MonitorRecording&) = delete;
    MonitorRecording& operator=(const MonitorRecording&) = delete;
    ~MonitorRecording();

    std::size_t frames() const { return framesIn(m_path); }
    bool running() { return m_processes.isRunning(m_pid); }

    // Each place where a knock rises out of at least 30 ms of silence, as the moment it was played.
    std::vector<Clock::time_point> onsets() const;

private:
    static std::size_t framesIn(const std::string& path);
    static Clock::duration rateDuration(std::size_t frames);
    void watch(std::stop_token stop);
    Clock::time_point timeOf(std::size_t frame) const;

    std::string m_path;
    pid_t m_pid;
    ProcessRunner& m_processes;
    mutable std::mutex m_mutex;
    std::optional<Clock::time_point> m_firstFrame;
    std::jthread m_watch;
};

} // namespace e2e
