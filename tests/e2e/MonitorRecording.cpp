/*
 * Turns a growing file of samples into the moments at which knocks were played. The constructor
 * starts the recorder, then a thread that keeps lowering its estimate of the first sample's
 * moment, shared under the mutex. onsets() rereads the whole file and adds each onset's offset to
 * that estimate, so its answers can shift slightly earlier while recording goes on.
 */
#include "tests/e2e/MonitorRecording.h"

#include "tests/e2e/SoundServers.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace e2e {

using namespace std::chrono_literals;

namespace {

// Well above the null sink's silence, well below a knock's attack.
constexpr int knockThreshold = 2000;
// A knock's wave dips below the threshold at every swing; only a longer gap than this separates
// two knocks.
constexpr auto silenceBeforeOnset = 30ms;

// A recording left by an earlier run must not be taken for the start of this one.
std::string removed(const std::string& path)
{
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    return path;
}

} // namespace

// Members initialise in declaration order: the old file goes before the recorder starts, and the
// thread comes last because it uses the path, mutex and estimate.
MonitorRecording::MonitorRecording(ProcessRunner& processes, const std::string& sink, const std::string& path,
                                   const ProcessRunner::Environment& server)
    : m_path(removed(path))
    , m_pid(recordSinkMonitor(processes, sink, path, rate, 1, server))
    , m_processes(processes)
    , m_watch([this](std::stop_token stop) { watch(stop); })
{
}

MonitorRecording::~MonitorRecording()
{
    m_watch.request_stop();
    m_watch.join();
    m_processes.terminate(m_pid);
}

std::vector<MonitorRecording::Clock::time_point> MonitorRecording::onsets() const
{
    std::ifstream in(m_path, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // 30 ms at 48000 frames a second is 1440 frames.
    const std::size_t quiet = silenceBeforeOnset.count() * rate / 1000;
    std::vector<Clock::time_point> found;
    std::size_t lastLoud = 0;
    bool anyLoud = false;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        // Low byte first; the cast restores the sign, so 0x30 0xF8 gives -2000, just loud enough.
        const int sample = static_cast<std::int16_t>(bytes[i] | bytes[i + 1] << 8);
        if (std::abs(sample) < knockThreshold)
            continue;
        const std::size_t frame = i / 2;
        // The first loud sample counts even without silence before it.
        if (!anyLoud || frame - lastLoud > quiet)
            found.push_back(timeOf(frame));
        anyLoud = true;
        lastLoud = frame;
    }
    return found;
}

std::size_t MonitorRecording::framesIn(const std::string& path)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    // A file not yet there counts as empty, which watch() passes over.
    return error ? 0 : static_cast<std::size_t>(size) / sizeof(std::int16_t);
}

void MonitorRecording::watch(std::stop_token stop)
{
    while (!stop.stop_requested()) {
        const auto now = Clock::now();
        const std::size_t frames = framesIn(m_path);
        if (frames > 0) {
            // With 4800 frames present, the first is put 100 ms back.
            const Clock::time_point start = now - rateDuration(frames);
            std::scoped_lock lock(m_mutex);
            m_firstFrame = m_firstFrame ? std::min(*m_firstFrame, start) : start;
        }
        std::this_thread::sleep_for(1ms);
    }
}

MonitorRecording::Clock::duration MonitorRecording::rateDuration(std::size_t frames)
{
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(double(frames) / rate));
}

MonitorRecording::Clock::time_point MonitorRecording::timeOf(std::size_t frame) const
{
    std::scoped_lock lock(m_mutex);
    return m_firstFrame.value_or(Clock::time_point{}) + rateDuration(frame);
}

} // namespace e2e
