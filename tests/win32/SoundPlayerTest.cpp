// The Windows sound output through a real sound server (tools/sound-server.sh), its sink's monitor recorded.
#include "win32/platform/SoundPlayer.h"
#include "tests/support/WaveFiles.h"
#include "tests/win32/SoundServer.h"
#include "win32/platform/SoundMixer.h"
#include "window/Wave.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cwchar>
#include <functional>
#include <iostream>
#include <mutex>
#include <span>
#include <string>
#include <thread>

using namespace zelvor;

extern const std::uint8_t knockWave[];
extern const std::size_t knockWaveSize;

namespace {

using namespace std::chrono_literals;
using soundServer::Clock;
using soundServer::MonitorRecording;
using Samples = std::vector<std::int16_t>;
using Bytes = std::vector<std::uint8_t>;

constexpr auto heardWithin = 50ms;

Bytes knock()
{
    return {knockWave, knockWave + knockWaveSize};
}

double energy(std::span<const std::int16_t> samples)
{
    double sum = 0;
    for (std::int16_t s : samples)
        sum += double(s) * s;
    return sum;
}

// How far `heard` is from `expected`, as a share of what was expected: 0 when every sample is the same.
double differenceFrom(const Samples& heard, const std::vector<double>& expected)
{
    double residual = 0;
    double total = 0;
    for (std::size_t i = 0; i < std::max(heard.size(), expected.size()); ++i) {
        const double want = i < expected.size() ? expected[i] : 0;
        const double got = i < heard.size() ? heard[i] : 0;
        residual += (got - want) * (got - want);
        total += want * want;
    }
    return total > 0 ? residual / total : residual;
}

// The sum of copies of `sound`, each starting at its offset in samples.
std::vector<double> copiesOf(const Samples& sound, std::initializer_list<std::size_t> offsets)
{
    std::vector<double> sum;
    for (std::size_t offset : offsets) {
        sum.resize(std::max(sum.size(), offset + sound.size()));
        for (std::size_t i = 0; i < sound.size(); ++i)
            sum[offset + i] += sound[i];
    }
    return sum;
}

// What the debug output receives while this lives, from any thread. Without a debugger, each line is raised
// as an exception that a handler ahead of all others sees first.
class DebugOutput {
public:
    DebugOutput()
        : m_handler(AddVectoredExceptionHandler(1, &DebugOutput::seen))
    {
        std::scoped_lock lock(s_mutex);
        s_wide.clear();
        s_narrow.clear();
    }
    DebugOutput(const DebugOutput&) = delete;
    DebugOutput& operator=(const DebugOutput&) = delete;
    ~DebugOutput() { RemoveVectoredExceptionHandler(m_handler); }

    // Each line once: a wide line may be raised a second time as a narrow one.
    std::string text() const
    {
        std::scoped_lock lock(s_mutex);
        return s_wide.empty() ? s_narrow : s_wide;
    }

private:
    static constexpr DWORD narrowLine = 0x40010006;
    static constexpr DWORD wideLine = 0x4001000A;

    static LONG CALLBACK seen(EXCEPTION_POINTERS* exception)
    {
        const EXCEPTION_RECORD& record = *exception->ExceptionRecord;
        if ((record.ExceptionCode == narrowLine || record.ExceptionCode == wideLine) && record.NumberParameters >= 2) {
            const auto length = static_cast<std::size_t>(record.ExceptionInformation[0]);
            std::scoped_lock lock(s_mutex);
            if (record.ExceptionCode == wideLine) {
                const auto* text = reinterpret_cast<const wchar_t*>(record.ExceptionInformation[1]);
                for (std::size_t i = 0; i < length && text[i]; ++i)
                    s_wide += static_cast<char>(text[i] < 128 ? text[i] : '?');
            } else {
                s_narrow.append(reinterpret_cast<const char*>(record.ExceptionInformation[1]), length);
                s_narrow.erase(s_narrow.find_last_not_of('\0') + 1);
            }
        }
        return EXCEPTION_CONTINUE_SEARCH;
    }

    PVOID m_handler;
    static inline std::mutex s_mutex;
    static inline std::string s_wide;
    static inline std::string s_narrow;
};

class SoundPlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!soundServer::available())
            GTEST_SKIP() << "no sound server: ./test starts one with tools/sound-server.sh";
    }

    struct Start {
        std::size_t sound = 0;
        std::chrono::milliseconds at{0};
    };
    struct Heard {
        // From the first sample that is not silence on.
        Samples samples;
        // From the first play() to that sample.
        Clock::duration delay{};
    };

    // A sound server on a machine busy elsewhere may run dry for a few milliseconds: it plays silence where a
    // stream had nothing ready in time, and the rest of the sound after it. No sound played here has such a
    // silence inside it, and the pauses between them last far longer; so a recording with a silence of 2 to
    // 100 ms amid what was heard is the server's, and it is taken again, twice at most.
    static Heard record(const std::vector<Bytes>& waves, const std::vector<Start>& starts)
    {
        constexpr int takes = 3;
        for (int take = 1;; ++take) {
            Heard heard = recordOnce(waves, starts);
            const std::size_t dry = longestDryPatch(heard.samples);
            if (dry == 0 || take == takes)
                return heard;
            std::cerr << "the sound server ran dry for " << dry * 1000 / MonitorRecording::rate
                      << " ms in this recording; it is taken again\n";
        }
    }

    // The longest silence of 2 to 100 ms between two sounding samples, in samples; 0 when there is none.
    static std::size_t longestDryPatch(const Samples& samples)
    {
        constexpr std::size_t shortest = MonitorRecording::rate / 500;
        constexpr std::size_t longest = MonitorRecording::rate / 10;
        std::size_t result = 0;
        std::size_t silent = 0;
        const std::size_t end = soundingLength(samples);
        for (std::size_t i = 0; i < end; ++i) {
            if (samples[i] == 0) {
                ++silent;
                continue;
            }
            if (silent >= shortest && silent <= longest)
                result = std::max(result, silent);
            silent = 0;
        }
        return result;
    }

    // Prepares the sounds, opens the device, plays each start at its moment and records the sink until the
    // sounds have long ended.
    static Heard recordOnce(const std::vector<Bytes>& waves, const std::vector<Start>& starts)
    {
        MonitorRecording monitor;
        EXPECT_TRUE(monitor.started()) << "the monitor is not being recorded";
        SoundPlayer player;
        std::vector<Sound> sounds;
        for (const Bytes& wave : waves)
            sounds.push_back(player.prepare(wave));
        EXPECT_TRUE(player.openDevice());
        std::this_thread::sleep_for(200ms);
        const Clock::time_point first = Clock::now();
        for (const Start& start : starts) {
            std::this_thread::sleep_until(first + start.at);
            player.play(sounds[start.sound]);
        }
        std::this_thread::sleep_for(starts.back().at + 700ms);
        Samples samples = monitor.samples();
        const auto onset = std::find_if(samples.begin(), samples.end(), [](std::int16_t s) { return s != 0; });
        const auto onsetSample = static_cast<std::size_t>(onset - samples.begin());
        samples.erase(samples.begin(), onset);
        return {samples, samples.empty() ? Clock::duration::max() : monitor.timeOf(onsetSample) - first};
    }

    static std::size_t soundingLength(const Samples& samples)
    {
        const auto last = std::find_if(samples.rbegin(), samples.rend(), [](std::int16_t s) { return s != 0; });
        return static_cast<std::size_t>(samples.rend() - last);
    }

    static int peak(const Samples& samples)
    {
        int result = 0;
        for (std::int16_t s : samples)
            result = std::max(result, std::abs(int(s)));
        return result;
    }
};

TEST_F(SoundPlayerTest, theKnockIsHeardWholeWithinFiftyMillisecondsOfPlay)
{
    const Heard heard = record({knock()}, {{0, 0ms}});
    ASSERT_FALSE(heard.samples.empty()) << "nothing was heard";
    const double delayMs = std::chrono::duration<double, std::milli>(heard.delay).count();
    RecordProperty("heardAfterMilliseconds", std::to_string(delayMs));
    EXPECT_LE(heard.delay, heardWithin) << delayMs << " ms";
    EXPECT_GE(heard.delay, -5ms) << "heard before it was played";

    // Sample for sample the knock as the device was given it, whole.
    Samples expected = SoundMixer::forDevice(*readWave(knock()), MonitorRecording::rate, 1);
    expected.erase(expected.begin(), std::find_if(expected.begin(), expected.end(), [](std::int16_t s) { return s; }));
    EXPECT_NEAR(double(soundingLength(heard.samples)) / MonitorRecording::rate, 3318.0 / 22050.0, 0.005);
    EXPECT_LT(differenceFrom(heard.samples, copiesOf(expected, {0})), 0.01);
    EXPECT_GT(peak(heard.samples), 8000) << "a knock a player hears at once";
}

TEST_F(SoundPlayerTest, knocksThatMeetAreHeardAddedUpWithoutClippingAndNoneCutsAnotherOff)
{
    const Samples single = record({knock()}, {{0, 0ms}}).samples;
    ASSERT_FALSE(single.empty());
    const std::size_t fiftyMs = 50 * MonitorRecording::rate / 1000;
    struct Case {
        const char* what;
        std::vector<Start> starts;
        // Where the copies of one knock start in what is heard, in samples; the second's place is found.
        bool secondAfterTheFirst;
        std::size_t copiesAtOnce;
    };
    const std::array cases{
        Case{"two sounds at one moment: their sum, unclipped", {{0, 0ms}, {1, 0ms}}, false, 2},
        Case{"the same sound 49 times at one moment: heard once", std::vector<Start>(49, {0, 0ms}), false, 1},
        Case{"the same sound again 50 ms on: the first plays to its end", {{0, 0ms}, {0, 50ms}}, true, 1},
        Case{"again 400 ms on, once the device has gone quiet: both whole", {{0, 0ms}, {0, 400ms}}, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Heard heard = record({knock(), knock()}, c.starts);
        ASSERT_FALSE(heard.samples.empty());
        EXPECT_LT(peak(heard.samples), 32767) << "clipped";
        if (!c.secondAfterTheFirst) {
            std::vector<double> expected = copiesOf(single, {0});
            for (double& sample : expected)
                sample *= double(c.copiesAtOnce);
            EXPECT_LT(differenceFrom(heard.samples, expected), 0.01);
            continue;
        }
        // The second knock's place is where the sum of two whole knocks fits best, about as far on as it
        // was played.
        // Knocks that do not meet are apart where the second begins.
        const std::size_t apart = static_cast<std::size_t>(c.starts.back().at.count()) * MonitorRecording::rate / 1000;
        std::size_t from = apart - fiftyMs / 2;
        std::size_t to = apart + fiftyMs;
        if (apart > soundingLength(single) && heard.samples.size() > soundingLength(single)) {
            const auto begins =
                std::find_if(heard.samples.begin() + static_cast<std::ptrdiff_t>(soundingLength(single)),
                             heard.samples.end(), [](std::int16_t s) { return s != 0; });
            from = static_cast<std::size_t>(begins - heard.samples.begin());
            to = from + 1;
            EXPECT_NEAR(double(from), double(apart), double(fiftyMs) / 2);
        }
        double best = 1e300;
        for (std::size_t offset = from; offset < to; ++offset)
            best = std::min(best, differenceFrom(heard.samples, copiesOf(single, {0, offset})));
        EXPECT_LT(best, 0.01);
        EXPECT_GT(energy(heard.samples), 1.5 * energy(single));
    }
}

TEST_F(SoundPlayerTest, fortySoundsStartedTogetherAllPlayToTheirEnds)
{
    // More sounds at once than any fixed number of channels would hold, quiet enough to add up unclipped.
    constexpr int sounds = 40;
    const Bytes tone = waveFiles::pcm16(1, 22050, waveFiles::sine(440, 700, 22050, 0.3));
    const Samples one = record({tone}, {{0, 0ms}}).samples;
    std::vector<Start> together;
    for (std::size_t i = 0; i < sounds; ++i)
        together.push_back({i, 0ms});
    const Samples forty = record(std::vector<Bytes>(sounds, tone), together).samples;
    ASSERT_FALSE(one.empty());
    ASSERT_FALSE(forty.empty());

    EXPECT_NEAR(double(soundingLength(forty)) / MonitorRecording::rate, 0.3, 0.005);
    std::vector<double> expected = copiesOf(one, {0});
    for (double& sample : expected)
        sample *= sounds;
    EXPECT_LT(differenceFrom(forty, expected), 0.01);
}

TEST_F(SoundPlayerTest, dataThatIsNotAPlayableWaveGivesNoSoundAndNoMessage)
{
    const Bytes wave = knock();
    const std::array<Bytes, 4> damaged{
        Bytes{},
        Bytes(wave.begin(), wave.begin() + 40),
        waveFiles::riff(std::string(96, '\x7f')),
        waveFiles::riff(waveFiles::formatChunk(0x55, 1, 22050, 16) + waveFiles::chunk("data", std::string(64, 'x'))),
    };
    MonitorRecording monitor;
    ASSERT_TRUE(monitor.started());
    DebugOutput debugOutput;
    SoundPlayer player;
    std::vector<Sound> sounds;
    for (const Bytes& bytes : damaged)
        sounds.push_back(player.prepare(bytes));
    ASSERT_TRUE(player.openDevice());
    for (const Sound& sound : sounds) {
        EXPECT_TRUE(sound.isNone());
        player.play(sound);
    }
    player.play(Sound{7});
    std::this_thread::sleep_for(400ms);
    const Samples recorded = monitor.samples();
    EXPECT_TRUE(std::all_of(recorded.begin(), recorded.end(), [](std::int16_t s) { return s == 0; }));
    EXPECT_EQ(debugOutput.text(), "");
}

TEST_F(SoundPlayerTest, theStreamCarriesTheGamesName)
{
    SoundPlayer player;
    ASSERT_TRUE(player.openDevice());
    const std::optional<std::string> streams = soundServer::runUnix("pactl list sink-inputs", 5s);
    ASSERT_TRUE(streams.has_value());
    EXPECT_NE(streams->find("application.name = \"Zelvor Blocks\""), std::string::npos) << *streams;
}

TEST_F(SoundPlayerTest, aServerHungFromTheStartCostsTheSoundAndNothingElse)
{
    const Bytes wave = knock();
    soundServer::HungServer hung;
    SoundPlayer player;
    const Sound sound = player.prepare(wave);
    player.startOpening();
    EXPECT_FALSE(player.waitUntilOpened(300ms));

    // Playing, starting threads and closing go on while the sound thread waits on the server.
    const auto before = Clock::now();
    for (int i = 0; i < 50; ++i)
        player.play(sound);
    std::thread([] {}).join();
    EXPECT_FALSE(player.closeDevice(200ms)) << "the device cannot have closed";
    EXPECT_LT(Clock::now() - before, 1s) << "the caller was held up";

    // Once the server answers again, a new device opens.
    hung.resume();
    SoundPlayer next;
    EXPECT_TRUE(next.openDevice());
}

TEST_F(SoundPlayerTest, aServerThatHangsWhilePlayingLetsTheDeviceCloseWithinItsLimit)
{
    const Bytes wave = knock();
    SoundPlayer player;
    const Sound sound = player.prepare(wave);
    ASSERT_TRUE(player.openDevice());
    player.play(sound);
    soundServer::HungServer hung;
    std::this_thread::sleep_for(100ms);
    const auto before = Clock::now();
    player.play(sound);
    player.closeDevice(300ms);
    EXPECT_LT(Clock::now() - before, 1s) << "closing waited past its limit";
    EXPECT_FALSE(player.isOpen());
}

// Run in a process of its own, in which Wine loads no audio driver at all.
TEST(SoundPlayerChild, DISABLED_withoutADeviceSaysSoInOneLineAndPlaysSilently)
{
    DebugOutput debugOutput;
    SoundPlayer player;
    const Sound sound = player.prepare(knock());
    EXPECT_FALSE(sound.isNone());
    EXPECT_FALSE(player.openDevice());
    EXPECT_FALSE(player.isOpen());
    const std::string said = debugOutput.text();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_TRUE(said.starts_with("zelvor-blocks: no sound device")) << said;
    for (int i = 0; i < 20; ++i)
        player.play(sound);
    EXPECT_EQ(debugOutput.text(), said);
    EXPECT_TRUE(player.closeDevice(1s));
}

// Wine loads no audio driver, as a user who chose none, for the processes started while this lives.
class NoAudioDriver {
public:
    NoAudioDriver()
    {
        if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Wine\\Drivers", 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr,
                            &m_key, nullptr) != ERROR_SUCCESS)
            return;
        DWORD size = sizeof m_before;
        m_hadOne = RegQueryValueExW(m_key, L"Audio", nullptr, nullptr, reinterpret_cast<BYTE*>(m_before), &size) ==
                   ERROR_SUCCESS;
        m_set = RegSetValueExW(m_key, L"Audio", 0, REG_SZ, reinterpret_cast<const BYTE*>(L""), sizeof(wchar_t)) ==
                ERROR_SUCCESS;
    }
    NoAudioDriver(const NoAudioDriver&) = delete;
    NoAudioDriver& operator=(const NoAudioDriver&) = delete;
    ~NoAudioDriver()
    {
        if (!m_key)
            return;
        if (m_hadOne)
            RegSetValueExW(m_key, L"Audio", 0, REG_SZ, reinterpret_cast<const BYTE*>(m_before),
                           static_cast<DWORD>((wcslen(m_before) + 1) * sizeof(wchar_t)));
        else
            RegDeleteValueW(m_key, L"Audio");
        RegCloseKey(m_key);
    }

    bool isSet() const { return m_set; }

private:
    HKEY m_key = nullptr;
    wchar_t m_before[256] = L"";
    bool m_hadOne = false;
    bool m_set = false;
};

TEST(SoundPlayerWithoutADevice, saysSoInOneLineAndPlaysSilently)
{
    wchar_t self[MAX_PATH];
    ASSERT_GT(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
    std::wstring commandLine =
        L"\"" + std::wstring(self) + L"\" --gtest_also_run_disabled_tests --gtest_filter=SoundPlayerChild.*";
    NoAudioDriver noDriver;
    ASSERT_TRUE(noDriver.isSet());
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(
        CreateProcessW(self, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process));
    const DWORD waited = WaitForSingleObject(process.hProcess, 60000);
    DWORD status = 1;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    ASSERT_EQ(waited, WAIT_OBJECT_0) << "the child did not end";
    EXPECT_EQ(status, 0u) << "the child's checks failed (its output is above)";
}

} // namespace
