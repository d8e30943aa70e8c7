/*
 * Bridges Windows test code running under Wine to Unix commands. A command goes to `/bin/sh`
 * through CreateProcessW, and its result comes back through files under `/tmp`, which this side
 * opens by their drive `Z:` names. `runUnix` waits by polling for a status file; the hung server
 * and the stopping of a recording are built on it. A recording instead starts its recorder without
 * waiting, and a thread watches the growing file to date the first sample, under a mutex shared
 * with `timeOf`.
 */
#include "tests/win32/SoundServer.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

namespace soundServer {
namespace {

using namespace std::chrono_literals;

// Two channels of 16 bits.
constexpr std::size_t bytesPerFrame = 4;

std::string environment(const char* name)
{
    // An unset variable reads the same as an empty one, so `available` needs a single test for
    // both.
    const char* value = std::getenv(name);
    return value ? value : "";
}

// A file of this run on the Unix side, and the same file as Windows names it.
std::string unixTemporary(const std::string& name)
{
    static std::atomic<int> counter = 0;
    // The process id keeps concurrent runs apart and the counter keeps calls within one run apart.
    return "/tmp/zelvor-win32-sound-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++counter) + "-" +
           name;
}

std::string windowsPath(const std::string& unixPath)
{
    return "Z:" + unixPath;
}

std::optional<std::string> readFile(const std::string& unixPath)
{
    // A file that can't be opened gives none, while an empty one gives an empty string; `runUnix`
    // needs the difference to tell a command still running from one that has ended.
    std::ifstream in(windowsPath(unixPath), std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Starts a shell command line on the Unix side without waiting for it.
bool startUnix(const std::string& commandLine)
{
    std::wstring line = L"/bin/sh -c \"";
    for (char c : commandLine) {
        // Quotes and backslashes are escaped because the whole command travels as one quoted
        // argument: `a"b` is passed as `a\"b`.
        if (c == '"' || c == '\\')
            line += L'\\';
        line += static_cast<wchar_t>(static_cast<unsigned char>(c));
    }
    line += L'"';
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into its command line, hence the mutable buffer of `line`.
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    // Wine gives no handles for a Unix program; close them if it ever does.
    if (process.hProcess)
        CloseHandle(process.hProcess);
    if (process.hThread)
        CloseHandle(process.hThread);
    return true;
}

} // namespace

bool available()
{
    return !environment("SOUND_SERVER_SINK").empty() && !environment("SOUND_SERVER_PIDS").empty();
}

std::string sink()
{
    return environment("SOUND_SERVER_SINK");
}

std::optional<std::string> runUnix(const std::string& commandLine, std::chrono::milliseconds limit)
{
    const std::string output = unixTemporary("output");
    const std::string status = unixTemporary("status");
    // The status file appears whole, by a rename, once the command has ended.
    if (!startUnix("(" + commandLine + ") >" + output + " 2>/dev/null; echo $? >" + status + ".part; mv " + status +
                   ".part " + status))
        return std::nullopt;
    const auto deadline = Clock::now() + limit;
    std::optional<std::string> ended;
    // The status is read before the clock is checked, so even a limit of zero looks once.
    while (!(ended = readFile(status)) && Clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    std::optional<std::string> written = readFile(output);
    std::error_code ignored;
    // The overloads taking an error code don't throw when a file was never created.
    std::filesystem::remove(windowsPath(output), ignored);
    std::filesystem::remove(windowsPath(status), ignored);
    // The status is the text `echo` wrote, such as "0" and a newline, of which atoi reads the
    // number.
    if (!ended || std::atoi(ended->c_str()) != 0)
        return std::nullopt;
    return written;
}

HungServer::HungServer()
{
    // Set only when the signal was sent with success, so `resume` does nothing after a failed
    // stop.
    m_stopped = runUnix("kill -STOP " + environment("SOUND_SERVER_PIDS"), 5s).has_value();
}

void HungServer::resume()
{
    // The flag is cleared as it is read, so the destructor sends no second signal after an
    // explicit `resume`.
    if (std::exchange(m_stopped, false))
        runUnix("kill -CONT " + environment("SOUND_SERVER_PIDS"), 5s);
}

MonitorRecording::MonitorRecording()
    : m_path(unixTemporary("monitor.raw"))
    , m_pidPath(unixTemporary("recorder.pid"))
{
    // The recorder ends by itself after a minute, should the test never stop it.
    startUnix("timeout 60 parec --device=" + sink() + ".monitor --raw --format=s16le --rate=" + std::to_string(rate) +
              " --channels=2 --latency-msec=5 " + m_path + " & echo $! >" + m_pidPath);
    // Started last, since the thread uses the path, the mutex and the first-sample time at once.
    m_watch = std::jthread([this](std::stop_token stop) { watch(stop); });
}

MonitorRecording::~MonitorRecording()
{
    // The thread is joined before the file it measures is removed and before the members it uses
    // go away.
    m_watch.request_stop();
    m_watch.join();
    if (const std::optional<std::string> pid = readFile(m_pidPath))
        runUnix("kill " + *pid, 5s);
    std::error_code ignored;
    std::filesystem::remove(windowsPath(m_path), ignored);
    std::filesystem::remove(windowsPath(m_pidPath), ignored);
}

std::size_t MonitorRecording::length() const
{
    std::error_code error;
    const auto size = std::filesystem::file_size(windowsPath(m_path), error);
    // A frame still being written is left out: 4803 bytes count as 1200 frames.
    return error ? 0 : static_cast<std::size_t>(size) / bytesPerFrame;
}

void MonitorRecording::watch(std::stop_token stop)
{
    while (!stop.stop_requested()) {
        const auto now = Clock::now();
        if (const std::size_t samples = length()) {
            // With 4800 samples in the file, the first was taken at least 100 ms ago, so it is
            // placed at `now` less 100 ms.
            const auto start = now - std::chrono::duration_cast<Clock::duration>(
                                         std::chrono::duration<double>(double(samples) / rate));
            std::scoped_lock lock(m_mutex);
            // A delayed write or a late look can only make the estimate later, so the earliest one
            // is the closest.
            m_firstSample = m_firstSample ? std::min(*m_firstSample, start) : start;
        }
        std::this_thread::sleep_for(1ms);
    }
}

bool MonitorRecording::started()
{
    const auto deadline = Clock::now() + 10s;
    while (length() < rate / 10 && Clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    // Measured again, because the loop may also have ended at its deadline.
    return length() >= rate / 10;
}

std::vector<std::int16_t> MonitorRecording::samples() const
{
    const std::string bytes = readFile(m_path).value_or("");
    // One value per whole frame: the left sample is the frame's first two bytes, low byte first,
    // so 0x34 0x12 becomes 0x1234. An unreadable file gives no samples.
    std::vector<std::int16_t> samples(bytes.size() / bytesPerFrame);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(static_cast<unsigned char>(bytes[bytesPerFrame * i]) |
                                               static_cast<unsigned char>(bytes[bytesPerFrame * i + 1]) << 8);
    return samples;
}

Clock::time_point MonitorRecording::timeOf(std::size_t sample) const
{
    std::scoped_lock lock(m_mutex);
    // Sample 24000 lies 500 ms after the first. Until the watching thread has seen a sample, times
    // count from the clock's epoch.
    return m_firstSample.value_or(Clock::time_point{}) +
           std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(double(sample) / rate));
}

} // namespace soundServer
